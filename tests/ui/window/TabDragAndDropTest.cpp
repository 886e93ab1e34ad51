// A document tab dragged out of its strip, offscreen: the windows' drop
// targets work out the zone, the overlays show it, and the end of the drag
// splits the window, moves the document into another window with its
// history, or tears it off into a new window. The toolkit's drag loop itself
// cannot run offscreen: the tests drive the drag session's steps as the drag
// events do.

#include "ui/window/TabDragAndDrop.h"
#include "app/DocumentWindow.h"
#include "docking/TabDragRules.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorTestSupport.h"
#include "editor/SplitPanes.h"
#include "history/HistoryManager.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitStyle.h"
#include "ui/window/DocumentTabStrip.h"
#include "ui/window/DocumentTabView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SplitCanvasArea.h"
#include "ui/window/SplitPaneDragSource.h"
#include "ui/window/TabDropZoneOverlay.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// These tests play the steps of a tab drag by hand: a TabDragSession begins on the source window,
// a window's drop target hears the pointer through moveOver and dropOn, and end settles the
// outcome. The outcome is read from posted notifications, the windows' tab lists and overlays, and
// the registry that knows which tab manager owns a document. All windows of a test share one
// registry and one notification center. Events are pumped after windows or tabs change, before a
// test looks at views or finished moves.
class TabDragTest : public ::testing::Test {
protected:
    // Members go in reverse order, so torn-off windows are destroyed before the registry they
    // refer to, and both before the environment that supplies the session services.
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    // Keeps windows made by the tear-off callback alive after it returns; a test that tears
    // nothing off expects this to stay empty.
    std::vector<std::unique_ptr<DocumentWindow>> torn;

    // Widgets need a QApplication, so it has to exist before a test body makes its first window.
    void SetUp() override { test::qtApp(); }

