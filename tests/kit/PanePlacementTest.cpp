#include "kit/PanePlacement.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {
const PaneRect screen {0, 0, 1000, 800};
}

TEST(PanePlacement, DropdownOpensBelowWithRoomElseAbove)
{
    const double h = 100;
    // The anchor's bottom edge leaves exactly h + 10 below it.
    const PaneRect exact {400, 800 - (h + 10) - 20, 80, 20};
    const auto below = placeDropdown(exact, 60, h, screen);
    EXPECT_EQ(below.frame, (PaneRect {400, exact.bottom(), 80, h}));
    EXPECT_FALSE(below.scrolls);
    const PaneRect oneLess {400, exact.y + 1, 80, 20};
    const auto above = placeDropdown(oneLess, 60, h, screen);
    EXPECT_EQ(above.frame.y, oneLess.y - h);
}

TEST(PanePlacement, DropdownWidthAndHorizontalEdges)
{
    const struct {
        PaneRect anchor;
        double width;
        double x, w;
    } cases[] = {
        {{400, 100, 80, 20}, 30, 400, 80},    // narrow content takes the anchor's width
        {{400, 100, 80, 20}, 200, 340, 200},  // wider content stays centred
        {{950, 100, 40, 20}, 200, 800, 200},  // right-aligned on the screen's edge
        {{0, 100, 40, 20}, 200, 0, 200},      // left edge
        {{400, 100, 80, 20}, 1200, 0, 1200},  // wider than the screen: the left edge wins
    };
    for (const auto& c : cases) {
        const auto placed = placeDropdown(c.anchor, c.width, 50, screen);
        EXPECT_EQ(placed.frame.x, c.x);
        EXPECT_EQ(placed.frame.width, c.w);
    }
}

TEST(PanePlacement, TallContentIsClampedToTheScreenAndScrolls)
{
    const auto placed = placeDropdown({400, 300, 80, 20}, 100, 2000, screen);
    EXPECT_TRUE(placed.scrolls);
    EXPECT_EQ(placed.frame.y, 0);
    EXPECT_EQ(placed.frame.height, 800);
    // Above the anchor but reaching past the top: pulled down onto the screen.
    const auto above = placeDropdown({400, 700, 80, 20}, 100, 750, screen);
    EXPECT_FALSE(above.scrolls);
    EXPECT_EQ(above.frame.y, 0);
}

TEST(PanePlacement, PointerMenusHangDownOrStandUp)
{
    EXPECT_EQ(placeAtPointer(100, 100, 180, 200, screen).frame, (PaneRect {100, 100, 180, 200}));
    EXPECT_EQ(placeAtPointer(100, 700, 180, 200, screen).frame, (PaneRect {100, 500, 180, 200}));
    EXPECT_EQ(placeAtPointer(950, 100, 180, 200, screen).frame.x, 820);
}

TEST(PanePlacement, AnchoredPopupsSitBesideTheAnchorAndStepAside)
{
    const PaneRect anchor {400, 300, 40, 20};
    const PaneRect first = placeAnchoredPopup(anchor, 200, 100, screen, {});
    EXPECT_EQ(first, (PaneRect {320, 326, 200, 100})); // below with 6 points, centred
    const PaneRect second = placeAnchoredPopup(anchor, 200, 100, screen, {first});
    EXPECT_EQ(second.x, first.x - 200 - 6);
    EXPECT_EQ(second.y, first.y);
    // No room on the left: to its right.
    const PaneRect leftAnchor {100, 300, 40, 20};
    const PaneRect nearLeft = placeAnchoredPopup(leftAnchor, 200, 100, screen, {});
    EXPECT_EQ(placeAnchoredPopup(leftAnchor, 200, 100, screen, {nearLeft}).x, nearLeft.right() + 6);
    // More room above than below: above.
    EXPECT_EQ(placeAnchoredPopup({400, 600, 40, 20}, 200, 100, screen, {}).y, 600 - 6 - 100);
    // Room on neither side, more below: bottom edge 4 points above the screen's.
    EXPECT_EQ(placeAnchoredPopup({400, 300, 40, 20}, 200, 500, screen, {}).bottom(), 796);
    // Right edge: 4 points from the screen's.
    EXPECT_EQ(placeAnchoredPopup({950, 300, 40, 20}, 200, 100, screen, {}).right(), 996);
}

namespace ferno {
namespace {

TEST(PanePlacement, FlyoutsOpenBesideTheAnchor)
{
    const PaneRect screen {0, 0, 1600, 1000};
    const struct {
        const char* what;
        PaneRect anchor;
        PaneRect expected;
    } cases[] = {
        {"right of a left strip", {4, 100, 28, 28}, {38, 100, 150, 120}},
        {"left of a strip at the right edge", {1568, 100, 28, 28}, {1412, 100, 150, 120}},
        {"lifted off the bottom", {4, 950, 28, 28}, {38, 876, 150, 120}},
    };
    for (const auto& c : cases) EXPECT_EQ(placeBesideAnchor(c.anchor, 150, 120, screen), c.expected) << c.what;
}

} // namespace
} // namespace ferno
