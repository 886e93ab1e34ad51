#include "kit/PopoverPlacement.h"

#include <gtest/gtest.h>

using namespace ferno;

TEST(PopoverPlacement, SidePopoversAttachToTheScrollingPanel)
{
    // Nearest first: a horizontal strip inside a vertically scrolling panel
    // takes the strip; otherwise the outermost.
    EXPECT_EQ(attachmentScrollView({}), std::nullopt);
    EXPECT_EQ(attachmentScrollView({true}), 0u);
    EXPECT_EQ(attachmentScrollView({false, true}), 0u);
    EXPECT_EQ(attachmentScrollView({true, true, true}), 2u);
    EXPECT_EQ(attachmentScrollView({true, false, true}), 1u);
    EXPECT_EQ(attachmentScrollView({true, false}), 1u);

    const PaneRect control {10, 40, 30, 20};
    const PaneRect panel {-10, -40, 240, 600}; // the panel's frame in the control's coordinates
    using S = PopoverAttachmentStrategy;
    const struct {
        PopoverEdge edge;
        S strategy;
        std::optional<PaneRect> scroll;
        PaneRect target;
    } cases[] = {
        {PopoverEdge::trailing, S::nearestScrollView, panel, {228, 49, 2, 2}}, // the panel's right side, level with it
        {PopoverEdge::leading, S::nearestScrollView, panel, {-10, 49, 2, 2}},
        {PopoverEdge::trailing, S::window, panel, {38, 49, 2, 2}}, // the control's own right edge
        {PopoverEdge::trailing, S::nearestScrollView, std::nullopt, {38, 49, 2, 2}},
        {PopoverEdge::top, S::nearestScrollView, panel, {24, 40, 2, 2}}, // top and bottom ignore the panel
        {PopoverEdge::bottom, S::window, std::nullopt, {24, 58, 2, 2}},
        {PopoverEdge::leading, S::window, std::nullopt, {10, 49, 2, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popoverTarget(c.edge, c.strategy, control, c.scroll), c.target) << int(c.edge);
}

TEST(PopoverPlacement, OpensOnItsSideAndFlipsOnlyWhenTheOtherSideFits)
{
    const PaneRect screen {0, 0, 1000, 800};
    const PaneRect target {500, 400, 2, 2};
    EXPECT_EQ(placePopover(PopoverEdge::trailing, target, 200, 100, screen), (PaneRect {506, 351, 200, 100}));
    EXPECT_EQ(placePopover(PopoverEdge::leading, target, 200, 100, screen), (PaneRect {296, 351, 200, 100}));
    EXPECT_EQ(placePopover(PopoverEdge::top, target, 200, 100, screen), (PaneRect {401, 296, 200, 100}));
    EXPECT_EQ(placePopover(PopoverEdge::bottom, target, 200, 100, screen), (PaneRect {401, 406, 200, 100}));
    // No room on the right: flips left. Near the top: flips below, and is
    // kept inside the screen along the other axis.
    EXPECT_EQ(placePopover(PopoverEdge::trailing, {900, 10, 2, 2}, 200, 100, screen), (PaneRect {696, 0, 200, 100}));
    EXPECT_EQ(placePopover(PopoverEdge::top, {990, 50, 2, 2}, 200, 100, screen), (PaneRect {800, 56, 200, 100}));
    // No room either side: stays on its side, pushed inside.
    EXPECT_EQ(placePopover(PopoverEdge::trailing, {500, 400, 2, 2}, 900, 100, screen).x, 100);
}
