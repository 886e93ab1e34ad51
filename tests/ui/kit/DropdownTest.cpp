/*
 * Drives dropdowns, context menus and anchored popups with synthetic input and checks when they
 * open, close and report a choice. A Fixture gives a test a shown document window and a
 * hand-driven clock. Events go straight to a widget, and fades, flashes and the reopening guard
 * move on only when the test advances the scheduler, so the order of input and advance calls is
 * what is being tested. Panes are deleted later rather than at once, so a test that checks their
 * end has to flush the deferred deletes itself.
 */
#include "base/ManualScheduler.h"
#include "support/QtTestApp.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DitherPatternView.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/MenuViews.h"
#include "ui/kit/PanelDropMenuView.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace ferno;

namespace {

// The document window: counts the keys and presses that reach it.
struct Document : QWidget {
    // The window is shown and its events are processed here, so a popup opened right after
    // construction has a visible window to sit over.
    Document()
    {
        resize(600, 400);
        show();
        QApplication::processEvents();
    }
    // A count that stays put after an event shows that a popup swallowed it; a count that rises
    // shows that the event still arrived.
    int keys = 0, presses = 0;
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The member order matters: the application must exist before the document widget is made. Members
// are destroyed in reverse, so the document and its children go while the scheduler still exists.
struct Fixture {
    QApplication& app = test::qtApp();
    ManualScheduler scheduler;
    Document document;
};

// Sends both halves to the same widget even when the press has just closed a popup. The release
// therefore still reaches an anchor that could open its menu again.
void click(QWidget* target, QPointF at)
{
    test::sendMouse(target, QEvent::MouseButtonPress, at);
    test::sendMouse(target, QEvent::MouseButtonRelease, at);
}

} // namespace

TEST(DropdownPresenterWidget, EscapeClosesAndIsSwallowedOtherKeysPass)
{
    Fixture f;
    DropdownPresenter presenter(f.scheduler);
    presenter.show(&f.document, new QLabel(QStringLiteral("menu")));
    ASSERT_TRUE(presenter.isOpen());
    EXPECT_FALSE(presenter.pane()->testAttribute(Qt::WA_WState_Hidden));
    // The pane must not take the focus, because keys are meant to keep going to the document while
    // the menu is up.
    EXPECT_TRUE(presenter.pane()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // 0.2 s is enough for the fade-in to finish, so the opacity is exactly 1 and not a value on
    // the way.
    f.scheduler.advance(0.2);
    EXPECT_EQ(presenter.paneOpacity(), 1);
    test::sendKey(&f.document, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(f.document.keys, 1);
    EXPECT_TRUE(presenter.isOpen());
    // The key is sent to the document, not to the pane, so the presenter has to catch it on its
    // way there. The count stays at 1, from the A before it.
    test::sendKey(&f.document, Qt::Key_Escape);
    EXPECT_EQ(f.document.keys, 1);
    EXPECT_FALSE(presenter.isOpen());
}

TEST(DropdownPresenterWidget, AnOutsidePressClosesAndStillArrives)
{
    Fixture f;
    DropdownPresenter presenter(f.scheduler);
    presenter.show(&f.document, new QLabel(QStringLiteral("menu")));
    // A QPointer turns null when the pane is deleted, which is how the end of the test can tell
    // that it is gone.
    QPointer<DropdownWindow> pane = presenter.pane();
    test::sendMouse(&f.document, QEvent::MouseButtonPress, {300, 300}, Qt::RightButton);
    EXPECT_FALSE(presenter.isOpen());
    EXPECT_EQ(f.document.presses, 1);
    f.scheduler.advance(0.25); // the fade-out ends and the pane goes
    // deleteLater only posts an event, and no event loop runs here to handle it, so the deferred
    // deletes are sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pane.isNull());
}

TEST(DropdownPresenterWidget, ShowingAgainClosesTheOldPaneFirst)
{
    Fixture f;
    // Held by pointer so that the presenter can be destroyed in the middle of the test while a
    // pane is open.
    auto presenter = std::make_unique<DropdownPresenter>(f.scheduler);
    presenter->show(&f.document, new QLabel(QStringLiteral("one")));
    QPointer<DropdownWindow> first = presenter->pane();
    // The new pane takes over at once. The old one may still be fading, and is checked for
    // deletion only after the clock has moved 0.25 s.
    presenter->showAtPointer(f.document.mapToGlobal(QPoint(50, 50)), new QLabel(QStringLiteral("two")), &f.document);
    EXPECT_NE(presenter->pane(), first.data());
    EXPECT_TRUE(presenter->isOpen());
    f.scheduler.advance(0.25);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    QPointer<DropdownWindow> second = presenter->pane();
    presenter.reset(); // the owner goes: its pane hides at once and goes with it
    // The pane outlives its presenter until the deferred delete is sent, so it can still be asked
    // whether it is visible.
    ASSERT_FALSE(second.isNull());
    EXPECT_FALSE(second->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    // Runs whatever is left on the clock after the presenter and both panes are gone; a leftover
    // callback that touched them would show here.
    f.scheduler.advance(1);
}

TEST(StyledDropdownWidget, ReclickingTheAnchorClosesWithoutReopening)
{
    Fixture f;
    // The dropdown is a child of the document but lives on the stack. Declared after the fixture,
    // it is destroyed first and leaves the document's child list, so it is not deleted twice.
    StyledDropdown dropdown({QStringLiteral("Normal"), QStringLiteral("Multiply")}, 0, f.scheduler, {}, &f.document);
    dropdown.move(20, 20);
    dropdown.show();
    click(&dropdown, {5, 5}); // before its reader has reported where it stands: nothing to open under
    EXPECT_FALSE(dropdown.presenter().isOpen());
    // Lets the position report run; from here on a click has a place to open the menu under.
    f.scheduler.runPending();
    click(&dropdown, {5, 5});
    ASSERT_TRUE(dropdown.presenter().isOpen());
    click(&dropdown, {5, 5}); // its press falls outside the menu: closes, and the click does not reopen
    EXPECT_FALSE(dropdown.presenter().isOpen());
    // 0.1 s after the close the guard still holds, so the next click opens nothing.
    f.scheduler.advance(0.1);
    click(&dropdown, {5, 5});
    EXPECT_FALSE(dropdown.presenter().isOpen());
    // Now 0.25 s after the close and 0.15 s after the refused click: the guard has run out, and
    // the refused click has not renewed it.
    f.scheduler.advance(0.15);
    click(&dropdown, {5, 5});
    EXPECT_TRUE(dropdown.presenter().isOpen());
}

TEST(StyledDropdownWidget, AChosenRowReportsAt120MsBeforeTheFade)
{
    Fixture f;
    StyledDropdown dropdown({QStringLiteral("Normal"), QStringLiteral("Multiply")}, 0, f.scheduler, {}, &f.document);
    dropdown.show();
    std::vector<int> chosen;
    QObject::connect(&dropdown, &StyledDropdown::selectionChosen, [&](int option) {
        chosen.push_back(option);
        EXPECT_TRUE(dropdown.presenter().isOpen()); // reported before the pane starts to close
    });
    f.scheduler.runPending();
    click(&dropdown, {5, 5});
    // The cast is unchecked and relies on the dropdown putting a MenuView into its pane as the
    // content.
    auto* menu = static_cast<MenuView*>(dropdown.presenter().pane()->content());
    // Gives the rows a real width of at least 100, so that the centre of a row's rectangle lies
    // inside the menu.
    menu->resize(menu->sizeHint().expandedTo(QSize(100, 0)));
    click(menu, menu->rowRect(1).center());
    f.scheduler.advance(0.05);
    click(menu, menu->rowRect(0).center()); // during the flash: ignored
    // 0.05 + 0.069 = 0.119 s since the click, just short of the 120 ms report. The next step of
    // 0.002 makes it 0.121 s and crosses it.
    f.scheduler.advance(0.069);
    EXPECT_TRUE(chosen.empty());
    f.scheduler.advance(0.002);
    EXPECT_EQ(chosen, std::vector<int> {1});
    EXPECT_EQ(dropdown.selection(), 1);
    EXPECT_FALSE(dropdown.presenter().isOpen());
    // A further second shows that the click ignored during the flash was dropped and not queued:
    // the list still holds one choice.
    f.scheduler.advance(1);
    EXPECT_EQ(chosen, std::vector<int> {1});
}

TEST(MenuViewWidget, GroupTitlesAreUpperCaseWithSeparatorsBetweenGroups)
{
    Fixture f;
    // The selected index 2 counts options across the groups and skips titles and separators:
    // Normal is 0, Add is 1, Screen is 2. That is why the last entry is the checked one.
    std::unique_ptr<MenuView> menu(MenuView::groupedMenu(
        {{QStringLiteral("Basic"), {QStringLiteral("Normal")}}, {QStringLiteral("Light"), {QStringLiteral("Add"), QStringLiteral("Screen")}}},
        2, {}, f.scheduler));
    std::vector<std::pair<MenuEntry::Kind, QString>> seen;
    for (const auto& e : menu->entries()) seen.emplace_back(e.kind, e.text);
    using K = MenuEntry::Kind;
    EXPECT_EQ(seen, (std::vector<std::pair<K, QString>> {{K::groupTitle, QStringLiteral("BASIC")},
                        {K::row, QStringLiteral("Normal")}, {K::separator, QString()},
                        {K::groupTitle, QStringLiteral("LIGHT")}, {K::row, QStringLiteral("Add")},
                        {K::row, QStringLiteral("Screen")}}));
    EXPECT_TRUE(menu->entries().back().checked);
    std::unique_ptr<MenuView> empty(MenuView::actionMenu({}, {}, f.scheduler));
    // With no entries the menu still asks for 8 by 8 points rather than an empty size.
    EXPECT_EQ(empty->sizeHint(), QSize(8, 8));
}

TEST(ContextMenuWidget, RightButtonOpensAtThePointerAndActionsRunBeforeClosing)
{
    Fixture f;
    auto* target = new QWidget(&f.document);
    target->setGeometry(0, 0, 300, 300);
    target->show();
    int ran = 0;
    // The builder captures this variable by reference and runs when the menu opens, by which time
    // the install call has filled it in.
    DropdownPresenter* presenter = nullptr;
    presenter = installStyledContextMenu(target, f.scheduler, [&](StyledMenuFrame& frame) {
        frame.addRow(new StyledMenuLabel(QStringLiteral("Layer")));
        frame.addRow(new StyledMenuItem(QStringLiteral("Duplicate"), [&] {
            ++ran;
            EXPECT_TRUE(presenter->isOpen());
        }));
        frame.addRow(new StyledMenuDivider);
        // Adding 10 instead of 1 makes a wrongly run Delete visible in the sum: the test expects 1
        // at the end, not 11.
        frame.addRow(new StyledMenuItem(QStringLiteral("Delete"), [&] { ran += 10; }, {.isDestructive = true, .disabled = true}));
    });
    test::sendMouse(target, QEvent::MouseButtonPress, {40, 40});
    EXPECT_FALSE(presenter->isOpen());
    test::sendMouse(target, QEvent::MouseButtonPress, {40, 40}, Qt::RightButton);
    ASSERT_TRUE(presenter->isOpen());
    // The pane's corner sits exactly on the pointer, with the target's local point turned into
    // screen coordinates.
    EXPECT_EQ(presenter->pane()->geometry().topLeft(), target->mapToGlobal(QPoint(40, 40)));
    EXPECT_GE(presenter->pane()->width(), 180);
    auto items = presenter->pane()->findChildren<StyledMenuItem*>();
    // Four rows were added, but the label and the divider are not StyledMenuItem objects, so two
    // remain, in the order they were added.
    ASSERT_EQ(items.size(), 2);
    click(items[1], {5, 5}); // disabled: nothing, stays open
    EXPECT_TRUE(presenter->isOpen());
    click(items[0], {5, 5});
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(presenter->isOpen());
}

// Only a row that can be chosen lights under the pointer.
TEST(ContextMenuWidget, ADisabledRowNeverHighlights)
{
    Fixture f;
    StyledMenuFrame frame({});
    auto* enabled = new StyledMenuItem(QStringLiteral("Duplicate"), [] {});
    // Both rows carry the same text, so they differ only in being enabled.
    auto* disabled = new StyledMenuItem(QStringLiteral("Duplicate"), [] {}, {.disabled = true});
    frame.addRow(enabled);
    frame.addRow(disabled);
    frame.show();
    QApplication::processEvents();
    // Each call paints the row afresh and reads one pixel near its left edge at half height, so it
    // shows the row's current state.
    const auto pixel = [](StyledMenuItem* item) { return item->grab().toImage().pixel(6, item->height() / 2); };
    for (StyledMenuItem* item : {enabled, disabled}) {
        QEvent leave(QEvent::Leave); // wherever the pointer was at the show
        QApplication::sendEvent(item, &leave);
    }
    // Each row is compared with its own idle colour, since the two need not look alike at rest.
    const QRgb idle = pixel(disabled);
    const QRgb enabledIdle = pixel(enabled);
    for (StyledMenuItem* item : {enabled, disabled}) {
        QEnterEvent enter(QPointF(10, 5), QPointF(10, 5), item->mapToGlobal(QPointF(10, 5)));
        QApplication::sendEvent(item, &enter);
    }
    EXPECT_NE(pixel(enabled), enabledIdle) << "an enabled row lights";
    EXPECT_EQ(pixel(disabled), idle);
}

TEST(ContextMenuWidget, ColourRowMarksWithinOneHundredthAndPicks)
{
    Fixture f;
    std::optional<TagColor> picked;
    // The current colour is 0.005 off the grey swatch in two channels and still marks it. The
    // empty swatch stays unmarked because a colour is set.
    StyledMenuColorRow row({std::nullopt, TagColor {1, 0, 0}, TagColor {0.5, 0.5, 0.5}}, TagColor {0.505, 0.495, 0.5},
        [&](std::optional<TagColor> color) { picked = color; });
    EXPECT_FALSE(row.isMarked(0));
    EXPECT_FALSE(row.isMarked(1));
    EXPECT_TRUE(row.isMarked(2));
    // Here one channel is 0.01 away, which is already too far for a mark.
    StyledMenuColorRow away({TagColor {0.5, 0.5, 0.5}}, TagColor {0.51, 0.5, 0.5}, {});
    EXPECT_FALSE(away.isMarked(0));
    click(&row, QRectF(row.swatchRect(1)).center());
    EXPECT_EQ(picked, (TagColor {1, 0, 0}));
}

TEST(AnchoredPopupWidget, EscapeClosesOnceAndAGoneAnchorCallsNothing)
{
    Fixture f;
    AnchoredPopupHost host(f.scheduler);
    // Made on the heap because the test deletes it later while a popup is attached to it.
    auto* anchor = new QWidget(&f.document);
    anchor->setGeometry(100, 100, 40, 20);
    anchor->show();
    int closes = 0;
    host.showPopup("timeline.settings", anchor, new QLabel(QStringLiteral("settings")), [&] { ++closes; }, 200, 120);
    ASSERT_TRUE(host.isPopupOpen("timeline.settings"));
    // A press inside the popup or on the anchor keeps it.
    QWidget* popup = host.popup("timeline.settings");
    test::sendMouse(popup, QEvent::MouseButtonPress, {10, 10});
    test::sendMouse(anchor, QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(host.isPopupOpen("timeline.settings"));
    test::sendKey(&f.document, Qt::Key_Escape);
    EXPECT_EQ(f.document.keys, 0);
    EXPECT_FALSE(host.isPopupOpen("timeline.settings"));
    EXPECT_EQ(closes, 1);
    // Closing a popup that is already closed must not call its close callback a second time.
    host.closePopup("timeline.settings");
    EXPECT_EQ(closes, 1);

    host.showPopup("timeline.onion-settings", anchor, new QLabel(QStringLiteral("onion")), [&] { ++closes; }, 200, 120);
    // Losing the anchor closes the popup but skips the callback, so the count stays at 1 from the
    // Escape above.
    delete anchor;
    EXPECT_FALSE(host.isPopupOpen("timeline.onion-settings"));
    EXPECT_EQ(closes, 1);
    f.scheduler.advance(1);
}

TEST(DitherPatternWidget, DensityEightIsACheckerboard)
{
    test::qtApp();
    DitherPatternView view(8);
    view.resize(8, 8);
    // The grab is in device pixels, so the loop expects one pixel to a point. The top left pixel
    // sets which colour counts as filled, and a pixel matches it where x + y is even: (1, 1) does,
    // (1, 0) does not.
    const QImage image = view.grab().toImage();
    const QRgb filled = image.pixel(0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(image.pixel(x, y) == filled, (x + y) % 2 == 0) << x << "," << y;
}
