/*
 * Drives real windows with simulated key presses and clicks to check that each key has one taker:
 * a menu action, a posted tool command, the close-key handler, or the field, popover or dialog
 * that holds the keyboard. The fixture wires one menu controller and one key router to the fake
 * shell and records what each route delivers. Tests show a window first, which attaches its menu
 * bar and sets its document, then press keys and compare the recordings. Recordings pile up
 * between presses, so they are cleared before each new check. Enabled states and shortcuts follow
 * the active window, its document and the current bindings.
 */
#include "app/KeyRouter.h"
#include "app/MenuBarController.h"
#include "ui/kit/QtKeys.h"
#include "base/ManualScheduler.h"
#include "shell/AppCommandRouting.h"
#include "support/FakeShell.h"
#include "support/QtTestApp.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/FernoDialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::test;

namespace {

// A document window with a focusable centre, as the editor's will be.
struct TestWindow {
    QMainWindow window;
    // The window owns this widget once it is set as the central one, so nothing here deletes it.
    QWidget* centre = new QWidget;
    TestWindow()
    {
        centre->setFocusPolicy(Qt::StrongFocus);
        window.setCentralWidget(centre);
        window.resize(400, 300);
    }
};

// The application object must exist before the first action is made.
struct WithQtApp {
    // Base classes are built in the order they are listed and before the members, so naming this
    // one first puts the application ahead of the shell and of the menu controller.
    WithQtApp() { qtApp(); }
};

struct MenuFixture : WithQtApp, ShellFixture {
    MenuBarController menus{env};
    KeyRouter keys{shortcuts};
    // Commands that arrive as notifications land here; menu actions land in the list below, and
    // only after watchActions() was called.
    std::vector<AppCommandRequest> posted;
    std::vector<std::string> triggered;
    int closeKeys = 0;
    // Declared last, so it is destroyed first, before the vector its callback fills.
    ScopedConnection observer;

    MenuFixture()
    {
        observer = center.observe(ShortcutManager::commandNotification, [this](const Notification& n) {
            // A notification that holds no command request gives an empty result and is not
            // recorded.
            if (auto r = appCommandRequest(n)) posted.push_back(*r);
        });
        keys.setCloseKeyHandler([this] { ++closeKeys; });
        keys.setMenuKeyQuery([this](const QKeySequence& key) { return menus.answersKey(key); });
    }

    // The document is set before the window is activated, because activate() ends with the refresh
    // that brings the menus up to date. A null document stands for the home screen.
    void show(TestWindow& w, WindowId id, ShellDocument* doc)
    {
        menus.attach(w.window, id);
        focus.setFocusedDocument(id, doc);
        activate(w);
    }
    void activate(TestWindow& w)
    {
        w.window.show();
        w.window.activateWindow();
        // Makes the window active for Qt directly, without waiting for a window manager to do so.
        // The events are then handled before the menus are refreshed, so the refresh sees the new
        // active window.
        QApplication::setActiveWindow(&w.window);
        w.centre->setFocus();
        QApplication::processEvents();
        menus.refresh();
    }
    // Counts the menu actions each key press triggers.
    void watchActions()
    {
        // Connects to the actions that exist now, so it is called after show() and once per test:
        // a second call would record each trigger twice.
        for (const auto& id : allIds()) {
            QAction* a = menus.action(id);
            if (!a) continue;
            QObject::connect(a, &QAction::triggered, [this, id] { triggered.push_back(id); });
        }
    }
    std::vector<std::string> allIds() const
    {
        std::vector<std::string> ids;
        // Goes depth first through the submenus. An item without an id is left out, but its
        // children are still visited. The lambda calls itself, which is why it is held in a
        // std::function.
        std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
            for (const auto& i : items) {
                if (!i.id.empty()) ids.push_back(i.id);
                walk(i.children);
            }
        };
        for (const auto& m : menus.menus()) walk(m.items);
        return ids;
    }
    void press(const KeyCombo& combo)
    {
        const QKeyCombination k = keySequenceFor(combo)[0];
        // Keys go to the widget with the focus, as a keyboard's would. With none focused the
        // active window gets them, which is the popover or dialog when one has taken the keyboard.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, k.key(), k.keyboardModifiers());
    }
    // Resets only the recordings; the documents keep their undo position and the actions stay
    // connected.
    void clear()
    {
        posted.clear();
        triggered.clear();
        closeKeys = 0;
        services.calls.clear();
        services.saved.clear();
    }
};

} // namespace

