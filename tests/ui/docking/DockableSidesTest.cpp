// The sidebars and bars over a real engine with label panels.

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "docking/DockingLayoutEngine.h"
#include "docking/LiveResizeState.h"
#include "support/QtTestApp.h"
#include "ui/docking/DockableBar.h"
#include "ui/docking/DockableSidebar.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/window/PanelContentRegistry.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ferno {
namespace {

struct SidesFixture {
    ManualScheduler scheduler;
    NotificationCenter notifications;
    DockingLayoutEngine engine {scheduler};
    std::unique_ptr<PanelContentRegistry> contents;
    DockingViewContext context;
    std::vector<DockablePanel> panels;

    SidesFixture()
        : contents((test::qtApp(), std::make_unique<PanelContentRegistry>(engine)))
        , context {engine, *contents, scheduler, notifications}
    {
    }
    ~SidesFixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // One single-panel group per title; each panel asks for `height`, and
    // takes no less than `least` (by default the same).
    void add(DockingSide side, int count, double height = 150, std::optional<double> least = std::nullopt)
    {
        for (int i = 0; i < count; ++i) {
            DockablePanel panel {Uuid::random(), "Panel " + std::to_string(panels.size())};
            panel.minHeight = least.value_or(height);
            panel.preferredHeight = height;
            engine.registerPanel(panel, [title = panel.title] {
                return std::any(static_cast<QWidget*>(new QLabel(QString::fromStdString(title))));
            });
            panels.push_back(panel);
            engine.addGroup({Uuid::random(), {panel}, 0, false}, side);
        }
    }
};

void mouse(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPointF local = widget->mapFromGlobal(global);
    QMouseEvent event(
        type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at `from`, moves through `moves`, releases at the last; the points
// are taken in the widget's coordinates at the press, so the pointer keeps
// its screen path when the widget moves under it.
void drag(QWidget* widget, QPointF from, const std::vector<QPointF>& moves)
{
    const QPointF origin = widget->mapToGlobal(QPointF(0, 0));
    mouse(widget, QEvent::MouseButtonPress, origin + from);
    for (QPointF to : moves) mouse(widget, QEvent::MouseMove, origin + to);
    mouse(widget, QEvent::MouseButtonRelease, origin + (moves.empty() ? from : moves.back()), Qt::NoButton);
}

TEST(DockableSidebar, ThumbShowsWhenTheGroupsOutgrowTheColumnAndFlashesOnScroll)
{
    SidesFixture f;
    f.add(DockingSide::left, 6);
    DockableSidebar sidebar(f.context, DockingSide::left);
    sidebar.resize(sidebar.width(), 300);
    sidebar.show();
    QApplication::processEvents();

    SidebarScrollCoordinator& scroll = sidebar.scroll();
    ASSERT_TRUE(scroll.needsScroller.get());
    EXPECT_LT(scroll.visibleFraction.get(), 1);
    EXPECT_TRUE(sidebar.indicator()->isVisibleTo(&sidebar));
    // The column, the edge line and the 9-px thumb column.
    EXPECT_EQ(sidebar.width(), 220 + 1 + DockableSidebar::indicatorColumnWidth);
    // Growing the content alone does not flash the thumb.
    EXPECT_FALSE(scroll.isScrolling.get());

    QScrollBar* bar = sidebar.column()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_DOUBLE_EQ(scroll.scrollFraction.get(), 1);
    EXPECT_TRUE(scroll.isScrolling.get());
    EXPECT_DOUBLE_EQ(sidebar.indicator()->thumbOpacity(), 0.4);
    // At the bottom the thumb's end meets the track's (2 px inset).
    EXPECT_NEAR(sidebar.indicator()->thumbRect().bottom(), sidebar.indicator()->height() - 2, 0.001);
    f.scheduler.advance(1.1);
    EXPECT_TRUE(scroll.isScrolling.get());
    f.scheduler.advance(0.2);
    EXPECT_FALSE(scroll.isScrolling.get());
    EXPECT_DOUBLE_EQ(sidebar.indicator()->thumbOpacity(), 0.2);

    // Dragging the thumb above the track scrolls to the top.
    const QRectF thumb = sidebar.indicator()->thumbRect();
    drag(sidebar.indicator(), thumb.center(), {thumb.center() + QPointF(0, -5), QPointF(4, -200)});
    EXPECT_EQ(bar->value(), 0);
    EXPECT_DOUBLE_EQ(scroll.scrollFraction.get(), 0);
    EXPECT_FALSE(sidebar.indicator()->isDragging());
    // A click on the track beside the thumb does nothing.
    const QRectF top = sidebar.indicator()->thumbRect();
    drag(sidebar.indicator(), QPointF(4, top.bottom() + 40), {QPointF(4, top.bottom() + 120)});
    EXPECT_EQ(bar->value(), 0);
}

// A panel docked into a sidebar that is already full, and one revealed by
// title, are scrolled into sight; building the sidebar scrolls nothing.
TEST(DockableSidebar, ADockedOrRevealedPanelIsScrolledIntoSight)
{
    SidesFixture f;
    f.add(DockingSide::left, 6);
    f.add(DockingSide::right, 1);
    DockableSidebar sidebar(f.context, DockingSide::left);
    sidebar.resize(sidebar.width(), 300);
    sidebar.show();
    QApplication::processEvents();
    f.scheduler.advance(0);
    QScrollArea* area = sidebar.column()->scrollArea();
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);

    const auto settle = [&] {
        QApplication::processEvents();
        f.scheduler.advance(0);
        QApplication::processEvents();
    };
    const auto inSight = [&](const DockablePanel& panel) {
        for (DockedGroupView* view : sidebar.column()->groupViews()) {
            if (!view->group().containsPanel(panel.id)) continue;
            const QRect shown(view->mapTo(area->viewport(), QPoint(0, 0)), view->size());
            return area->viewport()->rect().contains(shown);
        }
        return false;
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        const DockablePanel* panel;
    };
    const Case cases[] = {
        {"docked at the end", [&] { f.engine.dockPanelAsNewGroup(f.panels[6], std::nullopt, DockingSide::left); },
            &f.panels[6]},
        {"moved into the last group",
            [&] {
                area->verticalScrollBar()->setValue(0);
                f.engine.movePanel(f.panels[0], f.engine.groups(DockingSide::left).back().id, PanelDropProposal::merge,
                    DockingSide::left);
            },
            &f.panels[0]},
        {"revealed by title",
            [&] {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                f.engine.revealPanel(f.panels[1].title);
            },
            &f.panels[1]},
        {"the whole side docked anew, as a preset does",
            [&] {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                std::vector<DockablePanel> shown;
                for (const DockablePanelGroup& group : f.engine.groups(DockingSide::left))
                    shown.insert(shown.end(), group.panels.begin(), group.panels.end());
                for (const DockablePanel& panel : shown) f.engine.removeFloatingPanel(panel.id);
                for (const DockablePanel& panel : shown)
                    f.engine.addGroup({Uuid::random(), {panel}, 0, false}, DockingSide::left);
            },
            &f.panels[1]}, // the side's first group

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        c.act();
        settle();
        EXPECT_TRUE(inSight(*c.panel));
    }
}

// A panel docked at the end of a full sidebar comes into sight by the groups
// above giving up height, not by scrolling the first ones away.
TEST(DockableSidebar, APanelDockedIntoAFullSidebarKeepsTheTopGroupsInSight)
{
    SidesFixture f;
    f.add(DockingSide::right, 4, 200, 120);
    f.add(DockingSide::left, 2, 200, 120);
    DockableSidebar sidebar(f.context, DockingSide::right);
    sidebar.show();
    const auto settle = [&] {
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            f.scheduler.advance(0);
        }
    };
    sidebar.resize(sidebar.width(), 2000);
    settle();
    const int whole = sidebar.column()->groupViews().front()->height();
    // Four groups fit; a fifth outgrows the column by less than all can give.
    sidebar.resize(sidebar.width(), 5 * whole - 250);
    settle();
    QScrollArea* area = sidebar.column()->scrollArea();
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);

