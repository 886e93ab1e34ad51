#include "model/SelectionMasks.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferno {
namespace {

using Bytes = std::vector<std::uint8_t>;

Selection rect(double x, double y, double w, double h)
{
    return {Rect {{x, y}, {w, h}}, SelectionType::rectangle, std::nullopt};
}

Selection masked(double x, double y, double w, double h, Bytes bytes)
{
    return {Rect {{x, y}, {w, h}}, SelectionType::ellipse, std::move(bytes)};
}

Rect r(double x, double y, double w, double h)
{
    return {{x, y}, {w, h}};
}

void expectEmptyForm(const Selection& s)
{
    EXPECT_EQ(s.bounds, r(0, 0, 0, 0));
    ASSERT_TRUE(s.alphaMap);
    EXPECT_TRUE(s.alphaMap->empty());
    EXPECT_TRUE(s.isEmpty());
}

TEST(SelectionMasks, UnionOfCornerTouchingRectanglesIsFreeformOverBoth)
{
    const Selection u = selectionUnion(rect(0, 0, 2, 2), rect(2, 2, 1, 1));
    EXPECT_EQ(u.type, SelectionType::freeform);
    EXPECT_EQ(u.bounds, r(0, 0, 3, 3));
    // The two other corners of the box stay unselected.
    EXPECT_EQ(u.alphaMap, (Bytes {255, 255, 0, 255, 255, 0, 0, 0, 255}));
}

TEST(SelectionMasks, CoverageBytesCombineByMaxMinAndClear)
{
    const Selection a = masked(0, 0, 2, 1, {200, 200});
    const Selection b = masked(1, 0, 2, 1, {100, 1});
    EXPECT_EQ(selectionUnion(a, b).alphaMap, (Bytes {200, 200, 1}));
    const auto both = selectionIntersection(a, b);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->bounds, r(1, 0, 1, 1));
    EXPECT_EQ(both->alphaMap, (Bytes {100}));
    // A byte of 1 in the subtracted mask clears the pixel completely.
    const Selection rest = selectionSubtracting(a, masked(1, 0, 1, 1, {1}));
    EXPECT_EQ(rest.bounds, r(0, 0, 1, 1));
    EXPECT_EQ(rest.alphaMap, (Bytes {200}));
}

TEST(SelectionMasks, EmptyAndAbsentResults)
{
    // Subtracting all gives the empty selection, not none.
    expectEmptyForm(selectionSubtracting(rect(2, 2, 3, 3), rect(0, 0, 10, 10)));
    // Bounds sharing only an edge: no selection. Overlapping bounds with
    // disjoint masks: the empty selection.
    EXPECT_FALSE(selectionIntersection(rect(0, 0, 2, 2), rect(2, 0, 2, 2)));
    const auto disjoint = selectionIntersection(masked(0, 0, 2, 1, {255, 0}), masked(0, 0, 2, 1, {0, 255}));
    ASSERT_TRUE(disjoint);
    expectEmptyForm(*disjoint);
    // The union of a selection with itself is the same pixels, trimmed: an
    // empty border row goes.
    const Selection bordered = masked(0, 0, 2, 2, {0, 0, 255, 255});
    const Selection self = selectionUnion(bordered, bordered);
    EXPECT_EQ(self.bounds, r(0, 1, 2, 1));
    EXPECT_EQ(self.alphaMap, (Bytes {255, 255}));
    EXPECT_EQ(self.type, SelectionType::freeform);
}

TEST(SelectionMasks, InversionCoversTheCanvas)
{
    // Wholly outside: the whole canvas.
    const Selection outside = selectionInvertedInCanvas(rect(10, 10, 2, 2), 3, 2);
    EXPECT_EQ(outside.bounds, r(0, 0, 3, 2));
    EXPECT_EQ(outside.alphaMap, Bytes(6, 255));
    // Equal to the canvas: zeros over the canvas, which is empty.
    const Selection none = selectionInvertedInCanvas(rect(0, 0, 3, 2), 3, 2);
    EXPECT_EQ(none.alphaMap, Bytes(6, 0));
    EXPECT_TRUE(none.isEmpty());
    // Partly outside: the outside part is dropped.
    EXPECT_EQ(selectionInvertedInCanvas(rect(-1, 1, 3, 5), 3, 2).alphaMap, (Bytes {255, 255, 255, 0, 0, 255}));
}

TEST(SelectionMasks, PolygonScanlinesSamplePixelCentres)
{
    // Corners 0 and 4 enclose the pixels 0...3 both ways; the bounds are
    // what is selected.
    const std::vector<Point> square {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Selection s = selectionFromPolygon(square);
    EXPECT_EQ(s.bounds, r(0, 0, 4, 4));
    EXPECT_EQ(s.type, SelectionType::freeform);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(s.contains(x, y), x < 4 && y < 4) << x << "," << y;
    // A slanted edge takes a pixel when its centre lies left of the edge, as
    // a row takes one when its centre lies above the bottom.
    const std::vector<Point> slanted {{0, 0}, {2, 0}, {4, 4}, {0, 4}};
    const Selection t = selectionFromPolygon(slanted);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(t.contains(x, y), x + 0.5 < 2 + (y + 0.5) / 2) << x << "," << y;

    // Two points: a one-pixel line by Bresenham; one point: empty.
    const std::vector<Point> line {{0, 0}, {3, 1}};
    EXPECT_EQ(selectionFromPolygon(line).alphaMap, (Bytes {255, 255, 0, 0, 0, 0, 255, 255}));
    const std::vector<Point> dot {{1, 1}};
    expectEmptyForm(selectionFromPolygon(dot));

    // A clip keeps the mask inside it.
    const std::vector<Point> far {{-1000, -1000}, {4, -1000}, {4, 4}, {-1000, 4}};
    const Selection clipped = selectionFromPolygon(far, PixelRect {0, 0, 9, 9});
    EXPECT_EQ(clipped.bounds, r(0, 0, 4, 4));
    EXPECT_TRUE(clipped.contains(3, 3));
}

TEST(SelectionMasks, PixelSets)
{
    const std::vector<IntPoint> square {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const auto full = selectionFromPixelSet(square, SelectionType::magicWand);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->bounds, r(0, 0, 2, 2));
    EXPECT_EQ(full->type, SelectionType::magicWand);
    EXPECT_FALSE(full->alphaMap);
    // A duplicate is not a fourth pixel.
    const std::vector<IntPoint> three {{0, 0}, {1, 0}, {0, 1}, {0, 1}};
    const auto partial = selectionFromPixelSet(three, SelectionType::freeform);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->alphaMap, (Bytes {255, 255, 255, 0}));
    EXPECT_FALSE(selectionFromPixelSet({}, SelectionType::freeform));
}

TEST(SelectionMasks, TrimKeepsATightMaskAndCropsALooseOne)
{
    const Selection tight = trimmedSelection(r(1.5, 2, 2, 1), {255, 9}, SelectionType::ellipse);
    EXPECT_EQ(tight.bounds, r(1.5, 2, 2, 1)); // kept as given
    const Selection loose = trimmedSelection(r(1.5, 2, 3, 2), {0, 0, 0, 0, 7, 0}, SelectionType::ellipse);
    EXPECT_EQ(loose.bounds, r(2, 3, 1, 1));
    EXPECT_EQ(loose.alphaMap, (Bytes {7}));
    expectEmptyForm(trimmedSelection(r(0, 0, 2, 0), {}, SelectionType::rectangle));
}

} // namespace
} // namespace ferno