    // Returns a shown window with one 16 by 16 document. The caller owns it and may destroy it
    // mid-test to play a closed window. Its callbacks capture the fixture, so it must not outlive
    // the test.
    std::unique_ptr<DocumentWindow> makeWindow(WindowId id, QPoint at)
    {
        auto window = std::make_unique<DocumentWindow>(
            id, env.documents.makeDocument(16, 16),
            [this](
                std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
        // A tear-off opens a window that takes the waiting document.
        window->openWindowForPendingAdoption = [this](std::optional<Point>) {
            // Taking the document also removes it from the waiting list, which the tear-off test
            // checks at its end. With none waiting, no window is made.
            auto state = registry.takePendingAdoption();
            if (!state) return;
            torn.push_back(std::make_unique<DocumentWindow>(
                100, state,
                [this](std::shared_ptr<DocumentState> s) { return EditorSession::make(std::move(s), env.services()); },
                registry));
        };
        window->window().resize(window->window().minimumSize());
        window->window().move(at);
        window->window().show();
        // Showing and layout work through events; pumping them here lets callers rely on the
        // canvas area's size and on the frame the overlay reports.
        QApplication::processEvents();
        return window;
    }
    // The drop target is found as a child object of the window. EXPECT is used because ASSERT
    // macros return without a value, which a function returning a reference cannot do.
    static TabDropTarget& target(DocumentWindow& w)
    {
        auto* found = w.window().findChild<TabDropTarget*>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    static TabDropZoneOverlay& overlay(DocumentWindow& w)
    {
        TabDropZoneOverlay* found = w.canvasArea().dropZoneOverlay();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Index i counts in strip order. Tests fetch the view again after selecting or adding tabs
    // instead of keeping an old reference.
    static DocumentTabView& tabView(DocumentWindow& w, std::size_t i) { return *w.tabStrip().tabViews().at(i); }
    // A snapshot: whether the tab can split and how many tabs there are is read now, so build it
    // after the tabs are selected and added. A tab view read with one tab gives a count of 1,
    // which rules out a tear-off later.
    static TabDragValues dragOf(const DocumentTabView& view)
    {
        const DocumentTabValues& v = view.values();
        return {v.id, v.stateID, v.title, view.canSplit(), v.tabCount};
    }
    // A point of the window's canvas area, in window coordinates.
    static QPoint inCanvas(DocumentWindow& w, double fractionX)
    {
        // The canvas area is nested in the window, so the point goes through global coordinates to
        // reach window ones. Height is always the middle; 0.25 lands in the left half, 0.75 in the
        // right.
        const SplitCanvasArea& area = w.canvasArea();
        const QPoint local(int(area.width() * fractionX), area.height() / 2);
        return w.window().mapFromGlobal(area.mapToGlobal(local));
    }
};

TEST_F(TabDragTest, AnInactiveTabDroppedOnTheLeftHalfSplitsWithItOnTheLeft)
{
    auto window = makeWindow(1, {0, 0});
    window->addDocument(env.documents.makeDocument(8, 8));
    // Adding a document makes it the active tab, so the first is selected again to leave tab 1
    // inactive and able to split.
    window->tabs().selectTab(window->tabs().tabs()[0].id);
    QApplication::processEvents();
    const Uuid first = window->tabs().tabs()[0].id;
    const Uuid second = window->tabs().tabs()[1].id;
    DocumentTabView& view = tabView(*window, 1);
    ASSERT_TRUE(view.canSplit());
    // Records posts from here on, so it must exist before the drag that is to be observed.
    editortest::Posts splits(env.center(), tabDroppedForSplitNotification);
    editortest::Posts ended(env.center(), tabDragEndedNotification);

    TabDragSession session(dragOf(view), env.center());
    session.begin(&window->window());
    // The overlay reported where the canvas area lies; left of its middle
    // the left half lights up.
    ASSERT_TRUE(TabDropZoneFrames::frameOf(&window->window()));
    target(*window).moveOver(session, inCanvas(*window, 0.25));
    ASSERT_TRUE(overlay(*window).highlight());
    EXPECT_EQ(overlay(*window).highlight()->label, "Split \u2014 Left");
    // The highlight covers exactly half the overlay, whichever point of that half the pointer is
    // over.
    EXPECT_DOUBLE_EQ(overlay(*window).highlight()->rect.size.width, overlay(*window).width() / 2.0);
    target(*window).moveOver(session, inCanvas(*window, 0.75));
    EXPECT_EQ(overlay(*window).highlight()->label, "Split \u2014 Right");
    // Over the tab bar nothing shows.
    target(*window).moveOver(session, QPoint(300, 20));
    EXPECT_FALSE(overlay(*window).highlight());

    target(*window).dropOn(session, inCanvas(*window, 0.25));
    // No point means a window took the drop. A point is the global position of a drop that no
    // window took, and can lead to a tear-off.
    session.end(std::nullopt);
    ASSERT_EQ(splits.seen.size(), 1u);
    EXPECT_EQ(splits.seen[0].info<std::string>(std::string(splitKey::splitSide)), "left");
    EXPECT_EQ(ended.seen.size(), 1u);
    // The dropped tab is active, the previously active one beside it.
    EXPECT_EQ(window->tabs().activeTabID(), second);
    ASSERT_TRUE(window->tabs().activeTab()->splitTabID);
    EXPECT_EQ(*window->tabs().activeTab()->splitTabID, first);
    EXPECT_NE(window->canvasArea().secondaryPane(), nullptr);
    EXPECT_FALSE(overlay(*window).highlight());
}

TEST_F(TabDragTest, TheActiveTabMakesNoSplitRequest)
{
    auto window = makeWindow(1, {0, 0});
    window->addDocument(env.documents.makeDocument(8, 8));
    QApplication::processEvents();
    DocumentTabView& active = tabView(*window, 1);
    ASSERT_TRUE(active.values().isActive);
    // A split needs a second document beside the active one, so the active tab itself cannot ask
    // for it. The drag carries this answer, and the drop target shows no highlight for it.
    EXPECT_FALSE(active.canSplit());
    editortest::Posts splits(env.center(), tabDroppedForSplitNotification);
    editortest::Posts ended(env.center(), tabDragEndedNotification);

    TabDragSession session(dragOf(active), env.center());
    session.begin(&window->window());
    target(*window).moveOver(session, inCanvas(*window, 0.25));
    EXPECT_FALSE(overlay(*window).highlight());
    target(*window).dropOn(session, inCanvas(*window, 0.25));
    session.end(std::nullopt);
    EXPECT_TRUE(splits.seen.empty());
    // The end is announced even when the drag changed nothing.
    EXPECT_EQ(ended.seen.size(), 1u);
    EXPECT_FALSE(window->tabs().activeTab()->splitTabID);
    EXPECT_EQ(window->tabs().tabs().size(), 2u);
}

TEST_F(TabDragTest, ADropOnAnotherWindowMovesTheDocumentWithItsHistory)
{
    auto source = makeWindow(1, {-600, -400});
    auto other = makeWindow(2, {200, 200});
    source->addDocument(env.documents.makeDocument(8, 8));
    QApplication::processEvents();
    const std::shared_ptr<DocumentState> moving = source->tabs().tabs()[1].state;
    moving->setDocumentName("Sprite");
    int undone = 0;
    // The undo step only counts its calls, which later shows that the very same step came along
    // with the document. It captures a local by reference, so it may run only within this test.
    moving->historyManager().record(
        "Paint", "paintbrush", HistoryActionCategory::pixelChange, std::nullopt, std::nullopt, [&undone] { ++undone; },
        [] {});
    // Cleared after the rename and the recorded step, so that a dirty flag seen later could only
    // come from the move.
    moving->setIsDirty(false);
    const auto steps = moving->historyManager().entryCount();
    // Without a recorded step, the equal counts after the move would prove nothing.
    ASSERT_GT(steps, 0);
    editortest::Posts transfers(env.center(), tabTransferReceivedNotification);

    TabDragSession session(dragOf(tabView(*source, 1)), env.center());
    session.begin(&source->window());
    // Every other window shows the whole-area highlight; the source nothing.
    target(*other).moveOver(session, inCanvas(*other, 0.5));
    EXPECT_EQ(overlay(*other).highlight()->label, "Add \"Sprite\" to this window");
    EXPECT_DOUBLE_EQ(overlay(*other).highlight()->rect.size.width, overlay(*other).width());
    EXPECT_FALSE(overlay(*source).highlight());
    // The other window's tab bar takes it in too: its tabs are not ours to reorder.
    target(*other).dropOn(session, QPoint(300, 20));
    session.end(std::nullopt);
    QApplication::processEvents();

    ASSERT_EQ(transfers.seen.size(), 1u);
    EXPECT_EQ(source->tabs().tabs().size(), 1u);
    ASSERT_EQ(other->tabs().tabs().size(), 2u);
    EXPECT_EQ(other->tabs().activeTab()->state, moving);
    EXPECT_EQ(registry.owner(moving->id()), &other->tabs());
    EXPECT_EQ(other->sessionFor(moving->id())->document().id(), moving->id());
    // Same state, same history, not dirty.
    EXPECT_EQ(moving->historyManager().entryCount(), steps);
    EXPECT_FALSE(moving->isDirty());
    // Undo is called through the new window's session, yet reaches the step recorded while the
    // source window held the document.
    other->sessionFor(moving->id())->history().undo();
    EXPECT_EQ(undone, 1);
}

TEST_F(TabDragTest, ADropOutsideEveryWindowTearsTheTabOffOnlyWhenThereAreTwo)
{
    auto window = makeWindow(1, {0, 0});
    editortest::Posts promotes(env.center(), promoteFloatingCanvasNotification);
    editortest::Posts ended(env.center(), tabDragEndedNotification);
    {
        // The only tab stays: only the end is posted.
        TabDragSession session(dragOf(tabView(*window, 0)), env.center());
        session.begin(&window->window());
        target(*window).moveOver(session, inCanvas(*window, 0.5));
        // Reports the pointer as outside all windows, the zone that would tear off; the tab count
        // of 1 in the drag still holds it back.
        session.moved(TabDropZone::tearOff);
        session.end(QPoint(1500, 900));
        EXPECT_TRUE(promotes.seen.empty());
        EXPECT_EQ(ended.seen.size(), 1u);
        EXPECT_EQ(window->tabs().tabs().size(), 1u);
        EXPECT_TRUE(torn.empty());
    }
    window->addDocument(env.documents.makeDocument(8, 8));
    QApplication::processEvents();
    {
        // Escape during the drag cancels it: the drop nowhere is no tear-off.
        TabDragSession session(dragOf(tabView(*window, 1)), env.center());
        session.begin(&window->window());
        // A filter on the application sees events before their receiver does, so the session
        // catches Escape although the key goes to the window. It is removed again before the
        // session goes out of scope.
        QCoreApplication::instance()->installEventFilter(&session);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window->window(), &escape);
        QCoreApplication::instance()->removeEventFilter(&session);
        session.end(QPoint(1500, 900));
        QApplication::processEvents();
        EXPECT_TRUE(promotes.seen.empty());
        // The recorder spans all three drags of this test: one end from the first, one from this,
        // and a third below.
        EXPECT_EQ(ended.seen.size(), 2u);
        EXPECT_EQ(window->tabs().tabs().size(), 2u);
    }
    const std::shared_ptr<DocumentState> leaving = window->tabs().tabs()[1].state;
    TabDragSession session(dragOf(tabView(*window, 1)), env.center());
    session.begin(&window->window());
    // No move was reported first: the point alone, with two tabs in the window, is enough to tear
    // the tab off.
    session.end(QPoint(1500, 900));
    QApplication::processEvents();
    ASSERT_EQ(promotes.seen.size(), 1u);
    EXPECT_EQ(promotes.seen[0].info<Point>(std::string(tabDragKey::dropPoint)), (Point {1500, 900}));
    EXPECT_EQ(ended.seen.size(), 3u);
    EXPECT_EQ(window->tabs().tabs().size(), 1u);
    ASSERT_EQ(torn.size(), 1u);
    EXPECT_EQ(torn[0]->tabs().activeTab()->state, leaving);
    EXPECT_EQ(registry.owner(leaving->id()), &torn[0]->tabs());
    EXPECT_TRUE(registry.pendingAdoption().empty());
}

TEST_F(TabDragTest, ClosedWindowsAndOutsideDropsChangeNothing)
{
    auto source = makeWindow(1, {0, 0});
    source->addDocument(env.documents.makeDocument(8, 8));
    auto other = makeWindow(2, {300, 300});
    QApplication::processEvents();
    editortest::Posts transfers(env.center(), tabTransferReceivedNotification);
    editortest::Posts ended(env.center(), tabDragEndedNotification);
    ASSERT_TRUE(TabDropZoneFrames::frameOf(&other->window()));
    // Taken while both windows are open, so closing one must lower it by exactly one.
    const std::size_t frames = TabDropZoneFrames::count();

    // The target window closed before the drag ended: no move.
    TabDragSession session(dragOf(tabView(*source, 1)), env.center());
    session.begin(&source->window());
    target(*other).dropOn(session, QPoint(400, 300));
    // The drop has already named this window as the target, but the move is carried out at the end
    // of the drag, which must notice that the window is gone.
    other.reset();
    EXPECT_EQ(TabDropZoneFrames::count(), frames - 1);
    session.end(std::nullopt);
    EXPECT_TRUE(transfers.seen.empty());
    EXPECT_EQ(source->tabs().tabs().size(), 2u);

    // A source window that went: nothing at all is posted.
    auto gone = makeWindow(3, {0, 0});
    TabDragSession orphan(dragOf(tabView(*gone, 0)), env.center());
    orphan.begin(&gone->window());
    gone.reset();
    // Counted from here, since the first drag's end goes to the same recorder.
    const std::size_t endsBefore = ended.seen.size();
    orphan.end(std::nullopt);
    EXPECT_EQ(ended.seen.size(), endsBefore);

    // Drops from elsewhere (another program, or no drag of a tab) are no
    // tab drags, even with our types and ids in them.
    QMimeData data;
    data.setText(source->tabs().tabs()[1].id.toString().c_str());
    QDropEvent text(QPointF(400, 300), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(TabDragSession::of(text), nullptr);
    // A drop event does not own its mime data, so the data is held here for as long as the event
    // is used.
    std::unique_ptr<QMimeData> ours(
        makePaneDragData(source->tabs().tabs()[1].id, source->tabs().tabs()[1].state->id()));
    QDropEvent foreign(QPointF(400, 300), Qt::MoveAction, ours.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(TabDragSession::of(foreign), nullptr);
    // Sent through the window's real event handling as well, to show that matching ids alone
    // neither move nor split a tab.
    QApplication::sendEvent(&source->window(), &foreign);
    EXPECT_EQ(source->tabs().tabs().size(), 2u);
    EXPECT_FALSE(source->tabs().activeTab()->splitTabID);
}

void mouse(QWidget* target, QEvent::Type type, QPointF at)
{
    // Qt reports the buttons held after the event, so a release carries none while a press or move
    // carries the left one.
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

TEST_F(TabDragTest, ASmallMoveIsAClickAndTheCloseSpotCloses)
{
    auto window = makeWindow(1, {0, 0});
    window->addDocument(env.documents.makeDocument(8, 8));
    QApplication::processEvents();
    const Uuid first = window->tabs().tabs()[0].id;
    DocumentTabView& view = tabView(*window, 0);
    ASSERT_FALSE(view.values().isActive);
    // 1.9 points of movement, then the release: the tab is selected.
    mouse(&view, QEvent::MouseButtonPress, QPointF(12, 15));
    mouse(&view, QEvent::MouseMove, QPointF(13.9, 15));
    mouse(&view, QEvent::MouseButtonRelease, QPointF(13.9, 15));
    EXPECT_EQ(window->tabs().activeTabID(), first);

    // Pressed outside the close spot, released within 10 points of it: closed.
    DocumentTabView& active = tabView(*window, 0);
    ASSERT_TRUE(active.showsCloseMark());
    const double close = active.closeCenterX();
    // The spot reaches 10 points to either side of its centre: 9 is on it, 11 is not.
    EXPECT_TRUE(active.isOnCloseSpot(QPointF(close + 9, 15)));
    EXPECT_FALSE(active.isOnCloseSpot(QPointF(close + 11, 15)));
    // The press is 12 points from the centre, off the spot, and the release 9 points from it, on
    // the spot: where the button comes up decides.
    mouse(&active, QEvent::MouseButtonPress, QPointF(close - 12, 15));
    mouse(&active, QEvent::MouseButtonRelease, QPointF(close + 9, 15));
    QApplication::processEvents();
    EXPECT_EQ(window->tabs().tabs().size(), 1u);
    EXPECT_EQ(window->tabs().tab(first), nullptr);
}

TEST_F(TabDragTest, TheDragImageFitsItsTitle)
{
    const QFont font = kitSystemFont(12, QFont::DemiBold);
    // Sixty wide letters cannot fit, so the title is cut and ends in an ellipsis, whose own width
    // counts toward the limit.
    const QString fitted = fitTabDragTitle(QString(60, QChar('W')), tabDragImageTextWidth(true), font);
    EXPECT_TRUE(fitted.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(fitted), tabDragImageTextWidth(true));
    EXPECT_EQ(fitTabDragTitle(QStringLiteral("Sprite"), 150, font), QStringLiteral("Sprite"));
    // With no room for even one letter, the ellipsis alone is left instead of an empty title.
    EXPECT_EQ(fitTabDragTitle(QStringLiteral("Sprite"), 1, font), QString(QChar(0x2026)));
    const QPixmap image = tabDragImage(QStringLiteral("Sprite"), nullptr, 2);
    // The size is in device-independent units, the pixel size divided by the pixmap's ratio: at
    // ratio 2, 400 by 76 pixels read as 200 by 38.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(200, 38));
}

} // namespace
} // namespace ferno
