/*
 * Checks how control positions become stored tool values and back. truncatedInRange cuts a double
 * to a whole number within bounds, and the vm mappings offer stored for writing and shown for
 * reading. Writing clamps to the range, reading does not, so a value beyond the range still
 * appears as it is. tipSizeFor adds a rule that depends on the brush shape.
 */
#include "kit/ToolValueMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ferno;
namespace vm = ferno::valueMappings;

// Casting NaN or a double beyond 64 bits to an integer is undefined in C++, so the bounds must be
// applied before the cast: 1e300 gives 128.
TEST(ToolValueMappings, TruncatedInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {{5.5, 5}, {19.8, 19}, {-0.9, 0}, {-5, 0}, {300, 128}, {std::nan(""), 0}, {inf, 128}, {-inf, 0},
        {1e300, 128}, {-1e300, 0}, {128.9, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(truncatedInRange(c.value, 0, 128), c.expected);
    }
    // With a lower bound of 1 it becomes clear that NaN ends at that bound and not at zero.
    EXPECT_EQ(truncatedInRange(std::nan(""), 1, 128), 1);
}

TEST(ToolValueMappings, ControlValuesBothWays)
{
    // Sliders run linearly from the lower to the upper bound, and the result is truncated: line
    // width at 0.5 is 1 + 0.5 * 9 = 5.5, stored as 5, and tip size is 1 + 0.5 * 127 = 64.5, stored
    // as 64.
    const struct {
        const WholeNumberMapping& mapping;
        double written;
        std::int64_t stored;
    } writes[] = {
        {vm::lineWidthSlider, 0, 1},
        {vm::lineWidthSlider, 0.5, 5},
        {vm::lineWidthSlider, 1, 10},
        {vm::cornerRadiusSlider, 0.5, 10},
        {vm::cornerRadiusSlider, 0.99, 19},
        {vm::cornerRadiusSlider, 1, 20},
        {vm::fillToleranceSlider, 0.5, 64},
        {vm::fillToleranceSlider, 1, 128},
        {vm::wandToleranceSlider, 0.5, 127},
        {vm::wandToleranceSlider, 1, 255},
        {vm::fillToleranceField, 12.5, 12},
        {vm::fillToleranceField, 200, 128},
        {vm::wandToleranceField, 300, 255},
        {vm::wandToleranceField, -5, 0},
        {vm::strokeWidthSlider, 0, 1},
        {vm::strokeWidthSlider, 0.5, 10},
        {vm::strokeWidthSlider, 0.99, 19},
        {vm::strokeWidthSlider, 1, 20},
        {vm::tipSizeSlider, 0, 1},
        {vm::tipSizeSlider, 0.5, 64},
        {vm::tipSizeSlider, 1, 128},
        {vm::tipSizeField, 7.9, 7},
        {vm::tipSizeField, 0, 1},
        {vm::tipSizeSlider, std::nan(""), 1},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(c.mapping.stored(c.written), c.stored);
    }
    // Shown values are not clamped.
    EXPECT_DOUBLE_EQ(vm::lineWidthSlider.shown(10), 1);
    // The inverse of the slider formula, (0 - 1) / 9, falls below the slider's start.
    EXPECT_DOUBLE_EQ(vm::lineWidthSlider.shown(0), -1.0 / 9);
    EXPECT_DOUBLE_EQ(vm::cornerRadiusSlider.shown(30), 1.5);
    EXPECT_EQ(vm::fillToleranceSlider.shown(64), 0.5);
    EXPECT_EQ(vm::fillToleranceSlider.shown(1), 1.0 / 128);
    EXPECT_EQ(vm::fillToleranceField.shown(300), 300);
    EXPECT_DOUBLE_EQ(vm::tipSizeSlider.shown(200), 199.0 / 127);
}

TEST(ToolValueMappings, FractionsInUnits)
{
    EXPECT_EQ(vm::percent.shown(0.5), 50);
    EXPECT_EQ(vm::percent.stored(150), 1.0);
    EXPECT_EQ(vm::percent.stored(-5), 0.0);
    EXPECT_EQ(vm::percent.stored(std::nan("")), 0.0);
    EXPECT_EQ(vm::byteLevel.shown(0.5), 127.5);
    EXPECT_EQ(vm::byteLevel.stored(255), 1.0);
    // Fractions are clamped to 0 to 1 but not rounded to whole units.
    EXPECT_EQ(vm::byteLevel.stored(128), 128.0 / 255);
}

// Sizes are held within 1 to 128, and a diamond also needs an odd size: 4 grows to 5, but 128 has
// to shrink to 127.
TEST(ToolValueMappings, TipSizeRule)
{
    const struct {
        std::int64_t size;
        BrushShape shape;
        int expected;
    } cases[] = {
        {4, BrushShape::diamond, 5},
        {1, BrushShape::diamond, 1},
        {5, BrushShape::diamond, 5},
        {128, BrushShape::diamond, 127}, // not 129: tips stop at 128
        {400, BrushShape::diamond, 127},
        {0, BrushShape::diamond, 1},
        {4, BrushShape::circle, 4},
        {128, BrushShape::square, 128},
        {500, BrushShape::custom, 128},
        {-3, BrushShape::circle, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(tipSizeFor(c.size, c.shape), c.expected);
    }
}
