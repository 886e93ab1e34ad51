/*
 * Checks the functions that turn brush settings into dab pixels: a shape or custom mask becomes a
 * list of offsets from the dab's centre, rotation maps that list, and dithering accepts or rejects
 * single canvas pixels. Several expectations compare whole lists, so the order of offsets counts
 * too. The last test keeps changing one ToolContext, so its checks depend on their order.
 */
#include "tools/BrushTip.h"
#include "tools/RandomSource.h"
#include "tools/ToolContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace ferno {
namespace {

// Pixels per row, top to bottom.
std::vector<int> rowWidths(const TipOffsets& tip)
{
    // The map sorts by y, which gives the top-to-bottom order; a row without pixels has no entry,
    // not a 0.
    std::map<int, int> rows;
    for (const IntPoint& p : tip) ++rows[p.y];
    std::vector<int> widths;
    for (const auto& [y, n] : rows) widths.push_back(n);
    return widths;
}

TEST(BrushTip, ShapesHaveTheirFootprints)
{
    for (const BrushShape shape : allBrushShapes) EXPECT_EQ(shapeTipOffsets(shape, 1), (TipOffsets {{0, 0}}));
    EXPECT_EQ(shapeTipOffsets(BrushShape::square, 2), (TipOffsets {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}));
    EXPECT_EQ(shapeTipOffsets(BrushShape::circle, 2), (TipOffsets {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}));
    EXPECT_EQ(shapeTipOffsets(BrushShape::circle, 3).size(), 9u);
    EXPECT_EQ(rowWidths(shapeTipOffsets(BrushShape::circle, 4)), (std::vector<int> {2, 4, 4, 2}));
    // An even diamond is wider than its size: size 4 has the rows of size 5 without the last one.
    EXPECT_EQ(rowWidths(shapeTipOffsets(BrushShape::diamond, 4)), (std::vector<int> {1, 3, 5, 3}));
    EXPECT_EQ(rowWidths(shapeTipOffsets(BrushShape::diamond, 5)), (std::vector<int> {1, 3, 5, 3, 1}));
    const TipOffsets square4 = shapeTipOffsets(BrushShape::square, 4);
    EXPECT_EQ(square4.size(), 16u);
    EXPECT_EQ(square4.front(), (IntPoint {-2, -2}));
    EXPECT_EQ(square4.back(), (IntPoint {1, 1}));
}

TEST(BrushTip, CustomMasksGrowByWholeFactorsOnly)
{
    const std::vector<std::uint8_t> full(9, 1);
    const TipOffsets big = customStampOffsets(full, 3, 3, 7); // 7 / 3 = 2: a 6 x 6 tip centred on 3, 3
    EXPECT_EQ(big.size(), 36u);
    // Only x is compared and min_element returns the first of equals, so the top pixel of the left
    // column must also come first in the list.
    EXPECT_EQ(*std::min_element(big.begin(), big.end(), [](IntPoint a, IntPoint b) { return a.x < b.x; }),
        (IntPoint {-3, -3}));
    EXPECT_TRUE(std::find(big.begin(), big.end(), IntPoint {2, 2}) != big.end());
    EXPECT_EQ(customTipScale(3, 3, 7), 2);

    EXPECT_EQ(customStampOffsets(full, 3, 3, 2).size(), 9u); // never reduced
    EXPECT_EQ(customStampOffsets(full, 3, 3, 2).front(), (IntPoint {-1, -1}));

    // Uncovered and missing mask bytes paint nothing.
    const std::vector<std::uint8_t> ring {1, 1, 1, 1, 0, 1, 1};
    // Byte 4, the centre, is 0 and bytes 7 and 8 do not exist, which leaves 6 of 9 pixels.
    const TipOffsets partial = customStampOffsets(ring, 3, 3, 3);
    EXPECT_EQ(partial.size(), 6u);
    EXPECT_TRUE(std::find(partial.begin(), partial.end(), IntPoint {0, 0}) == partial.end());
    EXPECT_TRUE(customStampOffsets(ring, 0, 3, 3).empty());
}

TEST(BrushTip, RotationTurnsAndDropsRepeats)
{
    const TipOffsets bar {{-1, 0}, {0, 0}, {1, 0}};
    EXPECT_EQ(rotatedOffsets(bar, 90), (TipOffsets {{0, -1}, {0, 0}, {0, 1}}));
    EXPECT_EQ(rotatedOffsets(bar, 0), bar);
    // At 45 degrees neighbours of a five-pixel bar round onto one pixel: first occurrences stay.
    const TipOffsets bar5 {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}};
    // -2 turns to -1.41 and -1 to -0.71; both round to -1, so five pixels become three.
    EXPECT_EQ(rotatedOffsets(bar5, 45), (TipOffsets {{-1, -1}, {0, 0}, {1, 1}}));
}

