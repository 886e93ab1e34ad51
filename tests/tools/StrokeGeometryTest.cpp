/*
 * Checks the pixel geometry behind strokes: integer lines, snapping to 45 degrees, removal of L
 * corners and filled ellipses. Fixed inputs are compared with exact pixels or counts, so a change
 * in rounding or in how ties fall shows up as a failure. The helpers are free functions, and the
 * tests share no state.
 */
#include "tools/StrokeGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno {
namespace {

using Path = std::vector<PixelPoint>;

TEST(ToolStrokeGeometry, LinePixelsFollowTheIntegerLine)
{
    struct Case {
        PixelPoint from, to;
        Path expected;
    };
    // A slope of one half meets ties: from (-2, 1) to (2, -1) y runs 1, 0, 0, -1, -1, which fixes
    // the way they fall. Equal ends give one pixel.
    const Case cases[] = {
        {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {{0, 0}, {0, 0}, {{0, 0}}},
        {{3, 3}, {0, 0}, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {{0, 0}, {0, -3}, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
        {{-2, 1}, {2, -1}, {{-2, 1}, {-1, 0}, {0, 0}, {1, -1}, {2, -1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(strokeLinePixels(c.from, c.to), c.expected) << c.to.x << "," << c.to.y;
}

TEST(ToolStrokeGeometry, LinePixelsAreEightConnectedAndCountTheLongerAxis)
{
    for (const PixelPoint to : {PixelPoint {17, -5}, PixelPoint {-9, 23}, PixelPoint {-30, -30}, PixelPoint {4, 40}}) {
        const Path line = strokeLinePixels({1, 2}, to);
        // The start plus one pixel per step on the longer axis: (1, 2) to (17, -5) gives max(16,
        // 7) + 1 = 17. An assertion, since front() and back() need a non-empty line.
        ASSERT_EQ(line.size(), std::size_t(std::max(std::llabs(to.x - 1), std::llabs(to.y - 2)) + 1));
        EXPECT_EQ(line.front(), (PixelPoint {1, 2}));
        EXPECT_EQ(line.back(), to);
        for (std::size_t i = 1; i < line.size(); ++i) {
            EXPECT_LE(std::llabs(line[i].x - line[i - 1].x), 1);
            EXPECT_LE(std::llabs(line[i].y - line[i - 1].y), 1);
        }
    }
}

TEST(ToolStrokeGeometry, SnapToAngleKeepsTheDistanceOnTheNearestDirection)
{
    struct Case {
        PixelPoint point, expected;
    };
    // (10, 6) lies at 31 degrees, nearer 45 than 0; its length 11.66 gives 8.2 on each axis,
    // rounded to 8.
    const Case cases[] = {
        {{10, 3}, {10, 0}},
        {{10, 6}, {8, 8}},
        {{-10, -4}, {-11, 0}}, // distance 10.77, rounded
        {{0, 7}, {0, 7}},
        {{0, 0}, {0, 0}},
        {{-3, 5}, {-4, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(snapToAngle45({0, 0}, c.point), c.expected) << c.point.x << "," << c.point.y;
    // Measured from the anchor: the offset (10, 3) snaps to (10, 0).
    EXPECT_EQ(snapToAngle45({5, 5}, {15, 8}), (PixelPoint {15, 5}));
}

TEST(ToolStrokeGeometry, FilterLCornersDropsCornerPixels)
{
    struct Case {
        Path path, expected;
    };
    // Neighbours are those of the given path: in the staircase (1, 1) goes although (1, 0) is
    // dropped before it. Three equal points shrink to one, but a path of two comes back unchanged.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
        {{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
        {{{0, 0}, {0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
        {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}, {{0, 0}, {2, 2}}},
        {{{0, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 1}}},
        {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}},
        {{}, {}},
        {{{4, 4}, {4, 4}}, {{4, 4}, {4, 4}}},
        {{{4, 4}, {4, 4}, {4, 4}}, {{4, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(filterLCorners(c.path), c.expected);
}

TEST(ToolStrokeGeometry, EllipseCoversPixelsWhoseCentresLieInside)
{
    struct Case {
        Rect rect;
        std::size_t count;
    };
    // In the 4 x 4 rect a corner pixel's centre is 2.12 from the middle, beyond the radius 2, so
    // 16 - 4 = 12 remain. In the 3 x 3 it is 1.41 against 1.5, and all 9 stay.
    const Case cases[] = {
        {{{-1, -1}, {3, 3}}, 9},
        {{{-2, -2}, {4, 4}}, 12},
        {{{0, 0}, {2, 1}}, 2},
        {{{0, 0}, {0, 5}}, 0},
        {{{0, 0}, {5, -0.0}}, 0},
        {{{0, 0}, {std::numeric_limits<double>::infinity(), 3}}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ellipsePixelPoints(c.rect).size(), c.count);
        EXPECT_EQ(ellipsePixelSet(c.rect).size(), c.count);
    }
    EXPECT_EQ(ellipsePixelPoints({{0, 0}, {2, 1}}), (Path {{0, 0}, {1, 0}}));

    const Path square = ellipsePixelPoints({{-2, -2}, {4, 4}});
    for (const PixelPoint corner : {PixelPoint {-2, -2}, PixelPoint {1, -2}, PixelPoint {-2, 1}, PixelPoint {1, 1}})
        EXPECT_EQ(std::count(square.begin(), square.end(), corner), 0);
    EXPECT_TRUE(std::is_sorted(square.begin(), square.end(), [](PixelPoint a, PixelPoint b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    }));
}

TEST(ToolStrokeGeometry, EllipseListAndSetHoldTheSamePixels)
{
    for (const Rect r : {Rect {{0.5, 1}, {7, 4}}, Rect {{-3, 2}, {9, 9}}, Rect {{5, 5}, {-4, -6}}}) {
        const Path list = ellipsePixelPoints(r);
        const PixelPointSet set = ellipsePixelSet(r);
        EXPECT_EQ(list.size(), set.size());
        for (const PixelPoint& p : list) EXPECT_TRUE(set.contains(p));
    }
}

} // namespace
} // namespace ferno
