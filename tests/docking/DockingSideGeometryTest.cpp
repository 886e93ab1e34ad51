#include "base/ManualScheduler.h"
#include "docking/DockingLayoutEngine.h"
#include "docking/DockingSideGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferno;

namespace {

TEST(DockingSideScrollGeometry, FractionsAndScrollerThreshold)
{
    struct Case {
        double content, viewport, y;
        ScrollGeometry expected;
    };
    const Case cases[] = {
        {500, 500, 0, {0, 1, false}}, // exactly fits
        {501, 500, 0, {0, 500.0 / 501, false}}, // 1 px taller: still no scroller
        {501.5, 500, 0, {0, 500 / 501.5, true}}, // 1.5 px taller: a scroller
        {0, 500, 0, {0, 1, false}}, // empty content
        {1000, 500, 500, {1, 0.5, true}}, // at the bottom
        {1000, 500, 250, {0.5, 0.5, true}},
        {1000, 500, 900, {1, 0.5, true}}, // overshoot stays within 0...1
        {1000, 500, -20, {0, 0.5, true}},
    };
    for (const Case& c : cases) {
        const ScrollGeometry got = scrollGeometry(c.content, c.viewport, c.y);
        EXPECT_EQ(got.needsScroller, c.expected.needsScroller) << c.content << " in " << c.viewport;
        EXPECT_DOUBLE_EQ(got.visibleFraction, c.expected.visibleFraction) << c.content << " in " << c.viewport;
        EXPECT_DOUBLE_EQ(got.scrollFraction, c.expected.scrollFraction) << c.content << " at " << c.y;
    }
}

struct FakeScroll {
    double content = 1000, viewport = 500, y = 0;
    int scrolls = 0;
    SidebarScrollCoordinator::Target target()
    {
        return {[this] { return content; }, [this] { return viewport; }, [this] { return y; },
            [this](double to) {
                y = to;
                ++scrolls;
            }};
    }
};

TEST(DockingSideScrollCoordinator, FlashHidesOneAndAHalfSecondsAfterTheLastScroll)
{
    ManualScheduler scheduler;
    SidebarScrollCoordinator coordinator(scheduler);
    coordinator.scrolled(1000, 500, 10);
    EXPECT_TRUE(coordinator.isScrolling.get());
    scheduler.advance(1.0);
    coordinator.scrolled(1000, 500, 20); // a second scroll restarts the wait
    scheduler.advance(1.0);
    EXPECT_TRUE(coordinator.isScrolling.get());
    scheduler.advance(0.19);
    EXPECT_TRUE(coordinator.isScrolling.get());
    scheduler.advance(0.02);
    EXPECT_FALSE(coordinator.isScrolling.get());
}

TEST(DockingSideScrollCoordinator, RefreshWritesOnlyVisibleChangesAndNeverFlashes)
{
    ManualScheduler scheduler;
    SidebarScrollCoordinator coordinator(scheduler);
    int notified = 0;
    coordinator.scrollFraction.changed.connect([&] { ++notified; });
    coordinator.refresh(1000, 500, 250);
    EXPECT_EQ(notified, 1);
    coordinator.refresh(1000, 500, 250.00001); // below the tolerance
    EXPECT_EQ(notified, 1);
    EXPECT_DOUBLE_EQ(coordinator.scrollFraction.get(), 0.5);
    // Content growing moves the fractions without a flash.
    coordinator.refresh(2000, 500, 250);
    EXPECT_FALSE(coordinator.isScrolling.get());
    EXPECT_DOUBLE_EQ(coordinator.visibleFraction.get(), 0.25);
    EXPECT_TRUE(coordinator.needsScroller.get());
}

TEST(DockingSideScrollCoordinator, ScrollToFraction)
{
    ManualScheduler scheduler;
    SidebarScrollCoordinator coordinator(scheduler);
    FakeScroll scroll;
    coordinator.setTarget(scroll.target());
    coordinator.scrollToFraction(0.5);
    EXPECT_DOUBLE_EQ(scroll.y, 250);
    EXPECT_DOUBLE_EQ(coordinator.scrollFraction.get(), 0.5);
    EXPECT_TRUE(coordinator.isScrolling.get());

    // Content that fits: nothing scrolls, nothing flashes.
    SidebarScrollCoordinator fits(scheduler);
    FakeScroll small;
    small.content = 400;
    fits.setTarget(small.target());
    fits.scrollToFraction(1);
    EXPECT_EQ(small.scrolls, 0);
    EXPECT_FALSE(fits.isScrolling.get());
    // Without a target it does nothing either.
    SidebarScrollCoordinator none(scheduler);
    none.scrollToFraction(1);
    EXPECT_FALSE(none.isScrolling.get());
}

TEST(DockingSideScrollThumb, GeometryAndDrag)
{
    // A tiny visible fraction still gives a 24 px thumb.
    EXPECT_DOUBLE_EQ(scrollThumb(400, 0.01, 0).height, 24);
    const ScrollThumb half = scrollThumb(400, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(half.height, 80);
    EXPECT_DOUBLE_EQ(half.freeTrack, 320);
    EXPECT_DOUBLE_EQ(half.offset, 160);
    // At fraction 1 the thumb's bottom touches the track's.
    const ScrollThumb bottom = scrollThumb(400, 0.5, 1);
    EXPECT_DOUBLE_EQ(bottom.offset + bottom.height, 400);

    EXPECT_DOUBLE_EQ(thumbDragFraction(-50, half), 0); // above the track
    EXPECT_DOUBLE_EQ(thumbDragFraction(1000, half), 1); // below it
    EXPECT_DOUBLE_EQ(thumbDragFraction(200, half), 0.5);
    // A track no taller than the thumb never divides by zero.
    EXPECT_DOUBLE_EQ(thumbDragFraction(10, scrollThumb(24, 1, 0)), 0);
}

TEST(DockingSideWidth, DragTowardsTheCanvasWidensAndStopsAtTheLimits)
{
    struct Case {
        DockingSide side;
        double start, dx, expected;
    };
    const Case cases[] = {
        {DockingSide::left, 220, 30, 250},
        {DockingSide::right, 220, -30, 250},
        {DockingSide::right, 220, 30, 190},
        {DockingSide::left, 220, 0.25, 220.25}, // not rounded
        {DockingSide::left, 300, 500, 440},
        {DockingSide::left, 300, -500, 160},
        {DockingSide::right, 300, -500, 440},
        {DockingSide::left, 600, 0, 440}, // a stored width out of range is clamped by the first change
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(draggedSidebarWidth(c.side, c.start, c.dx), c.expected) << c.start << " + " << c.dx;
}

TEST(DockingSideBar, SlotDropRule)
{
    using P = PanelDropProposal;
    struct Case {
        std::size_t count;
        std::optional<double> width;
        double x;
        BarDropTarget expected;
    };
    const Case cases[] = {
        {2, 440, 80, {0, P::above}},
        {2, 440, 100, {0, P::merge}},
        {2, 440, 110, {0, P::merge}},
        {2, 440, 139, {0, P::below}},
        {2, 440, 330, {1, P::merge}},
        {2, 440, 5000, {1, P::below}}, // past the right end: the last group
        {2, 440, -30, {0, P::above}}, // negative: the first group
        {2, std::nullopt, 330, {1, P::merge}}, // unregistered: 220 a group
        {1, 60, 17, {0, P::above}}, // 0.35 * 60 <= 24: half-width 12
        {1, 60, 18, {0, P::merge}},
        {1, 60, 42, {0, P::merge}},
        {1, 60, 43, {0, P::below}},
        {3, 0.5, 2, {2, P::merge}}, // slots never narrower than 1; the narrow band is 12
    };
    for (const Case& c : cases)
        EXPECT_EQ(barDropTarget(c.count, c.width, c.x), c.expected) << c.count << " groups, x " << c.x;
    EXPECT_EQ(barDropTarget(0, 440, 10).proposal, P::none);
}

TEST(DockingSideBar, PlaceholderOnlyForSeveralGroupsDuringALiveResize)
{
    EXPECT_FALSE(barShowsPlaceholder(true, 1));
    EXPECT_TRUE(barShowsPlaceholder(true, 2));
    EXPECT_FALSE(barShowsPlaceholder(false, 3));
    EXPECT_DOUBLE_EQ(barPlaceholderHeight(0), 32); // before any measurement
    EXPECT_DOUBLE_EQ(barPlaceholderHeight(200), 195);
}

DockablePanel panel(std::string title, double minHeight, std::optional<double> preferred, std::optional<double> max,
    bool resizable = true)
{
    DockablePanel p;
    p.id = Uuid::random();
    p.title = std::move(title);
    p.minHeight = minHeight;
    p.preferredHeight = preferred;
    p.maxHeight = max;
    p.isResizable = resizable;
    return p;
}

struct BarFixture {
    ManualScheduler scheduler;
    DockingLayoutEngine engine {scheduler};
    std::vector<DockablePanel> panels;
    Uuid firstGroup = Uuid::random();

    explicit BarFixture(DockingSide side)
    {
        panels = {panel("Timeline", 100, 200, std::nullopt), panel("Preview", 50, 150, 170),
            panel("Fixed", 40, 60, std::nullopt, false), panel("Odd", 300, std::nullopt, 250)};
        for (const auto& p : panels) engine.registerPanel(p, {});
        engine.addGroup({firstGroup, {panels[0], panels[2]}}, side);
        engine.addGroup({Uuid::random(), {panels[1], panels[3]}}, side);
    }
    std::optional<double> height(std::size_t i) const
    {
        const auto& heights = engine.panelHeights.get();
        const auto it = heights.find(panels[i].id);
        return it == heights.end() ? std::nullopt : std::optional<double>(it->second);
    }
};

TEST(DockingSideBar, StripResizesEveryResizablePanelWithinItsLimits)
{
    BarFixture top(DockingSide::top);
    BarStripDrag drag(top.engine, DockingSide::top);
    // A drag starting at y = 0 is a drag: the start is kept, not re-taken.
    drag.update(0, 10);
    drag.update(0, 30);
    EXPECT_TRUE(drag.isDragging());
    EXPECT_EQ(top.height(0), 230); // preferred 200 + 30
    EXPECT_EQ(top.height(1), 170); // 150 + 30, stopped at its max
    EXPECT_EQ(top.height(2), std::nullopt); // not resizable
    EXPECT_EQ(top.height(3), 300); // min above max: ends at min
    drag.end();
    EXPECT_FALSE(drag.isDragging());
    EXPECT_TRUE(drag.startHeights().empty());

    // The next drag starts from the stored heights; without a max, 800 holds.
    drag.update(5, 5 + 2000);
    EXPECT_EQ(top.height(0), 800);
    drag.end();

    // The bottom bar grows when dragged up; half points round away from zero.
    BarFixture bottom(DockingSide::bottom);
    BarStripDrag up(bottom.engine, DockingSide::bottom);
    up.update(400, 400 - 10.5);
    EXPECT_EQ(bottom.height(0), 211);
    EXPECT_EQ(bottom.height(1), 161);
}

TEST(DockingSideBar, StripSkipsAPanelThatIsGone)
{
    BarFixture top(DockingSide::top);
    BarStripDrag drag(top.engine, DockingSide::top);
    drag.update(100, 110);
    top.engine.updateGroup(top.firstGroup, [](DockablePanelGroup& group) { group.panels.erase(group.panels.begin()); });
    drag.update(100, 130);
    EXPECT_EQ(top.height(0), 210); // left at its last height
    EXPECT_EQ(top.height(1), 170);
}

TEST(DockingSideBar, DropsOnTheBar)
{
    BarFixture top(DockingSide::top);
    DockingLayoutEngine& engine = top.engine;
    const Uuid second = engine.groups(DockingSide::top)[1].id;
    // Without a dragged panel the bar refuses, and still ends the drag.
    EXPECT_FALSE(barDropUpdated(engine, DockingSide::top, 330));
    EXPECT_FALSE(barDropPerformed(engine, DockingSide::top, 330));

    // A registered 440 frame: x 330 merges into the second group.
    engine.dragHitRegistry().setHorizontalBar(DockingSide::top, Rect {{0, 0}, {440, 120}});
    engine.beginPanelDrag(top.panels[0], top.firstGroup, DockingSide::top);
    EXPECT_TRUE(barDropUpdated(engine, DockingSide::top, 330));
    EXPECT_EQ(engine.dropTargetGroupId.get(), second);
    EXPECT_EQ(engine.dropProposal.get(), PanelDropProposal::merge);
    barDropExited(engine);
    EXPECT_EQ(engine.dropTargetGroupId.get(), std::nullopt);
    EXPECT_EQ(engine.dropProposal.get(), PanelDropProposal::none);
    EXPECT_TRUE(barDropPerformed(engine, DockingSide::top, 330));
    EXPECT_TRUE(engine.groups(DockingSide::top)[1].containsPanel(top.panels[0].id));
    EXPECT_EQ(engine.draggingPanel.get(), std::nullopt);

    // An empty bar takes the panel as its first group.
    engine.beginPanelDrag(top.panels[1], second, DockingSide::top);
    EXPECT_TRUE(barDropPerformed(engine, DockingSide::bottom, 9999));
    ASSERT_EQ(engine.groups(DockingSide::bottom).size(), 1u);
    EXPECT_EQ(engine.groups(DockingSide::bottom)[0].panels.size(), 1u);
    EXPECT_TRUE(engine.groups(DockingSide::bottom)[0].containsPanel(top.panels[1].id));
}

} // namespace