TEST(MenuBarTest, EachWindowHasTheMenuBarInOrder)
{
    MenuFixture f;
    TestWindow a, b;
    FakeDocument doc;
    f.show(a, 1, &doc);
    f.show(b, 2, nullptr);
    for (QMainWindow* w : {&a.window, &b.window}) {
        QStringList titles;
        // Both bars are compared in full, so a missing, extra or misplaced menu fails here.
        for (QAction* m : w->menuBar()->actions()) titles << m->text();
        EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Artwork", "Layer", "Animate", "Effects", "Select",
                              "Window", "Help"}));
    }
    // The menus of both bars hold the same shared action.
    QAction* save = f.menus.action("file.save");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(a.window.menuBar()->actions().front()->menu()->actions().contains(save));
    EXPECT_TRUE(b.window.menuBar()->actions().front()->menu()->actions().contains(save));
    // Window b shows the home screen: Save is disabled there.
    EXPECT_FALSE(save->isEnabled());
    // The action is shared, so its state follows the active window: disabled for b without a
    // document, enabled again for a.
    f.activate(a);
    EXPECT_TRUE(save->isEnabled());
    // "&" is shown as it stands.
    EXPECT_EQ(f.menus.action("animate.labels.edit")->text(), QStringLiteral("Edit Labels && Cycles..."));
}

// The Effects menu as the window shows it: its titles exactly, three full
// stops where they are written so, one ellipsis character in "Generate
// Palette from Canvas…".
TEST(MenuBarTest, TheEffectsMenuShowsItsTitlesExactly)
{
    MenuFixture f;
    TestWindow a;
    FakeDocument doc;
    f.show(a, 1, &doc);
    QMenu* effects = nullptr;
    for (QAction* m : a.window.menuBar()->actions())
        if (m->text() == QStringLiteral("Effects")) effects = m->menu();
    ASSERT_TRUE(effects);
    QStringList titles;
    // A separator is written as a dash so that its place is compared along with the titles.
    for (QAction* item : effects->actions()) titles << (item->isSeparator() ? QStringLiteral("—") : item->text());
    EXPECT_EQ(titles,
        (QStringList {"Color Curves", "Hue / Saturation", "Lightness / Contrast", "—", "Blur", "Outline...", "Fill...",
            "Drop Shadow...", "Index Shift", "Quantize", "Normal Map", "Dynamic Light...",
            "Selective Anti-Aliasing (coming soon)", "Pixel Doctor (coming soon)",
            QStringLiteral("Generate Palette from Canvas\u2026"), "—", "Shaders"}));
}

TEST(MenuBarTest, EveryDefaultShortcutTriggersExactlyOneAction)
{
    MenuFixture f;
    TestWindow w;
    FakeDocument doc;
    f.show(w, 1, &doc);
    f.watchActions();

    // The rebindable defaults.
    for (const auto& [command, combo] : f.shortcuts.bindings()) {
        // The same checks run for each binding, so the trace names the command and key that
        // failed.
        SCOPED_TRACE(std::string(rawValue(command)) + " " + combo.linuxText());
        f.clear();
        f.press(combo);
        // Several commands can share a key, and the first in this list is the one expected to
        // answer. The key is then pressed once for each of them, with the same owner expected each
        // time.
        const auto owners = f.shortcuts.commandsBoundTo(combo);
        if (!isMenuCommand(owners.front())) {
            ASSERT_EQ(f.posted.size(), 1u);
            EXPECT_EQ(f.posted[0].command, owners.front());
            EXPECT_TRUE(f.triggered.empty());
            continue;
        }
        EXPECT_TRUE(f.posted.empty());
        const MenuItem* owner = nullptr;
        // An item that only displays the key is skipped, since it doesn't answer it.
        for (const MenuItem* item : itemsWithShortcuts(f.menus.menus()))
            if (*item->shortcut == combo && !item->shortcutShownOnly) owner = item;
        ASSERT_TRUE(owner);
        // Comparing with a list of one id proves both the right action and a single trigger. A
        // disabled owner must leave the key without effect.
        if (owner->enabled) EXPECT_EQ(f.triggered, std::vector<std::string>{owner->id});
        else EXPECT_TRUE(f.triggered.empty());
    }

    // The fixed keys of the menus.
    for (const MenuItem* item : itemsWithShortcuts(f.menus.menus())) {
        // Items tied to a rebindable command were covered by the loop above.
        if (item->boundCommand) continue;
        SCOPED_TRACE(item->id + " " + item->shortcut->linuxText());
        f.clear();
        f.press(*item->shortcut);
        if (item->id == "file.close") {
            EXPECT_EQ(f.closeKeys, 1); // the close key answers it, before the menus
            EXPECT_TRUE(f.triggered.empty());
        } else if (item->shortcutShownOnly) {
            EXPECT_EQ(f.posted.size(), 1u); // Clear's key: Delete Contents takes it first
            EXPECT_TRUE(f.triggered.empty());
        } else {
            EXPECT_TRUE(f.posted.empty());
            if (item->enabled) EXPECT_EQ(f.triggered, std::vector<std::string>{item->id});
            else EXPECT_TRUE(f.triggered.empty());
        }
    }
}

