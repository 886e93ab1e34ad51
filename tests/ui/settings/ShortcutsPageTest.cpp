#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "history/BackgroundWorker.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/FilePorts.h"
#include "shell/KeymapFile.h"
#include "shell/ShortcutManager.h"
#include "support/QtTestApp.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/FernoDialog.h"
#include "ui/settings/KeyboardShortcutsPage.h"
#include "ui/settings/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace ferno;

namespace {

struct Scene {
    QApplication& app = test::qtApp();
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
    NotificationCenter center;
    ManualScheduler scheduler;
    ManualWorker worker;
    InMemoryDefaultsStore keyStore;
    ShortcutManager shortcuts {keyStore, center};
    std::vector<std::optional<std::filesystem::path>> panelAnswers;
    struct Panel : FilePanel {
        Scene* scene;
        std::optional<std::filesystem::path> run(const FilePanelRequest&) override
        {
            if (scene->panelAnswers.empty()) return std::nullopt;
            auto answer = scene->panelAnswers.front();
            scene->panelAnswers.erase(scene->panelAnswers.begin());
            return answer;
        }
    } panel;
    bool confirmAnswer = true;
    std::vector<QString> informed;
    std::vector<QString> informedDetails;
    std::unique_ptr<SettingsWindow> window;
    KeyboardShortcutsPage* page = nullptr;

    // ownNotices false: the window's own cards answer its questions and notices.
    explicit Scene(bool ownNotices = true)
    {
        panel.scene = this;
        SettingsWindowServices services;
        services.settings = &settings;
        services.notifications = &center;
        services.scheduler = &scheduler;
        services.worker = &worker;
        services.shortcuts = &shortcuts;
        services.filePanel = &panel;
        if (ownNotices) {
            services.confirm = [this](const QString&, const QString&, const QString&) { return confirmAnswer; };
            services.inform = [this](const QString& message, const QString& detail) {
                informed.push_back(message);
                informedDetails.push_back(detail);
            };
        }
        window = std::make_unique<SettingsWindow>(services);
        window->present();
        QApplication::setActiveWindow(window.get());
        window->selectTab("Shortcuts");
        page = dynamic_cast<KeyboardShortcutsPage*>(window->page());
    }
    AppCommand named(std::string_view raw) const { return *appCommandFromRawValue(raw); }
};

} // namespace

TEST(ShortcutsPageTest, AFreshPageHasNothingToSaveAndCancelCloses)
{
    Scene s;
    ASSERT_NE(s.page, nullptr);
    EXPECT_EQ(s.page->chip(s.named("transform"))->text(), "Shift+V");
    EXPECT_EQ(s.page->chip(s.named("slice"))->text(), "\u2014");
    EXPECT_EQ(s.page->chip(s.named("toggleIndexPainting")), nullptr);
    EXPECT_FALSE(s.page->saveButton()->isEnabled());
    s.confirmAnswer = false; // no question is asked
    s.page->cancelButton()->click();
    EXPECT_FALSE(s.window->isVisible());
}