    f.engine.dockPanelAsNewGroup(f.panels[4], std::nullopt, DockingSide::right);
    settle();
    const auto views = sidebar.column()->groupViews();
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    for (DockedGroupView* view : views) {
        const QRect shown(view->mapTo(area->viewport(), QPoint(0, 0)), view->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown)) << view->group().panels.front().title;
    }
    // The top group keeps its panel's height; the lowest gave up the most.
    EXPECT_EQ(views.front()->shownContent()->height(), 200);
    EXPECT_EQ(views.back()->shownContent()->height(), 120);

    // Past what all can give, every group is at its least; a panel docked
    // whose header is then in sight scrolls nothing away.
    const int least = views.back()->height();
    sidebar.resize(sidebar.width(), 5 * least + 40);
    settle();
    f.engine.dockPanelAsNewGroup(f.panels[5], std::nullopt, DockingSide::right);
    settle();
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    for (DockedGroupView* view : sidebar.column()->groupViews())
        EXPECT_EQ(view->shownContent()->height(), 120) << view->group().panels.front().title;
}

TEST(DockableSidebar, ContentThatFitsTakesNoThumbColumn)
{
    SidesFixture f;
    f.add(DockingSide::right, 1, 60);
    DockableSidebar sidebar(f.context, DockingSide::right);
    sidebar.resize(sidebar.width(), 600);
    sidebar.show();
    QApplication::processEvents();
    EXPECT_FALSE(sidebar.scroll().needsScroller.get());
    EXPECT_FALSE(sidebar.indicator()->isVisibleTo(&sidebar));
    EXPECT_EQ(sidebar.width(), 221);
    // The strip sits on the canvas-facing edge.
    EXPECT_EQ(sidebar.resizeHandle()->geometry().left(), 0);
}

