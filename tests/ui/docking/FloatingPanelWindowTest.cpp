// The floating panel windows and the canvas drop target over a real engine,
// with fake panels (each a label) and a plain widget standing in for the
// document window.

#include "ui/docking/FloatingPanelWindow.h"
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "docking/DockingLayoutEngine.h"
#include "support/QtTestApp.h"
#include "ui/docking/CanvasDropOverlay.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/window/PanelContentRegistry.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ferno {
namespace {

using Titles = std::vector<std::vector<std::string>>;
constexpr auto L = DockingSide::left;
constexpr auto R = DockingSide::right;

// Runs in two passes because processEvents does not by itself carry out a deleteLater posted
// outside an event loop. The order matters: a button's delayed action runs in the first pass and
// may schedule its window's deletion, which the second pass then performs.
void flush()
{
    // Header buttons act after their click; closed windows go later.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Wires a real engine, a content registry and a floating panel host to a plain 1200 by 800 window.
// Member order is part of the setup: the engine is built before the registry that takes it, and
// the registry's initializer starts the Qt application before the first widget is made.
struct FloatingFixture {
    ManualScheduler scheduler;
    NotificationCenter notifications;
    DockingLayoutEngine engine {scheduler};
    std::map<std::string, DockablePanel> panels;
    std::map<std::string, int> built;
    std::unique_ptr<PanelContentRegistry> contents;
    std::unique_ptr<QWidget> documentWindow;
    // Borrowed: the constructor hands ownership to the engine, so the pointer is good only until
    // setPanelHost installs something else.
    QtFloatingPanelHost* host = nullptr;
    std::vector<std::string> removed;

    FloatingFixture()
        : contents((test::qtApp(), std::make_unique<PanelContentRegistry>(engine)))
        , documentWindow(std::make_unique<QWidget>())
    {
        documentWindow->setGeometry(0, 0, 1200, 800);
        documentWindow->show();
        auto made = std::make_unique<QtFloatingPanelHost>(engine, *contents, documentWindow.get());
        // The raw pointer has to be taken here, since the next line moves the unique_ptr away.
        host = made.get();
        engine.setPanelHost(std::move(made));
        // The document window's content sits at the desktop's origin.
        engine.mapFromScreen = [](Point p) { return std::optional<Point>(p); };
        engine.onPanelRemoved = [this](std::string_view title) { removed.emplace_back(title); };
    }
    ~FloatingFixture()
    {
        // As the window does: the windows hand their views back first.
        engine.setPanelHost(nullptr);
        // The registry goes only after the host has returned its views, and the document window,
        // parent of the floating windows, goes after both. The final flush carries out deletions
        // that these steps have merely scheduled.
        contents.reset();
        documentWindow.reset();
        flush();
    }

    // Registers the panel on first request and returns the same one afterwards, so its random id
    // stays stable through a test. The reference stays valid while other panels are added, because
    // std::map does not move its elements.
    const DockablePanel& panel(const std::string& title)
    {
        auto [it, added] = panels.try_emplace(title);
        if (added) {
            it->second = DockablePanel {Uuid::random(), title, "square.3.layers.3d"};
            it->second.minHeight = 100;
            engine.registerPanel(it->second, [this, title] {
                // Counts the views made per title, which lets a test prove that a view was kept
                // and not rebuilt.
                ++built[title];
                auto* label = new QLabel(QString::fromStdString(title));
                label->setObjectName(QString::fromStdString(title));
                // std::any remembers the exact type it holds, so the label is stored as a
                // QWidget*; stored as a QLabel* it could not be read back as a QWidget*.
                return std::any(static_cast<QWidget*>(label));
            });
        }
        return it->second;
    }
    // Looks the window up afresh on each call and gives null when the panel has none. Asking for
    // an unknown title also registers that panel.
    FloatingPanelWindow* window(const std::string& title) { return host->window(panel(title).id); }
    // The outer list is the side's groups and the inner one each group's panels, both in engine
    // order. {{"A", "B"}} would be one group of two panels, {{"A"}, {"B"}} two groups of one.
    Titles titles(DockingSide side) const
    {
        Titles result;
        for (const auto& g : engine.groups(side)) {
            result.emplace_back();
            for (const auto& p : g.panels) result.back().push_back(p.title);
        }
        return result;
    }
};

// Takes a desktop position and derives the local one from it, so a drag can be described in fixed
// coordinates while the target moves with its window. The event goes straight to the target,
// whatever widget lies under that point.
void send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Flushes before returning, so the click may already have destroyed the target and its window.
// Callers that look at the window afterwards hold it in a QPointer or look it up again.
void click(QWidget* target)
{
    const QPoint at = target->mapToGlobal(target->rect().center());
    send(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    flush();
}

TEST(FloatingPanelWindow, FloatPanelOpensACardOverItsDocumentWindow)
{
    FloatingFixture f;
    f.engine.floatPanel(f.panel("Layers"), {500, 400});
    FloatingPanelWindow* window = f.window("Layers");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The requested point is the window's centre: 500 - 220 / 2 = 390 and 400 - 274 / 2 = 263. The
    // height of 274 includes the 24 of the header.
    EXPECT_EQ(window->geometry(), QRect(390, 263, 220, 274));
    EXPECT_EQ(window->parentWidget(), f.documentWindow.get());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Window types share bits, so the whole type field is compared. Testing for the Tool flag
    // alone would also succeed for a splash screen, whose type contains the same bits.
    EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(window->header()->height(), 24);
    ASSERT_NE(window->content(), nullptr);
    EXPECT_EQ(window->content()->objectName(), "Layers");
    std::vector<QString> tips;
    // The order is checked as well as the texts; the same texts pick out buttons by name in the
    // other tests.
    for (QWidget* b : window->buttons()) tips.push_back(b->toolTip());
    EXPECT_EQ(tips,
        (std::vector<QString> {"Dock to top", "Dock to bottom", "Dock to left sidebar", "Dock to right sidebar",
            "Minimize", "Close panel"}));

    // Floating it again replaces the window without reporting a closure.
    QPointer<FloatingPanelWindow> first(window);
    f.engine.floatPanel(f.panel("Layers"), {300, 300});
    flush();
    // A QPointer turns null when its widget is destroyed. Comparing raw addresses would prove
    // less, as the new window could be given the old one's address.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(f.engine.floatingPanels.get().size(), 1u);
    ASSERT_NE(f.window("Layers"), nullptr);

    // Docking closes the window and its floating entry.
    QPointer<FloatingPanelWindow> second(f.window("Layers"));
    click(second->button("Dock to left sidebar"));
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(f.window("Layers"), nullptr);
    EXPECT_TRUE(f.engine.floatingPanels.get().empty());
    EXPECT_EQ(f.titles(L), (Titles {{"Layers"}}));
}

TEST(FloatingPanelWindow, EveryHeaderButtonActsOnTheLayout)
{
    // The four lists give the expected groups of each side after the click. All four are checked
    // for every button, so a panel landing on a second side as well would fail.
    struct Case {
        const char* button;
        Titles top, bottom, left, right;
    };
    const Case cases[] = {
        {"Dock to top", {{"P"}}, {}, {}, {}},
        {"Dock to bottom", {}, {{"P"}}, {}, {}},
        {"Dock to left sidebar", {}, {}, {{"P"}}, {}},
        {"Dock to right sidebar", {}, {}, {}, {{"P"}}},
        {"Close panel", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new fixture per case starts from an empty layout, so P is the only panel that can
        // appear on any side.
        FloatingFixture f;
        f.engine.floatPanel(f.panel("P"), {500, 400});
        click(f.window("P")->button(c.button));
        EXPECT_EQ(f.window("P"), nullptr) << c.button;
        EXPECT_TRUE(f.engine.floatingPanels.get().empty()) << c.button;
        EXPECT_EQ(f.titles(DockingSide::top), c.top) << c.button;
        EXPECT_EQ(f.titles(DockingSide::bottom), c.bottom) << c.button;
        EXPECT_EQ(f.titles(L), c.left) << c.button;
        EXPECT_EQ(f.titles(R), c.right) << c.button;
        // Only a close takes the panel's flag down with it.
        EXPECT_EQ(f.removed.size(), std::string(c.button) == "Close panel" ? 1u : 0u) << c.button;
    }
}

TEST(FloatingPanelWindow, MinimizeCollapsesToTheHeaderKeepingTheTopEdge)
{
    FloatingFixture f;
    f.engine.floatPanel(f.panel("Layers"), {500, 400});
    FloatingPanelWindow* window = f.window("Layers");
    QWidget* content = window->content();
    click(window->button("Minimize"));
    // Only the height changes, from 274 to the header's 24; restoring must bring back the same
    // rectangle, not one centred anew.
    EXPECT_EQ(window->geometry(), QRect(390, 263, 220, 24));
    EXPECT_TRUE(window->isCollapsed());
    EXPECT_FALSE(content->isVisibleTo(window));
    EXPECT_TRUE(f.engine.floatingPanels.get().front().isCollapsed);
    click(window->button("Minimize"));
    EXPECT_EQ(window->geometry(), QRect(390, 263, 220, 274));
    EXPECT_TRUE(content->isVisibleTo(window));
    // The same view all along.
    EXPECT_EQ(window->content(), content);
    // One build across collapse and restore shows that the content was hidden and shown again, not
    // recreated.
    EXPECT_EQ(f.built["Layers"], 1);
}

TEST(FloatingPanelWindow, TheGripDragMovesTheWindowAndDocksWhereItIsReleased)
{
    FloatingFixture f;
    // The fixture has no overlay to register a canvas, so the test does it. The area spans x 220
    // to 1020 and y 40 to 640, in the same coordinates as the desktop because mapFromScreen
    // changes nothing here.
    f.engine.dragHitRegistry().setCanvasArea(0, {{220, 40}, {800, 600}});
    f.engine.floatPanel(f.panel("Layers"), {500, 400});
    FloatingPanelWindow* window = f.window("Layers");
    FloatingGripHandle* grip = window->grip();
    const QPoint start = grip->mapToGlobal(grip->rect().center());

    send(grip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(f.engine.draggingPanel.get(), f.panel("Layers"));
    EXPECT_EQ(f.host->draggingPanelId(), f.panel("Layers").id);
    // Each move asks the layout what lies under the pointer, then moves the
    // window with it.
    send(grip, QEvent::MouseMove, start + QPoint(200, 100), Qt::NoButton, Qt::LeftButton);
    // The window moves by the pointer's offset from the press: 390 + 200 = 590 and 263 + 100 =
    // 363.
    EXPECT_EQ(window->pos(), QPoint(590, 363));
    const QPoint moved = start + QPoint(200, 100);
    // The engine is given the pointer's position, not the window's corner.
    EXPECT_EQ(f.engine.floatingDragPoint.get(), (Point {double(moved.x()), double(moved.y())}));

    // Released over nothing: the window stays where it was moved.
    send(grip, QEvent::MouseButtonRelease, QPoint(1100, 700), Qt::LeftButton, Qt::NoButton);
    flush();
    EXPECT_FALSE(f.engine.draggingPanel.get());
    EXPECT_FALSE(f.host->draggingPanelId());
    EXPECT_EQ(f.window("Layers"), window);
    // The release at (1100, 700) lies outside the canvas, which ends at (1020, 640). It also does
    // not move the window: only move events do, so the position from the last move stands.
    EXPECT_EQ(window->pos(), QPoint(590, 363));
    EXPECT_EQ(f.engine.floatingPanels.get().size(), 1u);

    // Released near the canvas's left edge: docked on the left.
    QPointer<FloatingPanelWindow> guard(window);
    // Measured again because the grip has travelled with the window since the first press.
    const QPoint again = grip->mapToGlobal(grip->rect().center());
    send(grip, QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
    // The canvas begins at x = 220, so this move is 40 inside its left edge and the release below
    // is 30 inside, both close enough to dock.
    send(grip, QEvent::MouseMove, QPoint(260, 300), Qt::NoButton, Qt::LeftButton);
    send(grip, QEvent::MouseButtonRelease, QPoint(250, 300), Qt::LeftButton, Qt::NoButton);
    flush();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(f.titles(L), (Titles {{"Layers"}}));
    EXPECT_TRUE(f.engine.floatingPanels.get().empty());
    EXPECT_FALSE(f.engine.draggingPanel.get());
}

TEST(FloatingPanelWindow, HiddenWithItsLayoutClosedByOthersAndHandedBack)
{
    FloatingFixture f;
    f.engine.floatPanel(f.panel("A"), {500, 400});
    f.engine.floatPanel(f.panel("B"), {600, 400});
    f.host->setShown(false);
    EXPECT_FALSE(f.window("A")->isVisible());
    EXPECT_FALSE(f.window("B")->isVisible());
    // Hidden windows still float and keep their places.
    f.engine.floatPanel(f.panel("C"), {700, 400});
    // The hidden state belongs to the host and not just to the windows open at the time, so a
    // window opened later starts hidden too.
    EXPECT_FALSE(f.window("C")->isVisible());
    f.host->setShown(true);
    EXPECT_TRUE(f.window("A")->isVisible());
    EXPECT_TRUE(f.window("C")->isVisible());
    EXPECT_EQ(f.window("A")->geometry(), QRect(390, 263, 220, 274));

    // Closed by the window manager: the panel leaves the layout, once.
    int changes = 0;
    ScopedConnection watch(
        f.engine.floatingPanels.changed, f.engine.floatingPanels.changed.connect([&] { ++changes; }));
    // QWidget::close delivers a close event, as a request from the window manager does, so this
    // path does not go through the header's button.
    f.window("A")->close();
    flush();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.window("A"), nullptr);
    EXPECT_EQ(f.engine.floatingPanels.get().size(), 2u);

    // Another host takes over (the document moved): the views go back to
    // the registry alive, the panels still float.
    QPointer<QWidget> view(f.window("B")->content());
    f.engine.setPanelHost(nullptr);
    // The engine has let go of the host, so the fixture's borrowed pointer is cleared with it.
    f.host = nullptr;
    flush();
    ASSERT_FALSE(view.isNull());
    // Qt deletes children with their parent, so the view can only outlive its window by being
    // detached from it first.
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_EQ(f.engine.floatingPanels.get().size(), 2u);
}

// ---------------------------------------------------------------- overlay

bool dropOn(QWidget* target, QPoint at)
{
    // The payload is the same for every panel: which one is dropped comes from the drag begun on
    // the engine. Enter, move and drop are sent in the order Qt uses, and the result reports only
    // whether the drop was accepted.
    QMimeData mime;
    mime.setData(QString::fromLatin1(panelDragMimeType), QByteArray("panel"));
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Places an 800 by 600 overlay at (100, 50) in its window, so that window and overlay coordinates
// differ and mixing them up would show. The context refers to the registry and must therefore be
// declared after it.
struct OverlayFixture {
    ManualScheduler scheduler;
    NotificationCenter notifications;
    DockingLayoutEngine engine {scheduler};
    std::unique_ptr<PanelContentRegistry> contents;
    DockingViewContext context;
    std::unique_ptr<QWidget> window;
    CanvasDropOverlay* overlay = nullptr;
    int refocused = 0;

    OverlayFixture()
        : contents((test::qtApp(), std::make_unique<PanelContentRegistry>(engine)))
        , context {engine, *contents, scheduler, notifications}
        , window(std::make_unique<QWidget>())
    {
        window->setGeometry(0, 0, 1000, 700);
        // The window owns the overlay as its child, so the fixture keeps a plain pointer and never
        // deletes it.
        overlay = new CanvasDropOverlay(0, window.get());
        overlay->setGeometry(100, 50, 800, 600);
        overlay->refocusCanvas = [this] { ++refocused; };
        overlay->setDockingLayout(&context);
        window->show();
        engine.mapFromScreen = [](Point p) { return std::optional<Point>(p); };
    }
    ~OverlayFixture()
    {
        // Detaches the overlay while the context it was given still exists; resetting the window
        // then deletes it.
        overlay->setDockingLayout(nullptr);
        window.reset();
        flush();
    }
    // Returns the registered panel if the title is known, since a new one would get another random
    // id and not equal the first. The factory yields an empty value because these tests never show
    // panel content.
    DockablePanel panel(const std::string& title)
    {
        if (const auto it = engine.registeredPanels().find(title); it != engine.registeredPanels().end())
            return it->second;
        DockablePanel p {Uuid::random(), title};
        engine.registerPanel(p, [] { return std::any(); });
        return p;
    }
};

TEST(CanvasDropOverlay, TakesInputOnlyDuringAPanelDragAndDocksByTheNearEdge)
{
    OverlayFixture f;
    EXPECT_TRUE(f.overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    f.engine.addGroup({Uuid::random(), {f.panel("A")}, 0, false}, R);
    f.engine.addGroup({Uuid::random(), {f.panel("B")}, 0, false}, R);

    f.engine.beginPanelDrag(f.panel("A"), f.engine.groups(R).front().id, R);
    EXPECT_FALSE(f.overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Its frame is a target for floating windows while the drag lasts.
    ASSERT_TRUE(f.engine.dragHitRegistry().canvasAreas().contains(0));
    // The frame is recorded in window coordinates, hence the origin of (100, 50), while drop
    // positions below are local to the overlay.
    EXPECT_EQ(f.engine.dragHitRegistry().canvasAreas().at(0), (Rect {{100, 50}, {800, 600}}));

    // 64 from the left edge: docked as the left sidebar's last group; the
    // canvas gets the keyboard back 0.1 s later.
    EXPECT_TRUE(dropOn(f.overlay, {64, 300}));
    ASSERT_EQ(f.engine.groups(L).size(), 1u);
    EXPECT_EQ(f.engine.groups(L).front().panels.front(), f.panel("A"));
    EXPECT_FALSE(f.engine.draggingPanel.get());
    EXPECT_TRUE(f.overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(f.overlay->isTargeted());
    // Two steps of 0.05 add up to the 0.1 delay; stopping halfway shows that the refocus does not
    // come early.
    f.scheduler.advance(0.05);
    EXPECT_EQ(f.refocused, 0);
    f.scheduler.advance(0.05);
    EXPECT_EQ(f.refocused, 1);

    // 65 from it: the panel floats.
    f.engine.beginPanelDrag(f.panel("B"), f.engine.groups(R).front().id, R);
    // With A docked on the left, B's group is now the first on the right. One unit more than the
    // 64 used above is enough to float the panel, which fixes the edge zone's limit from both
    // sides.
    EXPECT_TRUE(dropOn(f.overlay, {65, 300}));
    ASSERT_EQ(f.engine.floatingPanels.get().size(), 1u);
    EXPECT_EQ(f.engine.floatingPanels.get().front().panel, f.panel("B"));

    // Without a panel drag a drop is refused and changes nothing.
    EXPECT_FALSE(dropOn(f.overlay, {10, 300}));
    EXPECT_EQ(f.engine.floatingPanels.get().size(), 1u);
    EXPECT_EQ(f.engine.groups(L).size(), 1u);
}

TEST(CanvasDropOverlay, FollowsAFloatingWindowsDragWithOneBandOrTheOutline)
{
    OverlayFixture f;
    f.engine.floatPanel(f.panel("F"), {0, 0});
    // A floating window's drag sends no Qt drag events; the overlay learns of it through the
    // engine, which is told the pointer's place in window coordinates.
    f.engine.beginFloatingDrag(f.panel("F"));
    using Kind = CanvasDropIndicator::Kind;

    // Close to the bottom edge (window point 500, 645 is overlay 400, 595).
    f.engine.updateDropTarget({500, 645});
    EXPECT_TRUE(f.overlay->isTargeted());
    CanvasDropIndicator shown = f.overlay->indicator();
    EXPECT_EQ(shown.kind, Kind::band);
    // Band and line both end at the overlay's lower edge: 535 + 65 = 600 and 597 + 3 = 600.
    EXPECT_EQ(shown.band, (Rect {{0, 535}, {800, 65}}));
    EXPECT_EQ(shown.line, (Rect {{0, 597}, {800, 3}}));
    // In the middle: the float outline, 8 in from every edge.
    f.engine.updateDropTarget({500, 350});
    shown = f.overlay->indicator();
    EXPECT_EQ(shown.kind, Kind::outline);
    EXPECT_EQ(shown.outline, (Rect {{8, 8}, {784, 584}}));
    // Off the canvas: nothing.
    f.engine.updateDropTarget({50, 350});
    // The overlay starts at x = 100, so x = 50 is inside the window but left of the canvas.
    EXPECT_FALSE(f.overlay->isTargeted());
    EXPECT_EQ(f.overlay->indicator().kind, Kind::none);

    // Released over the canvas: the keyboard goes back to the canvas.
    f.engine.updateDropTarget({500, 350});
    // No group is passed; the update just before has put the drag over the middle of the canvas.
    f.engine.dropDraggedPanel(std::nullopt);
    EXPECT_FALSE(f.overlay->isTargeted());
    f.scheduler.advance(0.1);
    EXPECT_EQ(f.refocused, 1);
    // A layout the window no longer shows is not followed.
    f.overlay->setDockingLayout(nullptr);
    f.engine.beginFloatingDrag(f.panel("F"));
    f.engine.updateDropTarget({500, 350});
    // The same point made the overlay a target earlier in this test, so only the detached layout
    // explains the difference.
    EXPECT_FALSE(f.overlay->isTargeted());
    EXPECT_FALSE(f.engine.dragHitRegistry().canvasAreas().contains(0));
    // This drag was never dropped, so it is ended before the fixture is taken down.
    f.engine.endDrag();
}

} // namespace
} // namespace ferno