TEST(ShortcutsPageTest, TheRecorderTakesKeysBeforeMenuShortcuts)
{
    Scene s;
    QWidget other;
    auto* newLayer = new QAction(&other);
    newLayer->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    newLayer->setShortcutContext(Qt::ApplicationShortcut);
    other.addAction(newLayer);
    int fired = 0;
    QObject::connect(newLayer, &QAction::triggered, [&] { ++fired; });
    other.show();
    QApplication::setActiveWindow(s.window.get());

    s.page->chip(s.named("pencil"))->click();
    EXPECT_EQ(s.page->chip(s.named("pencil"))->text(), "Press keys...");
    EXPECT_TRUE(s.shortcuts.suppressToolShortcuts());
    QTest::keyClick(s.window.get(), Qt::Key_V, Qt::ShiftModifier);
    s.scheduler.runPending();
    EXPECT_EQ(s.page->chip(s.named("pencil"))->text(), "Shift+V");
    EXPECT_FALSE(s.page->recorder().isActive());
    EXPECT_FALSE(s.shortcuts.suppressToolShortcuts());

    s.page->chip(s.named("brush"))->click();
    QTest::keyClick(s.window.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    s.scheduler.runPending();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(s.page->chip(s.named("brush"))->text(), "Ctrl+Shift+N");

    // Escape cancels, is consumed and does not reach Cancel.
    s.page->chip(s.named("eraser"))->click();
    s.page->chip(s.named("fill"))->click(); // the recording moves
    EXPECT_EQ(s.page->chip(s.named("eraser"))->text(), "E");
    QTest::keyClick(s.window.get(), Qt::Key_Escape);
    s.scheduler.runPending();
    EXPECT_EQ(s.page->chip(s.named("fill"))->text(), "F");
    EXPECT_TRUE(s.window->isVisible());

    // A preset ends a recording.
    s.page->chip(s.named("line"))->click();
    s.page->presetButton("aseprite")->click();
    EXPECT_FALSE(s.page->recorder().isActive());
    EXPECT_TRUE(s.page->presetButton("aseprite")->isChecked());
}

TEST(ShortcutsPageTest, SaveWritesTheManagerAndExportImportRoundTrips)
{
    Scene s;
    const auto folder = std::filesystem::temp_directory_path() / "ferno-shortcuts-page";
    std::filesystem::create_directories(folder);
    s.page->draft().record(s.named("newLayer"), KeyCombo("k", KeyModifiers::command | KeyModifiers::option));
    s.panelAnswers = {folder / "keymap.json"};
    s.page->exportKeymap();
    s.page->draft().resetAll();
    s.panelAnswers = {folder / "keymap.json"};
    s.page->importKeymap();
    EXPECT_EQ(s.page->chip(s.named("newLayer"))->text(), "Ctrl+Alt+K");
    // A bad file changes nothing and says why.
    std::ofstream(folder / "bad.json") << "{}";
    s.panelAnswers = {folder / "bad.json"};
    s.page->importKeymap();
    EXPECT_FALSE(s.page->message().isEmpty());
    EXPECT_EQ(s.page->chip(s.named("newLayer"))->text(), "Ctrl+Alt+K");

    s.page->saveButton()->click();
    EXPECT_EQ(s.shortcuts.binding(s.named("newLayer")), KeyCombo("k", KeyModifiers::command | KeyModifiers::option));
    EXPECT_TRUE(s.window->isVisible());
    std::filesystem::remove_all(folder);
}

TEST(ShortcutsPageTest, TheWindowStaysOpenAfterTheSavedShortcutsNotice)
{
    Scene s;
    // Pencil on E shares its key with Eraser: saving says so.
    s.page->chip(s.named("pencil"))->click();
    QTest::keyClick(s.window.get(), Qt::Key_E);
    s.scheduler.runPending();
    ASSERT_TRUE(s.page->saveButton()->isEnabled());
    s.page->saveButton()->click();
    EXPECT_EQ(s.informed, std::vector<QString> {QStringLiteral("Shortcuts saved.")});
    EXPECT_EQ(s.shortcuts.binding(s.named("pencil")), KeyCombo("e", 0));
    // The window is still there, on the same page, with nothing left to save.
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.window->page(), s.page);
    EXPECT_FALSE(s.page->saveButton()->isEnabled());
    EXPECT_EQ(s.page->chip(s.named("pencil"))->text(), "E");
}