TEST(MenuBarTest, OpeningAWindowsMenuMakesItsDocumentTheFocusedOne)
{
    MenuFixture f;
    TestWindow a, b;
    FakeDocument doc;
    f.show(a, 1, &doc);
    f.show(b, 2, nullptr);
    QAction* save = f.menus.action("file.save");
    ASSERT_TRUE(save);
    // Window b was shown last and has no document, so Save starts out disabled; the click has to
    // change that.
    ASSERT_FALSE(save->isEnabled());
    // The window system never activated `a` again; its File menu is clicked.
    QMenuBar* bar = a.window.menuBar();
    const QRect file = bar->actionGeometry(bar->actions().front());
    QTest::mousePress(bar, Qt::LeftButton, {}, file.center());
    // Checked between press and release: the press alone must switch the active window, so that
    // the menu opens with the right states.
    EXPECT_EQ(f.focus.activeWindow(), WindowId {1});
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, file.center());
    // An open menu grabs mouse and keyboard, so it is closed before the test ends.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

TEST(MenuBarTest, ShortcutsReachOnlyTheFocusedWindowsDocument)
{
    MenuFixture f;
    TestWindow a, b;
    FakeDocument docA, docB;
    f.show(a, 1, &docA);
    f.show(b, 2, &docB);

    // The two keys take different routes, Save through a menu action and the tool key through a
    // posted command, and both must pick the document of window b, shown last.
    f.press({"s", KeyModifiers::command});
    f.press({"b", 0});
    EXPECT_EQ(f.services.saved, std::vector<Uuid>{docB.id()});
    ASSERT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(f.posted[0].documentStateID, docB.id());

    f.clear();
    f.activate(a);
    f.press({"s", KeyModifiers::command});
    f.press({"e", 0});
    EXPECT_EQ(f.services.saved, std::vector<Uuid>{docA.id()});
    ASSERT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(f.posted[0].command, AppCommand::eraser);
    EXPECT_EQ(f.posted[0].documentStateID, docA.id());
}

TEST(MenuBarTest, AToolKeyReboundToCtrlSWinsOverSave)
{
    MenuFixture f;
    TestWindow w;
    FakeDocument doc;
    f.show(w, 1, &doc);
    f.shortcuts.setBinding(AppCommand::pencil, KeyCombo("s", KeyModifiers::command));
    f.menus.refresh();
    f.press({"s", KeyModifiers::command});
    ASSERT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(f.posted[0].command, AppCommand::pencil);
    EXPECT_TRUE(f.services.saved.empty());
    // Save gives up its real shortcut, or Qt would see two takers for the key. The text after the
    // tab is drawn in the menu's shortcut column, so the key is still displayed there.
    EXPECT_TRUE(f.menus.action("file.save")->shortcut().isEmpty());
    EXPECT_TRUE(f.menus.action("file.save")->text().endsWith(QStringLiteral("\tCtrl+S")));
}