// The group a short sidebar's bottom edge cuts gives up height, down to its
// panel's least, when that shows it whole (its footer stays in sight); the
// others keep theirs, and the heights the user chose stay as they were.
TEST(DockableSidebar, TheGroupTheBottomEdgeCutsShrinksWhenThatShowsItWhole)
{
    SidesFixture f;
    f.add(DockingSide::right, 2, 200, 120);
    const auto heightsBefore = f.engine.panelHeights.get();
    DockableSidebar sidebar(f.context, DockingSide::right);
    sidebar.show();
    QScrollArea* area = sidebar.column()->scrollArea();
    const auto views = sidebar.column()->groupViews();
    ASSERT_EQ(views.size(), 2u);
    const auto bottomOf = [&](QWidget* w) { return w->mapTo(area->viewport(), QPoint(0, w->height())).y(); };
    const auto content = [&](DockedGroupView* view) { return view->shownContent()->height(); };
    // A new height reaches the groups through a few rounds of layout.
    const auto resize = [&](int height) {
        sidebar.resize(sidebar.width(), height);
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    };
    struct Case {
        int height;
        int first, second; // the contents' heights
        bool secondWhole;
    };
    resize(600);
    const int whole = views[0]->height(); // a group at its panel's height
    const Case cases[] = {
        {600, 200, 200, true},
        {2 * whole - 54, 200, 200 - 54, true}, // the second group is cut by 54
        {2 * whole - 80, 200, 120, true}, // by just what it can give
        {2 * whole - 81, 200, 200, false}, // by more: it keeps its height
        {whole - 30, 170, 200, false}, // the first group is cut
        {600, 200, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        resize(c.height);
        EXPECT_EQ(content(views[0]), c.first);
        EXPECT_EQ(content(views[1]), c.second);
        EXPECT_EQ(bottomOf(views[1]) <= area->viewport()->height(), c.secondWhole);
    }
    EXPECT_EQ(f.engine.panelHeights.get(), heightsBefore);
}

TEST(DockableSidebar, WidthDragTowardsTheCanvasWidensAndStopsAtTheLimits)
{
    struct Case {
        DockingSide side;
        std::vector<double> dxs; // successive pointer offsets from the press
        double expected;
    };
    const Case cases[] = {
        {DockingSide::left, {10, 40}, 260}, {DockingSide::left, {100, 400}, 440}, {DockingSide::left, {-30, -300}, 160},
        {DockingSide::right, {-40}, 260}, {DockingSide::right, {-400}, 440}, {DockingSide::right, {90}, 160},
        {DockingSide::left, {0}, 220}, // a press without movement is no drag
    };
    for (const Case& c : cases) {
        SidesFixture f;
        f.add(c.side, 1, 60);
        DockableSidebar sidebar(f.context, c.side);
        sidebar.resize(sidebar.width(), 400);
        sidebar.show();
        QApplication::processEvents();
        SidebarResizeHandle* handle = sidebar.resizeHandle();
        const QPointF start(3, 100);
        std::vector<QPointF> moves;
        for (double dx : c.dxs) moves.push_back(start + QPointF(dx, 0));
        drag(handle, start, moves);
        auto& width = c.side == DockingSide::left ? f.engine.leftSidebarWidth : f.engine.rightSidebarWidth;
        EXPECT_DOUBLE_EQ(width.get(), c.expected) << "last dx " << c.dxs.back();
        EXPECT_EQ(sidebar.column()->width(), int(c.expected));
        EXPECT_FALSE(handle->isDragging());
    }
}

TEST(DockableBar, PlaceholderDuringALiveResizeOfSeveralGroups)
{
    SidesFixture f;
    f.add(DockingSide::bottom, 1);
    LiveResizeState live(f.scheduler);
    DockableBar bar(f.context, DockingSide::bottom, &live);
    bar.resize(600, 200);
    bar.show();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(bar.lastBarHeight(), 200);

    live.noteResize();
    live.noteResize();
    ASSERT_TRUE(live.isLiveResizing());
    // One group stays itself.
    EXPECT_FALSE(bar.placeholder()->isVisibleTo(&bar));
    f.add(DockingSide::bottom, 1);
    EXPECT_TRUE(bar.placeholder()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.column()->isVisibleTo(&bar));
    EXPECT_EQ(bar.placeholder()->height(), 195);
    f.scheduler.advance(0.2);
    EXPECT_FALSE(live.isLiveResizing());
    EXPECT_FALSE(bar.placeholder()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.column()->isVisibleTo(&bar));
}

TEST(DockableBar, StripOnTheCanvasEdgeResizesThePanelsAndADragFromYZeroWorks)
{
    for (DockingSide side : {DockingSide::top, DockingSide::bottom}) {
        SidesFixture f;
        f.add(side, 2, 100);
        DockableBar bar(f.context, side);
        bar.resize(600, 200);
        bar.show();
        QApplication::processEvents();
        BarResizeStrip* strip = bar.strip();
        // Top bar: the strip below the groups; bottom bar: above them.
        if (side == DockingSide::top)
            EXPECT_GT(strip->y(), bar.column()->y());
        else
            EXPECT_EQ(strip->y(), 0);
        // Away from the canvas: down on the top bar, up on the bottom one.
        const double away = side == DockingSide::top ? 30 : -30;
        const int before = bar.column()->groupViews().front()->height();
        drag(strip, QPointF(50, 0), {QPointF(50, away / 2), QPointF(50, away)});
        for (const auto& panel : f.panels) EXPECT_DOUBLE_EQ(f.engine.panelHeights.get().at(panel.id), 130);
        EXPECT_FALSE(strip->isDragging());
        // The groups take the heights: the bar grows with the drag.
        QApplication::processEvents();
        for (const DockedGroupView* view : bar.column()->groupViews()) EXPECT_EQ(view->height(), before + 30);
    }
}

TEST(DockableBar, ABarRemovedWhileItsLastPanelIsDraggedOutLetsTheDragFinish)
{
    SidesFixture f;
    f.add(DockingSide::bottom, 1);
    f.add(DockingSide::right, 1);
    auto* bar = new DockableBar(f.context, DockingSide::bottom);
    bar->show();
    QApplication::processEvents();
    DockedGroupView* source = bar->column()->groupViews().front();
    const DockablePanel dragged = f.panels[0];
    const Uuid target = f.engine.groups(DockingSide::right).front().id;
    DockedGroupView::dragRunner() = [&](QDrag&) {
        // Dropped on the right sidebar: the bottom side empties and its
        // owner takes the bar away while the drag is still on the stack.
        f.engine.movePanel(dragged, target, PanelDropProposal::merge, DockingSide::right);
        delete bar;
        return Qt::MoveAction;
    };
    QPointer<DockedGroupView> alive(source);
    source->startPanelDrag(dragged);
    DockedGroupView::dragRunner() = nullptr;
    // The view that ran the drag (and the tab whose event started it) lives
    // until the drag has returned, then goes on the next turn of the loop.
    EXPECT_TRUE(alive);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(f.engine.draggingPanel.get(), std::nullopt);
    EXPECT_TRUE(f.engine.groups(DockingSide::bottom).empty());
}

} // namespace
} // namespace ferno