// A rebind on the page is a change of the window: the footer counts it,
// Done keeps it (no question), and it holds after reopening and in a fresh
// manager over the same store.
TEST(ShortcutsPageTest, TheFooterCountsARebindAndDoneKeepsIt)
{
    Scene s;
    const AppCommand fill = s.named("fill");
    s.page->chip(fill)->click();
    QTest::keyClick(s.window.get(), Qt::Key_G);
    s.scheduler.runPending();
    EXPECT_EQ(s.page->chip(fill)->text(), "G");
    EXPECT_TRUE(s.page->saveButton()->isEnabled());
    EXPECT_EQ(s.window->statusText(), "You have unsaved changes");
    EXPECT_TRUE(s.window->revertButton()->isEnabled());
    EXPECT_TRUE(s.window->saveButton()->isEnabled());

    s.confirmAnswer = false; // no question is asked
    s.window->doneButton()->click();
    s.scheduler.advance(0.1);
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_EQ(s.shortcuts.binding(fill), KeyCombo("g", 0));

    ShortcutManager restarted(s.keyStore, s.center);
    EXPECT_EQ(restarted.binding(fill), KeyCombo("g", 0));

    s.window->present();
    s.window->selectTab("General");
    s.window->selectTab("Shortcuts");
    auto* page = dynamic_cast<KeyboardShortcutsPage*>(s.window->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->chip(fill)->text(), "G");
    EXPECT_EQ(s.window->statusText(), "All changes saved");

    // Closed while a chip records: the closed window takes no key from the
    // windows behind.
    page->chip(s.named("pencil"))->click();
    s.window->close();
    EXPECT_FALSE(page->recorder().isActive());
    EXPECT_FALSE(s.shortcuts.suppressToolShortcuts());
}

// The page's Cancel drops its draft only; the window stays open. Leaving
// the tab keeps the draft, as Done does; Revert goes back to the keys the
// window opened with, also those the page saved.
TEST(ShortcutsPageTest, DiscardDropsTheDraftOnlyAndRevertTakesTheKeysBack)
{
    Scene s;
    const AppCommand fill = s.named("fill");
    const AppCommand pencil = s.named("pencil");
    auto rebind = [&](KeyboardShortcutsPage* page, AppCommand command, Qt::Key key) {
        page->chip(command)->click();
        QTest::keyClick(s.window.get(), key);
        s.scheduler.runPending();
    };
    rebind(s.page, fill, Qt::Key_G);
    s.confirmAnswer = false; // Cancel in the question: the draft stays
    s.page->cancelButton()->click();
    EXPECT_EQ(s.page->chip(fill)->text(), "G");
    s.confirmAnswer = true;
    s.page->cancelButton()->click();
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.window->page(), s.page);
    EXPECT_EQ(s.page->chip(fill)->text(), "F");
    EXPECT_FALSE(s.page->saveButton()->isEnabled());
    EXPECT_EQ(s.window->statusText(), "All changes saved");
    EXPECT_EQ(s.shortcuts.binding(fill), KeyCombo("f", 0));
    // Escape is the page's Cancel.
    rebind(s.page, fill, Qt::Key_G);
    QTest::keyClick(s.window.get(), Qt::Key_Escape);
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.page->chip(fill)->text(), "F");

    // Saved on the page, then a draft left by switching tabs.
    rebind(s.page, fill, Qt::Key_G);
    s.page->saveButton()->click();
    EXPECT_EQ(s.window->statusText(), "Changes saved; Revert undoes them");
    rebind(s.page, pencil, Qt::Key_N);
    s.window->selectTab("General");
    EXPECT_EQ(s.shortcuts.binding(pencil), KeyCombo("n", 0));
    s.window->selectTab("Shortcuts");
    auto* page = dynamic_cast<KeyboardShortcutsPage*>(s.window->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->chip(pencil)->text(), "N");
    rebind(page, s.named("eraser"), Qt::Key_R); // still a draft at Revert

    s.window->revertButton()->click();
    s.scheduler.advance(0.1);
    EXPECT_EQ(s.shortcuts.binding(fill), KeyCombo("f", 0));
    EXPECT_EQ(s.shortcuts.binding(pencil), KeyCombo("b", 0));
    EXPECT_EQ(s.shortcuts.binding(s.named("eraser")), KeyCombo("e", 0));
    EXPECT_EQ(page->chip(fill)->text(), "F");
    EXPECT_EQ(page->chip(s.named("eraser"))->text(), "E");
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_EQ(s.window->statusText(), "All changes saved");
    ShortcutManager restarted(s.keyStore, s.center);
    EXPECT_EQ(restarted.bindings(), ShortcutPreset::defaultPreset().bindings);
}

