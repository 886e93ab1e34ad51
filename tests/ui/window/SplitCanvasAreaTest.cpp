// A window split through its tabs: two panes with their headers and veil,
// the divider, a pane header dropped on the window's top or on another
// window, the focus and split requests of other windows, and guides dragged
// out of the rulers.

#include "app/DocumentWindow.h"
#include "canvas/CanvasViewModel.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorTestSupport.h"
#include "editor/SplitPanes.h"
#include "support/QtTestApp.h"
#include "ui/canvas/CanvasView.h"
#include "ui/window/CanvasPane.h"
#include "ui/window/CanvasRulerOverlay.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SessionCanvas.h"
#include "ui/window/SplitCanvasArea.h"
#include "ui/window/SplitPaneDragSource.h"
#include "ui/window/SplitPaneHeader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Builds whole document windows over one test environment and one registry, so two windows in a
// test hear the same notifications and share one record of which window owns a document. The tests
// split, focus, drop and close through the tab manager, through mouse events sent to the headers,
// divider and rulers, or through posted notifications. They then check that the tabs, the focused
// session and the panes on screen agree. The environment and the registry are members and the
// windows are locals of the test bodies, so the windows are destroyed first.
class SplitWindowTest : public ::testing::Test {
protected:
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;

    void SetUp() override { test::qtApp(); }

