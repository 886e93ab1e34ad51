#include "export/AutoSlice.h"

#include "export/SheetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ferno {
namespace {

using test::Rgba;
using test::SheetPicture;

Rect rect(double x, double y, double w, double h) { return Rect {Point {x, y}, Size {w, h}}; }

std::vector<Rect> slice(const SheetPicture& p, std::int64_t gap = 2, double fraction = 0.05)
{
    return autoSliceRects(p.bytes, p.width, p.height, gap, fraction);
}

const Rgba red {200, 0, 0};

TEST(AutoSliceTest, NothingFoundInEmptyOrShortPictures)
{
    const SheetPicture empty(16, 16);
    EXPECT_TRUE(slice(empty).empty());
    EXPECT_TRUE(autoSliceRowBands(empty.bytes, 16, 16, 4).empty());
    SheetPicture one(16, 16);
    one.box(2, 2, 4, 4, red);
    EXPECT_TRUE(autoSliceRects(std::span(one.bytes).first(100), 16, 16, 2, 0.05).empty());
    EXPECT_TRUE(autoSliceRects(one.bytes, 0, 16, 2, 0.05).empty());
}

TEST(AutoSliceTest, IslandsAndMergingByGap)
{
    struct Case {
        const char* name;
        std::vector<Rect> boxes; // painted solid
        std::int64_t gap;
        std::vector<Rect> expected;
    };
    const std::vector<Case> cases = {
        {"corner-touching pixels are one island", {rect(2, 2, 3, 3), rect(5, 5, 3, 3)}, 0, {rect(2, 2, 6, 6)}},
        {"gap 2 merges boxes one column apart", {rect(2, 2, 4, 4), rect(7, 2, 4, 4)}, 2, {rect(2, 2, 9, 4)}},
        {"gap 2 keeps boxes two columns apart", {rect(2, 2, 4, 4), rect(8, 2, 4, 4)}, 2,
            {rect(2, 2, 4, 4), rect(8, 2, 4, 4)}},
        {"gap 0 keeps boxes one column apart", {rect(2, 2, 4, 4), rect(7, 2, 4, 4)}, 0,
            {rect(2, 2, 4, 4), rect(7, 2, 4, 4)}},
        // An L around a dot: the boxes overlap, so they merge even at gap 0.
        {"overlapping boxes merge at gap 0", {rect(2, 2, 1, 6), rect(2, 7, 6, 1), rect(5, 4, 1, 1)}, 0,
            {rect(2, 2, 6, 6)}},
        // A chain: the first merge brings the third box within reach.
        {"merging repeats until nothing is in reach", {rect(1, 1, 2, 2), rect(4, 1, 2, 2), rect(7, 1, 2, 2)}, 2,
            {rect(1, 1, 8, 2)}},
    };
    for (const Case& c : cases) {
        SheetPicture p(24, 12);
        for (const Rect& b : c.boxes)
            p.box(int(b.origin.x), int(b.origin.y), int(b.size.width), int(b.size.height), red);
        EXPECT_EQ(slice(p, c.gap, 0.0), c.expected) << c.name;
    }
}

TEST(AutoSliceTest, SmallBoxesAreDroppedByTheAreaFraction)
{
    SheetPicture p(100, 30);
    p.box(0, 0, 20, 20, red);
    p.box(30, 0, 20, 20, red);
    p.box(60, 0, 20, 20, red);
    p.box(90, 5, 2, 2, red);
    EXPECT_EQ(slice(p, 2, 0.05).size(), 3u); // 4 is below 400 x 0.05
    EXPECT_EQ(slice(p, 2, 0.0).size(), 4u);
}

TEST(AutoSliceTest, OpaquePicturesUseTheBorderColourAsBackground)
{
    const Rgba green {0, 180, 0};
    SheetPicture p(40, 20, green);
    p.box(5, 5, 4, 4, {10, 190, 10}); // within 16 of green: background
    p.box(20, 5, 4, 4, red);
    EXPECT_EQ(slice(p, 0, 0.0), (std::vector<Rect> {rect(20, 5, 4, 4)}));

    // More than 2% transparent: only alpha decides, the green area is an island.
    SheetPicture holes(40, 20, green);
    holes.box(0, 0, 40, 1, {0, 0, 0, 0});
    holes.box(20, 5, 4, 4, red);
    EXPECT_EQ(slice(holes, 0, 0.0), (std::vector<Rect> {rect(0, 1, 40, 19)}));
}

TEST(AutoSliceTest, ReadingOrderDoesNotDependOnTheInputOrder)
{
    // Three boxes of heights 10, 12 and 10 whose centres lie within 5 of each
    // other form one row, left to right; a box 20 lower comes after them.
    const std::vector<Rect> expected
        = {rect(0, 12, 8, 10), rect(20, 10, 8, 12), rect(40, 8, 8, 10), rect(10, 32, 8, 10)};
    std::vector<Rect> shuffled = expected;
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::vector<Rect> sorted = shuffled;
        sortInReadingOrder(sorted);
        EXPECT_EQ(sorted, expected);
    }
    // A mix the pairwise rule cannot order consistently still comes out the
    // same from any starting order, with every box kept.
    std::vector<Rect> tangled = {rect(0, 0, 4, 40), rect(10, 15, 4, 4), rect(20, 30, 4, 4), rect(30, 5, 4, 4),
        rect(5, 22, 4, 4)};
    std::vector<Rect> reference = tangled;
    sortInReadingOrder(reference);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(tangled.begin(), tangled.end(), random);
        std::vector<Rect> sorted = tangled;
        sortInReadingOrder(sorted);
        EXPECT_EQ(sorted, reference);
    }
    // The same through the picture: sprites found bottom-up still come out in rows.
    SheetPicture p(60, 50);
    for (const Rect& b : expected)
        p.box(int(b.origin.x), int(b.origin.y), int(b.size.width), int(b.size.height), red);
    EXPECT_EQ(slice(p, 0, 0.0), expected);
}

TEST(AutoSliceTest, RowBands)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> spriteRows; // first row, height
        std::vector<RowBand> expected;
    };
    const std::vector<Case> cases = {
        {"the row below a sprite belongs to its band", {{0, 10}}, {{0, 11}}},
        {"five empty rows part two bands", {{0, 10}, {15, 10}}, {{0, 11}, {15, 26}}},
        {"four empty rows keep one band", {{0, 10}, {14, 10}}, {{0, 25}}},
        {"a band at the bottom ends at the height", {{30, 10}}, {{30, 40}}},
        {"bands under 4 rows are dropped", {{0, 2}, {20, 10}}, {{20, 31}}},
    };
    for (const Case& c : cases) {
        SheetPicture p(16, 40);
        for (const auto& [top, rows] : c.spriteRows) p.box(2, top, 5, rows, red);
        EXPECT_EQ(autoSliceRowBands(p.bytes, 16, 40, 4), c.expected) << c.name;
    }
}

TEST(AutoSliceTest, IslandCountIsCapped)
{
    // A checkerboard of isolated pixels on every other row: far more islands than the cap.
    SheetPicture p(400, 400);
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 400; x += 2) p.set(x, y, red);
    EXPECT_EQ(slice(p, 0, 0.0).size(), maxAutoSliceIslands);
}

} // namespace
} // namespace ferno