// A key is removed with the row's clear button ("—"); Backspace and Delete
// are still keys a command can take. The removal survives the key map file,
// Done, the stored bindings and a restart.
TEST(ShortcutsPageTest, TheClearButtonRemovesAKeyThatStaysRemoved)
{
    Scene s;
    const AppCommand fill = s.named("fill");
    const AppCommand newLayer = s.named("newLayer");
    const AppCommand slice = s.named("slice");
    ASSERT_NE(s.page->clearButton(fill), nullptr);
    EXPECT_TRUE(s.page->clearButton(fill)->isEnabled());
    EXPECT_FALSE(s.page->clearButton(slice)->isEnabled()); // nothing to remove
    s.page->clearButton(fill)->click();
    s.page->clearButton(newLayer)->click();
    EXPECT_EQ(s.page->chip(fill)->text(), "\u2014");
    EXPECT_EQ(s.page->chip(newLayer)->text(), "\u2014");
    EXPECT_FALSE(s.page->clearButton(fill)->isEnabled());
    EXPECT_TRUE(s.page->saveButton()->isEnabled());
    EXPECT_EQ(s.window->statusText(), "You have unsaved changes");

    // Backspace and Delete record like any key.
    s.page->chip(slice)->click();
    QTest::keyClick(s.window.get(), Qt::Key_Backspace);
    s.scheduler.runPending();
    EXPECT_EQ(s.page->chip(slice)->text(), "Backspace");
    // Clearing while recording ends the recording.
    s.page->chip(slice)->click();
    s.page->clearButton(slice)->click();
    EXPECT_FALSE(s.page->recorder().isActive());
    EXPECT_EQ(s.page->chip(slice)->text(), "\u2014");

    // The key map file keeps the removals.
    const auto folder = std::filesystem::temp_directory_path() / "ferno-shortcuts-clear";
    std::filesystem::create_directories(folder);
    s.panelAnswers = {folder / "keymap.json"};
    s.page->exportKeymap();
    const KeyBindings exported = readKeymapFile(folder / "keymap.json");
    EXPECT_FALSE(exported.contains(fill));
    EXPECT_FALSE(exported.contains(newLayer));
    s.page->resetAll();
    EXPECT_EQ(s.page->chip(fill)->text(), "F");
    s.panelAnswers = {folder / "keymap.json"};
    s.page->importKeymap();
    EXPECT_EQ(s.page->chip(fill)->text(), "\u2014");
    EXPECT_EQ(s.page->chip(newLayer)->text(), "\u2014");
    std::filesystem::remove_all(folder);

    s.window->doneButton()->click();
    s.scheduler.advance(0.1);
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_FALSE(s.shortcuts.binding(fill));
    EXPECT_EQ(s.shortcuts.shortcutText(newLayer), "");
    EXPECT_FALSE(s.shortcuts.handleKeyDown(KeyCombo("f", 0), false)); // F runs nothing now
    // The stored bindings read back, as the key map file and after a restart.
    const KeyBindings stored = decodeKeymap(*s.keyStore.string(ShortcutManager::bindingsKey));
    EXPECT_FALSE(stored.contains(fill));
    EXPECT_FALSE(stored.contains(newLayer));
    ShortcutManager restarted(s.keyStore, s.center);
    EXPECT_FALSE(restarted.binding(fill));
    EXPECT_FALSE(restarted.binding(newLayer));
    EXPECT_EQ(restarted.binding(s.named("eraser")), KeyCombo("e", 0));

    // Reopened: the chips read "—", and ↺ brings the default back.
    s.window->present();
    s.window->selectTab("General");
    s.window->selectTab("Shortcuts");
    auto* page = dynamic_cast<KeyboardShortcutsPage*>(s.window->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->chip(fill)->text(), "\u2014");
    page->resetButton(fill)->click();
    EXPECT_EQ(page->chip(fill)->text(), "F");
}