    // The window comes back hidden with one 16 x 16 document, so a test can arrange its tabs
    // before calling show(). The session factory captures the fixture, which must therefore
    // outlive the window.
    std::unique_ptr<DocumentWindow> makeWindow(WindowId id)
    {
        auto window = std::make_unique<DocumentWindow>(id, env.documents.makeDocument(16, 16),
            [this](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
        window->window().resize(900, 600);
        return window;
    }
    // Drops are aimed in screen coordinates, so the window is put in a known place; the events are
    // then run so that the layout is done before a test reads positions and sizes.
    static void show(DocumentWindow& window, QPoint at)
    {
        window.window().move(at);
        window.window().show();
        QApplication::processEvents();
    }
    // A tab and its document have different ids, and requests name one or the other, hence this
    // helper and the next. Both return copies, which stay usable after the tab has gone; `i` is
    // not checked and must be below the number of tabs.
    static Uuid tabID(DocumentWindow& w, int i) { return w.tabs().tabs()[std::size_t(i)].id; }
    static Uuid stateID(DocumentWindow& w, int i) { return w.tabs().tabs()[std::size_t(i)].state->id(); }

    // Two documents in one window, split through the tabs: A left, B right.
    std::unique_ptr<DocumentWindow> splitWindow()
    {
        auto window = makeWindow(1);
        window->addDocument(env.documents.makeDocument(16, 16));
        // splitActiveTab() joins the named tab to the active one, and the active one becomes the
        // left pane, so A has to be selected first.
        window->tabs().selectTab(tabID(*window, 0));
        window->tabs().splitActiveTab(tabID(*window, 1));
        return window;
    }
    // `buttons` is what is held once the event has happened: the left button for a press or a
    // drag, none for a release. The changed button is worked out from the type, as Qt reports none
    // for a move. The event goes straight to `target`, so `at` may lie far outside it, as it does
    // while a pressed widget holds the mouse.
    static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
};

TEST_F(SplitWindowTest, ASplitTabShowsTwoPanesWithHeadersAndTheFocusedOneUnveiled)
{
    auto window = makeWindow(1);
    show(*window, {0, 0});
    SplitCanvasArea& area = window->canvasArea();
    EXPECT_EQ(window->window().canvas(), &area);
    // The state before the split: one pane, with neither header nor veil.
    EXPECT_EQ(area.secondaryPane(), nullptr);
    EXPECT_FALSE(area.primaryPane()->header()->isVisible());
    EXPECT_FALSE(area.primaryPane()->isVeiled());

    window->addDocument(env.documents.makeDocument(16, 16));
    window->tabs().selectTab(tabID(*window, 0));
    window->tabs().splitActiveTab(tabID(*window, 1));
    QApplication::processEvents();
    ASSERT_NE(area.secondaryPane(), nullptr);
    CanvasPane& left = *area.primaryPane();
    CanvasPane& right = *area.secondaryPane();
    // Compares addresses: the pane shows the very canvas the window keeps for that document, not a
    // second one.
    EXPECT_EQ(left.shownCanvas(), window->canvasFor(stateID(*window, 0)));
    EXPECT_EQ(right.shownCanvas(), window->canvasFor(stateID(*window, 1)));
    EXPECT_TRUE(left.header()->isVisible());
    EXPECT_TRUE(right.header()->isVisible());
    EXPECT_EQ(left.header()->height(), 22);
    EXPECT_EQ(right.header()->title(), QStringLiteral("Untitled"));
    EXPECT_TRUE(left.header()->isFocused());
    EXPECT_FALSE(right.header()->isFocused());
    EXPECT_TRUE(right.isVeiled());
    EXPECT_NEAR(left.width(), right.width(), 1); // the divider starts in the middle
    EXPECT_NE(left.cardHost(), right.cardHost());
    EXPECT_EQ(&window->session(), window->sessionFor(stateID(*window, 0)));

    // A click on the right header focuses its document: menus and veil follow.
    SplitPaneDragSource* handle = right.header()->dragSource();
    ASSERT_NE(handle, nullptr);
    // Press and release at the same point make a click; the handle is also where a drag of the
    // pane starts.
    mouse(handle, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton);
    mouse(handle, QEvent::MouseButtonRelease, {20, 10}, Qt::NoButton);
    EXPECT_EQ(window->tabs().focusedDocumentID(), stateID(*window, 1));
    EXPECT_EQ(&window->session(), window->sessionFor(stateID(*window, 1)));
    EXPECT_TRUE(left.isVeiled());
    EXPECT_FALSE(right.isVeiled());
    EXPECT_TRUE(right.header()->isFocused());

    // The divider stops at 90 % however far it is dragged.
    QWidget* divider = area.divider();
    const QPoint start = divider->rect().center();
    mouse(divider, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // 5000 points is far past the right edge of a window 900 wide, so only the limit can decide
    // where the divider stops.
    mouse(divider, QEvent::MouseMove, start + QPoint(5000, 0), Qt::LeftButton);
    mouse(divider, QEvent::MouseButtonRelease, start + QPoint(5000, 0), Qt::NoButton);
    EXPECT_DOUBLE_EQ(window->tabs().activeSplitDividerPosition(), 0.9);
    // At 0.9 the left pane is about nine times as wide as the right; asking for eight leaves room
    // for the divider's own width and for rounding.
    EXPECT_GT(area.primaryPane()->width(), 8 * area.secondaryPane()->width());
}

TEST_F(SplitWindowTest, ClosingTheLeftPaneMakesTheRightOneActive)
{
    auto window = splitWindow();
    show(*window, {0, 0});
    QAbstractButton* close = window->canvasArea().primaryPane()->header()->closeButton();
    ASSERT_NE(close, nullptr);
    // click() runs the connected slots before it returns, so the checks follow without a pass of
    // the event loop.
    close->click();
    EXPECT_EQ(window->tabs().activeTabID(), tabID(*window, 1));
    EXPECT_EQ(window->canvasArea().secondaryPane(), nullptr);
    EXPECT_EQ(window->canvasArea().primaryPane()->shownCanvas(), window->canvasFor(stateID(*window, 1)));
    EXPECT_EQ(&window->session(), window->sessionFor(stateID(*window, 1)));
    // Closing a pane ends the split, not the tab: both documents are still open in the window.
    EXPECT_EQ(window->tabs().tabs().size(), 2u);
}

TEST_F(SplitWindowTest, AHeaderDroppedOnTheWindowTopUnsplitsAndSelectsItsTab)
{
    auto window = splitWindow();
    show(*window, {0, 0});
    SplitPaneDragSource* handle = window->canvasArea().secondaryPane()->header()->dragSource();
    ASSERT_NE(handle, nullptr);
    MainWindow& frame = window->window();

    // Below the top 40 points: nothing but the end notice.
    handle->finishDrag(frame.mapToGlobal(QPoint(300, 200)));
    EXPECT_TRUE(window->tabs().activeTab()->splitTabID.has_value());
    EXPECT_NE(window->canvasArea().secondaryPane(), nullptr);

    // 20 points down is inside the top 40, where the drop at 200 was not.
    handle->finishDrag(frame.mapToGlobal(QPoint(300, 20)));
    QApplication::processEvents();
    EXPECT_EQ(window->tabs().activeTabID(), tabID(*window, 1));
    EXPECT_FALSE(window->tabs().activeTab()->splitTabID.has_value());
    EXPECT_EQ(window->canvasArea().secondaryPane(), nullptr);
    EXPECT_EQ(window->canvasArea().primaryPane()->shownCanvas(), window->canvasFor(stateID(*window, 1)));
    EXPECT_FALSE(window->canvasArea().primaryPane()->header()->isVisible());
}

TEST_F(SplitWindowTest, AHeaderDroppedOnAnotherWindowMovesItsDocumentThere)
{
    auto window = splitWindow();
    auto other = makeWindow(2);
    window->window().resize(window->window().minimumSize());
    other->window().resize(other->window().minimumSize());
    // At their minimum size they cover the small test screen: the source
    // window stands partly off it.
    show(*window, {-500, -300});
    show(*other, {100, 100});
    // Copied before the drop, since afterwards the source window has no tab at index 1 to ask.
    const Uuid moving = stateID(*window, 1);
    SplitPaneDragSource* handle = window->canvasArea().secondaryPane()->header()->dragSource();
    ASSERT_NE(handle, nullptr);
    // Past the source window's edge (the test screen is small: they overlap).
    const QPoint drop = other->window().mapToGlobal(QPoint(500, 400));
    // A condition of the test itself: a point still over the source window would not try the move
    // to another one.
    ASSERT_FALSE(window->window().frameGeometry().contains(drop));
    handle->finishDrag(drop);
    QApplication::processEvents();

    EXPECT_EQ(window->tabs().tabs().size(), 1u);
    EXPECT_EQ(window->canvasArea().secondaryPane(), nullptr);
    // The source window gives up its session for the document, and the target has one of its own,
    // so the two never both hold it once the move is done.
    EXPECT_EQ(window->sessionFor(moving), nullptr);
    ASSERT_EQ(other->tabs().tabs().size(), 2u);
    EXPECT_EQ(other->tabs().activeTab()->state->id(), moving);
    EXPECT_EQ(&other->session(), other->sessionFor(moving));
    // The registry has to follow the move too, naming the target's tab manager as the owner.
    EXPECT_EQ(registry.owner(moving), &other->tabs());
}

// Every window hears every request; one that does not hold the tab or
// document it names changes nothing.
TEST_F(SplitWindowTest, ForeignIdsChangeNothing)
{
    auto window = splitWindow();
    auto other = makeWindow(2);
    show(*window, {0, 0});
    const Uuid foreignTab = tabID(*other, 0);
    const Uuid foreignState = stateID(*other, 0);
    NotificationCenter& center = env.center();
    // Run after each request, with no pass of the event loop between. It covers the active tab,
    // its split partner, the focused document, the session and the second pane, and that the other
    // window keeps its focus.
    const auto unchanged = [&] {
        EXPECT_EQ(window->tabs().activeTabID(), tabID(*window, 0));
        EXPECT_EQ(window->tabs().activeTab()->splitTabID, tabID(*window, 1));
        EXPECT_EQ(window->tabs().focusedDocumentID(), stateID(*window, 0));
        EXPECT_EQ(&window->session(), window->sessionFor(stateID(*window, 0)));
        EXPECT_NE(window->canvasArea().secondaryPane(), nullptr);
        EXPECT_EQ(other->tabs().focusedDocumentID(), foreignState);
    };
    // One notification name carries three kinds of request, told apart by their keys: ending a
    // split, splitting with a tab on a given side, and splitting by a document's id. Each is tried
    // with an id that belongs to the other window.
    center.post(std::string(tabDroppedForSplitNotification), nullptr, {{std::string(splitKey::unsplit), foreignTab}});
    unchanged();
    center.post(std::string(tabDroppedForSplitNotification), nullptr,
        {{std::string(infoKey::object), foreignTab}, {std::string(splitKey::splitSide), std::string("left")}});
    unchanged();
    center.post(std::string(tabDroppedForSplitNotification), nullptr,
        {{std::string(splitKey::splitByStateID), foreignState}});
    unchanged();
    center.post("canvasFocused", nullptr, {{std::string(infoKey::object), foreignState}});
    unchanged();
    // The id before belonged to the other window; this one belongs to no document at all.
    center.post("canvasFocused", nullptr, {{std::string(infoKey::object), Uuid::random()}});
    unchanged();
    // A transfer aimed at this window for a document no window holds.
    center.post(std::string(tabTransferReceivedNotification), nullptr,
        {{std::string(splitKey::stateID), Uuid::random()},
            {std::string(splitKey::targetWindow), static_cast<const void*>(&window->window())}});
    unchanged();
    EXPECT_EQ(window->tabs().tabs().size(), 2u);

    // The window's own document takes the focus.
    center.post("canvasFocused", nullptr, {{std::string(infoKey::object), stateID(*window, 1)}});
    // The counterpart to the checks above: the same notification with an id the window holds does
    // move the focus, so the earlier ones were heard and turned down.
    EXPECT_EQ(window->tabs().focusedDocumentID(), stateID(*window, 1));
    EXPECT_EQ(other->tabs().focusedDocumentID(), foreignState);
}

TEST_F(SplitWindowTest, PaneDragDataIsPrivateAndChecked)
{
    const Uuid tab = Uuid::random();
    const Uuid state = Uuid::random();
    // No drag takes this data over, so the test has to delete it.
    std::unique_ptr<QMimeData> data(makePaneDragData(tab, state));
    EXPECT_FALSE(data->hasText());
    EXPECT_EQ(data->formats(), (QStringList {"application/x-ferno-tab", "application/x-ferno-state"}));
    const auto read = readPaneDragIds(*data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tabID, tab);
    EXPECT_EQ(read->stateID, state);

    QMimeData bad;
    // A megabyte of the letter a is no id. The state part beside it is well formed, so the refusal
    // can only come from the tab part.
    bad.setData("application/x-ferno-tab", QByteArray(1 << 20, 'a'));
    bad.setData("application/x-ferno-state", QByteArray::fromStdString(state.toString()));
    EXPECT_FALSE(readPaneDragIds(bad));
    QMimeData text;
    // A valid id, but offered as plain text: ids are read from the two private formats only.
    text.setText(QString::fromStdString(tab.toString()));
    EXPECT_FALSE(readPaneDragIds(text));
}

TEST_F(SplitWindowTest, GuidesDraggedOutOfTheRulersLandUnderThePointer)
{
    auto window = splitWindow();
    show(*window, {0, 0});
    SplitCanvasArea& area = window->canvasArea();
    EditorSession& left = *window->sessionFor(stateID(*window, 0));
    CanvasViewModel& model = left.canvasViewModel();
    EXPECT_FALSE(area.rulers().top()->isVisible());
    model.setShowRulers(true);
    QApplication::processEvents();
    ASSERT_TRUE(area.rulers().top()->isVisible());
    EXPECT_EQ(area.rulerSize(), 20);
    // The strips take 20 points at the top and the left, and the pane moves over by as much.
    EXPECT_EQ(area.primaryPane()->pos(), QPoint(20, 20));
    // The top strip spans the left pane only.
    EXPECT_EQ(area.rulers().top()->width(), area.primaryPane()->width());

    // At zoom 2 the 16 x 16 artwork covers 32 x 32 points, centred in the canvas when the pan is
    // zero. That gives the (width - 32) / 2 below, and 20 points further in is artwork pixel 10.
    // Should the size be odd, the whole-number division loses half a point, a quarter of a pixel,
    // which the tolerance of 0.5 allows.
    model.zoomLevel = 2;
    model.panOffset = {0, 0};
    QWidget* canvas = area.primaryPane()->canvasView();
    ASSERT_NE(canvas, nullptr);
    // A point 10 artwork pixels into the canvas, both ways.
    const QPoint artworkOrigin((canvas->width() - 32) / 2, (canvas->height() - 32) / 2);
    // Held in the area's coordinates because both rulers are placed in those; taking off a ruler's
    // pos() gives the point as that ruler's mouse events need it.
    const QPoint target = canvas->mapTo(&area, artworkOrigin + QPoint(20, 20));

    RulerView* top = area.rulers().top();
    const QPoint press(40, 10);
    mouse(top, QEvent::MouseButtonPress, press, Qt::LeftButton);
    mouse(top, QEvent::MouseMove, press + QPoint(0, 2), Qt::LeftButton); // under 3 points: no drag yet
    const QPoint release = target - top->pos();
    mouse(top, QEvent::MouseMove, release, Qt::LeftButton);
    mouse(top, QEvent::MouseButtonRelease, release, Qt::NoButton);
    ASSERT_EQ(model.guides().size(), 1u);
    // The top ruler gives a horizontal guide, whose position is a height in the artwork; the left
    // ruler gives a vertical one.
    EXPECT_EQ(model.guides()[0].orientation, GuideOrientation::horizontal);
    EXPECT_NEAR(model.guides()[0].position, 10, 0.5);

    RulerView* side = area.rulers().left();
    const QPoint sideRelease = target - side->pos();
    mouse(side, QEvent::MouseButtonPress, QPoint(10, 40), Qt::LeftButton);
    // A single long move is enough here, since it passes the 3 point threshold at once.
    mouse(side, QEvent::MouseMove, sideRelease, Qt::LeftButton);
    mouse(side, QEvent::MouseButtonRelease, sideRelease, Qt::NoButton);
    ASSERT_EQ(model.guides().size(), 2u);
    EXPECT_EQ(model.guides()[1].orientation, GuideOrientation::vertical);
    EXPECT_NEAR(model.guides()[1].position, 10, 0.5);
    // The right document's guides are its own.
    EXPECT_TRUE(window->sessionFor(stateID(*window, 1))->canvasViewModel().guides().empty());

    // A press and release without a drag adds nothing.
    mouse(top, QEvent::MouseButtonPress, press, Qt::LeftButton);
    mouse(top, QEvent::MouseButtonRelease, press, Qt::NoButton);
    EXPECT_EQ(model.guides().size(), 2u);

    model.setShowRulers(false);
    QApplication::processEvents();
    EXPECT_FALSE(area.rulers().top()->isVisible());
    // With the strips gone the pane has the area's corner back.
    EXPECT_EQ(area.primaryPane()->pos(), QPoint(0, 0));
}

} // namespace
} // namespace ferno