TEST(BrushTip, OrderedDitherUsesAbsoluteCanvasPositions)
{
    SeededRandomSource random(3);
    struct Case {
        std::int64_t x, y;
        bool painted;
    };
    // A negative column is not wrapped: -1 wrapped to column 3 would read 10/16 and fail at 0.5.
    const Case cases[] = {{0, 0, true}, {1, 0, true}, {3, 1, true}, {0, 1, false}, {-1, 0, true}, {-2, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(passesDabDither("bayer4x4", c.x, c.y, 0.5, random), c.painted) << c.x << "," << c.y;
    // (-3, 0) reads column 3 (10/16), like (3, 0).
    EXPECT_FALSE(passesDabDither("bayer4x4", -3, 0, 0.5, random));
    EXPECT_FALSE(passesDabDither("bayer8x8", 1, 0, 0.5, random)); // 48/64
    // Exactly 0.5 against 0.5: a value equal to the threshold still paints.
    EXPECT_TRUE(passesDabDither("bayer8x8", 0, 1, 0.5, random)); // 32/64
    EXPECT_TRUE(passesDabDither("unknown", 5, 5, 0.0, random));
    EXPECT_FALSE(passesDabDither("unknown", 5, 5, -0.1, random));
    int passed = 0;
    // About 250 of 1000 should pass; the fixed seed and the wide bounds keep this from failing by
    // chance.
    for (int i = 0; i < 1000; ++i) passed += passesDabDither("noise", i, 0, 0.25, random);
    EXPECT_GT(passed, 180);
    EXPECT_LT(passed, 320);
}

TEST(BrushTip, PressureAndDitherChoiceFollowTheContext)
{
    ToolContext c;
    c.brushPressureEnabled = true;
    c.brushPressureSensitivity = 1;
    c.tabletPressure = 0.2f;
    EXPECT_FALSE(dabPressureFactor(c)); // a mouse: no pressure
    c.isTabletInput = true;
    EXPECT_FLOAT_EQ(*dabPressureFactor(c), 0.2f);
    EXPECT_EQ(roundedHalfAway(double(*dabPressureFactor(c) * 10.0f)), 2); // size 10 stamps at 2
    c.tabletPressure = 0.01f;
    // Pressure 0.01 is raised to the floor of 0.05, so a very light pen still has a factor above
    // 0.
    EXPECT_FLOAT_EQ(*dabPressureFactor(c), 0.05f);
    c.brushPressureSensitivity = 0;
    EXPECT_FLOAT_EQ(*dabPressureFactor(c), 1.0f);

    c.brushDitherPattern = "bayer8x8";
    EXPECT_EQ(dabDitherPattern(c, std::nullopt), "bayer8x8");
    // The list wins over brushDitherPattern, which is still set.
    c.brushAlgorithmicDitherPatterns = std::vector<std::string> {"a", "b", "c", "d"};
    EXPECT_EQ(dabDitherPattern(c, std::nullopt), "c"); // floor(0.5 x 4)
    // 1.0 x 4 would be index 4, one past the end, so the index is held at 3.
    EXPECT_EQ(dabDitherPattern(c, 1.0f), "d");
    EXPECT_EQ(dabDitherPattern(c, 0.1f), "a");
}

} // namespace
} // namespace ferno