// Every row, also one with a badge, shows its buttons and its whole chip
// inside the list, beside the scroll bar.
TEST(ShortcutsPageTest, EveryRowFitsThePage)
{
    Scene s;
    QApplication::processEvents();
    auto* list = s.page->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    const QWidget* view = list->viewport();
    const QRect shown(view->mapTo(s.window.get(), QPoint(0, 0)), view->size());
    for (const ShortcutSection& section : ShortcutDraft::sections())
        for (const AppCommand command : section.commands)
            for (const QWidget* part : {static_cast<QWidget*>(s.page->chip(command)),
                     static_cast<QWidget*>(s.page->resetButton(command)),
                     static_cast<QWidget*>(s.page->clearButton(command))}) {
                const int right = part->mapTo(s.window.get(), QPoint(part->width(), 0)).x();
                EXPECT_LE(right, shown.right() + 1) << rawValue(command);
            }
}

namespace {

// Every notice or question on screen while `during` runs, answered by a
// Return as a person would: the window's cards, and any system box.
struct NoticeWatch {
    std::set<QObject*> cards;
    int systemBoxes = 0;
    QStringList texts;
    QTimer timer;

    explicit NoticeWatch(QWidget* window)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, window] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    ++systemBoxes;
                    texts << box->text();
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
            for (FernoDialog* card : window->findChildren<FernoDialog*>())
                if (card->isVisible() && !card->isAnswered() && cards.insert(card).second) {
                    for (QLabel* label : card->findChildren<QLabel*>()) texts << label->text();
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : card, Qt::Key_Return);
                    return;
                }
        });
        timer.start();
    }
};

} // namespace

TEST(ShortcutsPageTest, TheSavedNoticeIsTheWindowsOwnCardShownOnce)
{
    Scene s(false);
    s.page->chip(s.named("pencil"))->click();
    QTest::keyClick(s.window.get(), Qt::Key_E);
    s.scheduler.runPending();
    NoticeWatch watch(s.window.get());
    s.page->saveButton()->click();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(watch.systemBoxes, 0);
    EXPECT_EQ(watch.cards.size(), 1u) << watch.texts.join(" | ").toStdString();
    EXPECT_TRUE(watch.texts.contains(QStringLiteral("Shortcuts saved."))) << watch.texts.join(" | ").toStdString();
    EXPECT_EQ(s.shortcuts.binding(s.named("pencil")), KeyCombo("e", 0));
    EXPECT_TRUE(s.window->isVisible()) << "the Return answered the card only";
    for (FernoDialog* card : s.window->findChildren<FernoDialog*>()) EXPECT_FALSE(card->isVisible());
}

// The window's close button while "Discard Changes?" asks answers the card
// as its Cancel: nothing is saved, the draft stays, and so does the window.
TEST(ShortcutsPageTest, ClosingTheWindowWhileDiscardAsksAnswersItAsCancel)
{
    Scene s(false);
    const AppCommand fill = s.named("fill");
    s.page->chip(fill)->click();
    QTest::keyClick(s.window.get(), Qt::Key_G);
    s.scheduler.runPending();
    ASSERT_EQ(s.page->chip(fill)->text(), "G");

    QStringList asked;
    bool closeAccepted = true;
    QTimer closer;
    closer.setInterval(0);
    bool closed = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (FernoDialog* card : s.window->findChildren<FernoDialog*>()) {
            if (card->isAnswered()) continue;
            if (closed) {
                // Left asking under a closed window: answered here so the test ends.
                card->cancel();
                return;
            }
            if (!card->isVisible()) continue;
            for (QLabel* label : card->findChildren<QLabel*>()) asked << label->text();
            // The close button's road: a close event, the window hidden if taken.
            closeAccepted = s.window->close();
            closed = true;
            return;
        }
        if (closed) closer.stop();
    });
    closer.start();
    s.page->cancelButton()->click();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

    EXPECT_TRUE(asked.contains(QStringLiteral("Discard Changes?"))) << asked.join(" | ").toStdString();
    EXPECT_FALSE(closeAccepted);
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.shortcuts.binding(fill), KeyCombo("f", 0)) << "nothing saved";
    ASSERT_EQ(s.window->page(), s.page);
    EXPECT_EQ(s.page->chip(fill)->text(), "G") << "nothing dropped";
    for (FernoDialog* card : s.window->findChildren<FernoDialog*>()) EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(s.window->statusText(), "You have unsaved changes");
}

