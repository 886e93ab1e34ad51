#include "docking/SidebarWidthFitting.h"
#include "docking/LiveResizeState.h"

#include "base/ManualScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ferno;

TEST(SidebarWidthFittingTest, SqueezesTheSidebarsToKeepTheCanvasUsable)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        bool tools;
        double W, L, R;
        double left, right;
    };
    const Case cases[] = {
        {true, 1400, 220, 220, 220, 220}, // fits as set
        {true, 800, 220, 220, 184.5, 184.5}, // shares of 369
        {true, 700, 300, 100, 201.75, 80}, // 67.25 raised to the 80 minimum
        {false, 800, 220, 220, 219, 219}, // no tool strip: 438 to share
        {true, 700, 300, 0, 270, 80}, // one sidebar: one divider; the empty side's 80 is not drawn
        {true, 500, 220, 220, 124.5, 124.5}, // squeezed: shares of 249
        {true, 420, 220, 220, 84.5, 84.5}, // squeezed: 169 to share
        {true, 330, 300, 100, 59.25, 39.5}, // squeezed: min 39.5 each, the share 19.75 raised
        {true, 240, 220, 220, 0, 0}, // not even the squeezed canvas fits
        {true, 0, 220, 100, 220, 100}, // no width yet: as set
        {true, -5, 220, 100, 220, 100},
        {true, nan, 220, 100, 220, 100},
        {true, inf, 220, 100, 220, 100},
        {true, 1400, 0, 0, 0, 0},
        {true, 300, 0, 0, 0, 0},
        {true, 800, -50, 220, 0, 220}, // a negative or broken width counts as none
        {true, 800, nan, 220, 0, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "W=" << c.W << " L=" << c.L << " R=" << c.R << " tools=" << c.tools);
        const SidebarWidths fitted = fitSidebarWidths(c.tools, c.W, c.L, c.R);
        EXPECT_DOUBLE_EQ(fitted.left, c.left);
        EXPECT_DOUBLE_EQ(fitted.right, c.right);
    }
}

TEST(LiveResizeStateTest, ResizesCloseTogetherAreLiveUntilTheyStop)
{
    ManualScheduler scheduler;
    LiveResizeState live(scheduler);
    int told = 0;
    live.changed().connect([&] { ++told; });

    live.noteResize();
    EXPECT_FALSE(live.isLiveResizing()) << "one resize is no drag";
    scheduler.advance(0.2);
    live.noteResize();
    EXPECT_FALSE(live.isLiveResizing()) << "200 ms apart";
    scheduler.advance(0.149);
    live.noteResize();
    EXPECT_TRUE(live.isLiveResizing());
    for (int i = 0; i < 5; ++i) {
        scheduler.advance(0.1);
        live.noteResize();
        EXPECT_TRUE(live.isLiveResizing());
    }
    scheduler.advance(0.149);
    EXPECT_TRUE(live.isLiveResizing());
    scheduler.advance(0.002);
    EXPECT_FALSE(live.isLiveResizing()) << "150 ms after the last resize";
    EXPECT_EQ(told, 2);
}

TEST(SidebarWidthFitterTest, WidthsStayFrozenDuringALiveResize)
{
    ManualScheduler scheduler;
    LiveResizeState live(scheduler);
    SidebarWidthFitter fitter(scheduler, live);
    SidebarWidthFitter::Input input {800, true, true, true, 220, 220};

    EXPECT_EQ(fitter.fittedSidebarWidths(input), (SidebarWidths {184.5, 184.5}));
    EXPECT_FALSE(fitter.frozenWidths()) << "kept on the next turn, not during the layout";
    scheduler.runPending();
    EXPECT_EQ(fitter.frozenWidths(), (SidebarWidths {184.5, 184.5}));

    // The user drags the window's edge: the width and the engine's sidebar
    // widths change, the drawn widths do not.
    live.noteResize();
    scheduler.advance(0.05);
    live.noteResize();
    ASSERT_TRUE(live.isLiveResizing());
    input.rowWidth = 1400;
    input.leftSidebarWidth = 300;
    EXPECT_EQ(fitter.fittedSidebarWidths(input), (SidebarWidths {184.5, 184.5}));

    // Once it ends the next layout computes and keeps anew.
    scheduler.advance(0.2);
    ASSERT_FALSE(live.isLiveResizing());
    EXPECT_EQ(fitter.fittedSidebarWidths(input), (SidebarWidths {300, 220}));
    scheduler.runPending();
    EXPECT_EQ(fitter.frozenWidths(), (SidebarWidths {300, 220}));
}

TEST(SidebarWidthFitterTest, AStoreThatRunsDuringALiveResizeKeepsNothing)
{
    ManualScheduler scheduler;
    LiveResizeState live(scheduler);
    SidebarWidthFitter fitter(scheduler, live);

    // No pair kept yet: a live resize computes on every layout.
    live.noteResize();
    live.noteResize();
    ASSERT_TRUE(live.isLiveResizing());
    EXPECT_EQ(fitter.fittedSidebarWidths({800, true, true, true, 220, 220}), (SidebarWidths {184.5, 184.5}));
    EXPECT_EQ(fitter.fittedSidebarWidths({1400, true, true, true, 220, 220}), (SidebarWidths {220, 220}));
    scheduler.runPending();
    EXPECT_FALSE(fitter.frozenWidths());

    // A side without groups takes no width, whatever the engine holds.
    scheduler.advance(1);
    EXPECT_EQ(fitter.fittedSidebarWidths({700, true, false, true, 300, 100}), (SidebarWidths {0, 100}));
    scheduler.runPending();
    EXPECT_EQ(fitter.frozenWidths(), (SidebarWidths {0, 100}));
}

TEST(SidebarWidthFitterTest, APendingStoreDiesWithTheFitter)
{
    ManualScheduler scheduler;
    LiveResizeState live(scheduler);
    {
        SidebarWidthFitter fitter(scheduler, live);
        fitter.fittedSidebarWidths({800, true, true, true, 220, 220});
        fitter.fittedSidebarWidths({900, true, true, true, 220, 220});
        EXPECT_EQ(scheduler.pendingCount(), 1u) << "only the latest layout's store waits";
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.runPending();
}
