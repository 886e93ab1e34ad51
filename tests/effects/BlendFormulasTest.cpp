#include "effects/BlendFormulas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace ferno {
namespace {

using Px = std::array<std::uint8_t, 4>;

struct ChannelCase {
    BlendMode mode;
    double t, b, expected;
};

TEST(BlendFormulas, ChannelTableOfEveryMode)
{
    const ChannelCase cases[] = {
        // t = 0.2 over b = 0.6: base in the light half.
        {BlendMode::normal, 0.2, 0.6, 0.2},
        {BlendMode::multiply, 0.2, 0.6, 0.12},
        {BlendMode::screen, 0.2, 0.6, 0.68},
        {BlendMode::overlay, 0.2, 0.6, 0.36},
        {BlendMode::add, 0.2, 0.6, 0.8},
        {BlendMode::subtract, 0.2, 0.6, 0.4},
        {BlendMode::darken, 0.2, 0.6, 0.2},
        {BlendMode::lighten, 0.2, 0.6, 0.6},
        {BlendMode::colorDodge, 0.2, 0.6, 0.75},
        {BlendMode::colorBurn, 0.2, 0.6, 0.0},
        {BlendMode::difference, 0.2, 0.6, 0.4},
        {BlendMode::exclusion, 0.2, 0.6, 0.56},
        // t = 0.8 over b = 0.3: base in the dark half, clamps reached.
        {BlendMode::normal, 0.8, 0.3, 0.8},
        {BlendMode::multiply, 0.8, 0.3, 0.24},
        {BlendMode::screen, 0.8, 0.3, 0.86},
        {BlendMode::overlay, 0.8, 0.3, 0.48},
        {BlendMode::add, 0.8, 0.3, 1.0},
        {BlendMode::subtract, 0.8, 0.3, 0.0},
        {BlendMode::darken, 0.8, 0.3, 0.3},
        {BlendMode::lighten, 0.8, 0.3, 0.8},
        {BlendMode::colorDodge, 0.8, 0.3, 1.0},
        {BlendMode::colorBurn, 0.8, 0.3, 0.125},
        {BlendMode::difference, 0.8, 0.3, 0.5},
        {BlendMode::exclusion, 0.8, 0.3, 0.62},
        // The guarded divisions.
        {BlendMode::colorDodge, 1.0, 0.0, 1.0},
        {BlendMode::colorBurn, 0.0, 1.0, 0.0},
        // Overlay decides on the base at exactly one half.
        {BlendMode::overlay, 0.2, 0.5, 1.0 - 2.0 * 0.8 * 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(blendChannel(c.mode, c.t, c.b), c.expected, 1e-12) << rawValue(c.mode) << " t=" << c.t << " b=" << c.b;
    }
}

TEST(BlendFormulas, BlendColorWorksOnTheByteScaleUnrounded)
{
    const BlendRGB out = blendColor(BlendMode::multiply, {51, 204, 255}, {153, 76, 0});
    EXPECT_NEAR(out.r, 30.6, 1e-9);
    EXPECT_NEAR(out.g, 60.8, 1e-9);
    EXPECT_EQ(out.b, 0.0);
    // Screen of black leaves the base; multiply by white leaves it too.
    EXPECT_NEAR(blendColor(BlendMode::screen, {0, 0, 0}, {10, 20, 30}).g, 20.0, 1e-9);
    EXPECT_NEAR(blendColor(BlendMode::multiply, {255, 255, 255}, {10, 20, 30}).b, 30.0, 1e-9);
}

Px blended(BlendMode mode, Px top, Px base, double opacity = 1.0)
{
    blendPixel(mode, top.data(), base.data(), opacity);
    return base;
}

TEST(BlendFormulas, OpaqueOverOpaqueIsTheRoundedFormula)
{
    const Px top{51, 204, 255, 255};
    const Px base{153, 76, 0, 255};
    for (BlendMode mode : allBlendModes) {
        const BlendRGB f = blendColor(mode, {51, 204, 255}, {153, 76, 0});
        const Px expected{std::uint8_t(std::floor(f.r + 0.5)), std::uint8_t(std::floor(f.g + 0.5)),
                          std::uint8_t(std::floor(f.b + 0.5)), 255};
        EXPECT_EQ(blended(mode, top, base), expected) << rawValue(mode);
    }
    EXPECT_EQ(blended(BlendMode::multiply, top, base), (Px{31, 61, 0, 255}));
    EXPECT_EQ(blended(BlendMode::subtract, top, base), (Px{102, 0, 0, 255}));
}

TEST(BlendFormulas, TransparencyOnEitherSide)
{
    const Px base{10, 20, 30, 200};
    for (BlendMode mode : allBlendModes) {
        // A transparent top, or opacity 0, changes nothing.
        EXPECT_EQ(blended(mode, {255, 255, 255, 0}, base), base) << rawValue(mode);
        EXPECT_EQ(blended(mode, {255, 255, 255, 255}, base, 0.0), base) << rawValue(mode);
        // Over nothing the top keeps its own colour (subtract over nothing is the layer itself).
        EXPECT_EQ(blended(mode, {200, 100, 50, 255}, {9, 9, 9, 0}, 0.5), (Px{200, 100, 50, 128})) << rawValue(mode);
    }
}

TEST(BlendFormulas, NormalSourceOverRoundsHalfUp)
{
    // Half-transparent red over opaque blue.
    EXPECT_EQ(blended(BlendMode::normal, {255, 0, 0, 128}, {0, 0, 255, 255}), (Px{128, 0, 127, 255}));
    // Opaque white at opacity one half over black: 127.5 rounds up.
    EXPECT_EQ(blended(BlendMode::normal, {255, 255, 255, 255}, {0, 0, 0, 255}, 0.5), (Px{128, 128, 128, 255}));
    // Translucent over translucent: alpha 0.502 + 0.502 × 0.498, colour weighted by coverage.
    EXPECT_EQ(blended(BlendMode::normal, {255, 255, 255, 128}, {0, 0, 0, 128}), (Px{170, 170, 170, 192}));
    // A translucent base shows the formula only where it covers: screen of black over half-covered white
    // is white where the base covers and black where it does not.
    EXPECT_EQ(blended(BlendMode::screen, {0, 0, 0, 255}, {255, 255, 255, 128}), (Px{128, 128, 128, 255}));
}

TEST(BlendFormulas, RowMatchesPixelsAndClampsOpacity)
{
    std::vector<std::uint8_t> top, base;
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t v[8] = {std::uint8_t(i * 37), std::uint8_t(i * 11 + 3), std::uint8_t(255 - i * 5),
                                   std::uint8_t(i * 53),  std::uint8_t(i * 29),     std::uint8_t(i * 7 + 100),
                                   std::uint8_t(i * 13),  std::uint8_t(i * 61 + 9)};
        top.insert(top.end(), v, v + 4);
        base.insert(base.end(), v + 4, v + 8);
    }
    for (BlendMode mode : allBlendModes) {
        for (double opacity : {0.3, 1.0}) {
            auto row = base;
            blendRow(mode, top.data(), row.data(), 64, opacity);
            auto one = base;
            for (int i = 0; i < 64; ++i) blendPixel(mode, top.data() + 4 * i, one.data() + 4 * i, opacity);
            EXPECT_EQ(row, one) << rawValue(mode);
        }
        auto nanRow = base;
        blendRow(mode, top.data(), nanRow.data(), 64, std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(nanRow, base);
        auto over = base, full = base;
        blendRow(mode, top.data(), over.data(), 64, 7.0);
        blendRow(mode, top.data(), full.data(), 64, 1.0);
        EXPECT_EQ(over, full);
    }
}

} // namespace
} // namespace ferno