// The "Shared keys" line says what the draft shares after every row edit:
// clearing or resetting another row keeps the clash told, clearing one of
// the clashing rows ends it.
TEST(ShortcutsPageTest, TheSharedKeysLineFollowsTheDraftThroughOtherRowsEdits)
{
    Scene s;
    const AppCommand pencil = s.named("pencil");
    const AppCommand slice = s.named("slice");
    const AppCommand eraser = s.named("eraser");
    s.page->chip(slice)->click();
    QTest::keyClick(s.window.get(), Qt::Key_B);
    s.scheduler.runPending();
    ASSERT_TRUE(s.page->message().contains(QStringLiteral("Pencil & Slice"))) << s.page->message().toStdString();
    s.page->clearButton(eraser)->click();
    EXPECT_TRUE(s.page->message().contains(QStringLiteral("Pencil & Slice"))) << s.page->message().toStdString();
    s.page->resetButton(eraser)->click();
    EXPECT_TRUE(s.page->message().contains(QStringLiteral("Pencil & Slice"))) << s.page->message().toStdString();
    EXPECT_TRUE(s.page->sharedWith(pencil).contains(QStringLiteral("Slice")));
    s.page->clearButton(pencil)->click();
    EXPECT_FALSE(s.page->message().contains(QStringLiteral("Pencil & Slice"))) << s.page->message().toStdString();
    EXPECT_TRUE(s.page->sharedWith(slice).isEmpty());
}

// Slice recorded on B, Pencil's key: both rows show the clash at once, and
// whichever button writes the draft (the page's Save, the window's Save or
// Done, its close button, Ctrl+W, another tab) says which keys are shared.
TEST(ShortcutsPageTest, AKeyClashShowsOnBothRowsAndEveryButtonThatWritesItSaysIt)
{
    for (const int button : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(button);
        Scene s;
        const AppCommand pencil = s.named("pencil");
        const AppCommand slice = s.named("slice");
        EXPECT_TRUE(s.page->sharedWith(pencil).isEmpty());
        s.page->chip(slice)->click();
        QTest::keyClick(s.window.get(), Qt::Key_B);
        s.scheduler.runPending();
        EXPECT_EQ(s.page->chip(slice)->text(), "B");
        EXPECT_EQ(s.page->chip(pencil)->text(), "B");
        EXPECT_TRUE(s.page->sharedWith(slice).contains(QStringLiteral("Pencil")))
            << s.page->sharedWith(slice).toStdString();
        EXPECT_TRUE(s.page->sharedWith(pencil).contains(QStringLiteral("Slice")))
            << s.page->sharedWith(pencil).toStdString();
        EXPECT_FALSE(s.page->sharedWith(s.named("eraser")).contains(QStringLiteral("Slice")));
        EXPECT_TRUE(s.page->message().contains(QStringLiteral("Pencil & Slice"))) << s.page->message().toStdString();

        if (button == 0) s.page->saveButton()->click();
        if (button == 1) s.window->saveButton()->click();
        if (button == 2) s.window->doneButton()->click();
        if (button == 3) s.window->close();
        if (button == 4) QTest::keyClick(s.window.get(), Qt::Key_W, Qt::ControlModifier);
        if (button == 5) s.window->tabButton(QStringLiteral("General"))->click();
        s.scheduler.advance(0.1);
        EXPECT_EQ(s.shortcuts.binding(slice), KeyCombo("b", 0));
        EXPECT_EQ(s.informed, std::vector<QString> {QStringLiteral("Shortcuts saved.")});
        ASSERT_EQ(s.informedDetails.size(), 1u);
        EXPECT_TRUE(s.informedDetails[0].contains(QStringLiteral("Pencil & Slice")))
            << s.informedDetails[0].toStdString();
    }
}