TEST(MenuBarTest, TextFieldsAndRebindings)
{
    MenuFixture f;
    TestWindow w;
    FakeDocument doc;
    f.show(w, 1, &doc);
    auto* field = new QLineEdit(w.centre);
    field->show();
    field->setFocus();
    QApplication::processEvents();
    // The field must get all three keys: "b" is typed, the delete key erases it and "x" is typed,
    // which leaves "x". No tool command may be posted on the way.
    f.press({"b", 0});
    f.press({"delete", 0});
    f.press({"x", 0});
    EXPECT_TRUE(f.posted.empty());
    EXPECT_EQ(field->text(), QStringLiteral("x"));

    // No refresh() is called here: the action has its new shortcut by the time setBinding()
    // returns.
    f.shortcuts.setBinding(AppCommand::duplicateLayer, KeyCombo("d", KeyModifiers::command | KeyModifiers::shift));
    EXPECT_EQ(f.menus.action("layer.duplicate")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    f.shortcuts.removeBinding(AppCommand::deleteLayer);
    EXPECT_TRUE(f.menus.action("layer.delete")->shortcut().isEmpty());
}

TEST(MenuBarTest, APopoverThatTookTheKeyboardGivesItBackWhenItCloses)
{
    MenuFixture f;
    TestWindow w;
    FakeDocument doc;
    // Two undo steps, both applied. Each undo that reaches the document lowers the count by one: 2
    // to 1 after the first closing, 1 to 0 after the second.
    doc.steps = doc.applied = 2;
    f.show(w, 1, &doc);
    ManualScheduler scheduler;
    AnchoredPopupHost popups(scheduler);

    // A popover with a search field, as the palette browser is.
    auto open = [&] {
        auto* content = new QWidget;
        auto* field = new QLineEdit(content);
        popups.showPopup("browser", w.centre, content, {}, 200, 80);
        // The popover has to be the active window before its field can receive keys, so this comes
        // before setFocus().
        popups.takeKeyboard("browser");
        field->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), popups.popup("browser"));
        // While it is open the keys are its own: no undo, no tool key.
        const int applied = doc.applied;
        // The count is compared with its value on entry, because this lambda runs twice, with 2
        // and then with 1 step applied.
        f.press({"z", KeyModifiers::command});
        f.press({"e", 0});
        EXPECT_EQ(doc.applied, applied);
        EXPECT_TRUE(f.posted.empty());
        EXPECT_EQ(field->text(), QStringLiteral("e"));
    };
    auto settle = [&] {
        // The pane fades out and goes.
        scheduler.advance(1);
        QApplication::processEvents();
        // Outside a running event loop processEvents() leaves objects passed to deleteLater()
        // alive, so their deletion is sent by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };

    // Closed with Escape.
    open();
    f.press({"escape", 0});
    settle();
    EXPECT_FALSE(popups.isPopupOpen("browser"));
    EXPECT_EQ(QApplication::activeWindow(), &w.window);
    // The focus must come back by itself; activate() is not called, as it would set the focus and
    // hide a failure.
    ASSERT_EQ(QApplication::focusWidget(), w.centre);
    f.press({"z", KeyModifiers::command});
    EXPECT_EQ(doc.applied, 1);

    // Closed by its owner (a palette chosen).
    open();
    popups.closePopup("browser");
    settle();
    ASSERT_EQ(QApplication::focusWidget(), w.centre);
    f.press({"z", KeyModifiers::command});
    EXPECT_EQ(doc.applied, 0);
    f.press({"e", 0});
    ASSERT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(f.posted[0].command, AppCommand::eraser);
}

TEST(MenuBarTest, DocumentKeysDoNotReachTheDocumentBehindADialog)
{
    // Locals are destroyed in reverse order, so being declared first keeps the scheduler alive
    // until the window and the fixture are gone.
    ManualScheduler scheduler; // outlives the dialog
    MenuFixture f;
    TestWindow w;
    FakeDocument doc;
    doc.steps = doc.applied = 1;
    f.show(w, 1, &doc);
    f.watchActions();

    // A card with a field; the keyboard is on the card, not in its field.
    auto* body = new QWidget;
    auto* field = new QLineEdit(body);
    field->setText(QStringLiteral("2"));
    FernoDialogOptions options;
    options.title = QStringLiteral("Modify Selection");
    QPointer<FernoDialog> dialog = FernoDialog::open(w.centre, std::move(options), body, scheduler);
    QApplication::processEvents();
    ASSERT_TRUE(dialog->isVisible());
    // With the focus in the field, the field would take the keys, and the checks below would say
    // nothing about the card.
    ASSERT_FALSE(field->hasFocus());

    // The keys cover three routes: menu actions, posted tool commands and the close key. Each has
    // its own recording below, and the undo count shows that Ctrl+Z changed nothing.
    f.press({"a", KeyModifiers::command});
    f.press({"z", KeyModifiers::command});
    f.press({"d", KeyModifiers::command});
    f.press({"b", 0});
    f.press({"x", 0});
    f.press({"w", KeyModifiers::command});
    EXPECT_TRUE(f.triggered.empty());
    EXPECT_TRUE(f.posted.empty());
    EXPECT_EQ(f.closeKeys, 0);
    EXPECT_EQ(doc.applied, 1);
    EXPECT_TRUE(dialog->isVisible());

    // In its field the keys edit the field.
    field->setFocus();
    f.press({"a", KeyModifiers::command});
    EXPECT_EQ(field->selectedText(), QStringLiteral("2"));
    EXPECT_TRUE(f.triggered.empty());

    // Closed, it gives the keyboard back: the next key reaches the document.
    f.press({"escape", 0});
    QApplication::processEvents();
    // The pointer turns null when the dialog is deleted, so a dialog that is gone and one that is
    // only hidden both pass.
    EXPECT_FALSE(dialog && dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.centre);
    f.press({"a", KeyModifiers::command});
    EXPECT_EQ(f.triggered, std::vector<std::string> {"select.all"});
    f.press({"z", KeyModifiers::command});
    EXPECT_EQ(doc.applied, 0);
}
