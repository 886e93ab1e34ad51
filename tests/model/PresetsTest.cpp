/*
 * Checks gradient and dither presets, dither patterns cut from a picture strip, and the colour
 * picker's stored names and field colours. Gradients are resolved from the current colours and a
 * palette, and presets are sent through JSON and back to show which keys are required. Pattern
 * tests paint a strip from a small function and then compare the cells and thresholds made from it
 * with the same rule. Test order does not matter, because the built-in lists are only read.
 */
#include "model/ColorPickerMode.h"
#include "model/CustomDitherPattern.h"
#include "model/DitherPreset.h"
#include "model/GradientPreset.h"
#include "model/Palette.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

PixelColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return PixelColor {r, g, b, a};
}

// Returns a reference into the built-in list, so that list has to outlive the call. An unknown
// name throws, which fails the calling test with a clear message.
const GradientPreset& builtInGradient(std::string_view name)
{
    for (const auto& g : GradientPreset::builtInGradients())
        if (g.name == name) return g;
    throw std::runtime_error("no such preset");
}

TEST(GradientPresetTest, BuiltInListAndStaticResolution)
{
    const auto& list = GradientPreset::builtInGradients();
    const std::vector<std::string> names {"Foreground to Background", "Foreground to Transparent",
        "Lowest to Highest Value", "Black & White", "Rainbow", "Fire", "Ocean"};
    ASSERT_EQ(list.size(), names.size());
    // Order counts: the first three entries are the dynamic ones, the rest carry fixed colours.
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, names[i]);
        EXPECT_TRUE(list[i].isLocked);
        EXPECT_EQ(list[i].dynamicType.has_value(), i < 3);
    }
    // Asking again must give the same id; ids made anew on each call would break references to a
    // preset.
    EXPECT_EQ(GradientPreset::builtInGradients()[0].id, list[0].id);
    const auto& rainbow = builtInGradient("Rainbow");
    // A preset with fixed colours ignores the foreground, the background and the palette flag.
    EXPECT_EQ(rainbow.resolvedColors(rgb(1, 1, 1), rgb(2, 2, 2), nullptr, true), rainbow.colors);
    EXPECT_EQ(rainbow.colors[5], rgb(75, 0, 130));
}

TEST(GradientPresetTest, DynamicPresetsFollowColoursAndPalette)
{
    // Alphas of 200 and 10 show that resolving keeps alpha. Fading to transparent keeps the
    // foreground's red, green and blue and sets just alpha to 0.
    const PixelColor fg = rgb(10, 20, 30, 200), bg = rgb(7, 8, 9, 10);
    EXPECT_EQ(builtInGradient("Foreground to Background").resolvedColors(fg, bg, nullptr, false),
        (std::vector<PixelColor> {fg, bg}));
    EXPECT_EQ(builtInGradient("Foreground to Transparent").resolvedColors(fg, bg, nullptr, false),
        (std::vector<PixelColor> {fg, rgb(10, 20, 30, 0)}));

    const auto& lowest = builtInGradient("Lowest to Highest Value");
    const std::vector<PixelColor> blackWhite {rgb(0, 0, 0), rgb(255, 255, 255)};
    // The palette is out of order, so the result below shows the sorting. It is used only when the
    // flag is true; with a false flag, a null palette or an empty one the answer is black to
    // white.
    const Palette three("p", {rgb(255, 255, 255), rgb(0, 0, 0), rgb(128, 128, 128)});
    EXPECT_EQ(lowest.resolvedColors(fg, bg, &three, false), blackWhite);
    EXPECT_EQ(lowest.resolvedColors(fg, bg, nullptr, true), blackWhite);
    EXPECT_EQ(lowest.resolvedColors(fg, bg, &three, true),
        (std::vector<PixelColor> {rgb(0, 0, 0), rgb(128, 128, 128), rgb(255, 255, 255)}));
    const Palette one("p", {rgb(9, 9, 9, 9)});
    // A single colour comes back alone, with its alpha, and is not doubled into a pair.
    EXPECT_EQ(lowest.resolvedColors(fg, bg, &one, true), one.colors);
    const Palette none("p", {});
    EXPECT_EQ(lowest.resolvedColors(fg, bg, &none, true), blackWhite);
}

TEST(GradientPresetTest, LargePalettesAreSampledEvenly)
{
    // 32 greys already in order of lightness, and two colours of equal
    // lightness that must keep their palette order.
    std::vector<PixelColor> colors;
    for (int i = 0; i < 32; ++i) colors.push_back(rgb(std::uint8_t(i * 8), std::uint8_t(i * 8), std::uint8_t(i * 8)));
    const Palette p("greys", colors);
    const auto got = builtInGradient("Lowest to Highest Value").resolvedColors({}, {}, &p, true);
    // More than 16 colours are thinned to 16 by taking entry i * 31 / 15, truncated: i = 1 gives
    // 2.07, so 2, and i = 14 gives 28.93, so 28. The last is exactly 31, so both ends of the
    // palette survive.
    const int picks[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 31};
    ASSERT_EQ(got.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], colors[std::size_t(picks[i])]) << i;

    // Red and blue both have HSL lightness one half, so only a stable sort keeps red first.
    // Sorting by luminance would put blue before it.
    const Palette ties("ties", {rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 0, 0)});
    EXPECT_EQ(builtInGradient("Lowest to Highest Value").resolvedColors({}, {}, &ties, true),
        (std::vector<PixelColor> {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255)}));
}

TEST(GradientPresetTest, KeyedForm)
{
    for (const auto& g : GradientPreset::builtInGradients()) EXPECT_EQ(readJson<GradientPreset>(writeJson(g)), g);
    const std::string id = "\"id\":\"0F2C1B3A-0000-4000-8000-000000000001\"";
    const auto p = readJson<GradientPreset>(parseJson("{" + id + R"(,"name":"s","colors":[],"isLocked":false})"));
    // A missing dynamicType means none, and writing such a preset leaves the key out.
    EXPECT_FALSE(p.dynamicType);
    EXPECT_FALSE(writeJson(p).contains("dynamicType"));
    // An unknown dynamicType is an error and not read as none. A missing isLocked is refused as
    // well.
    EXPECT_THROW(readJson<GradientPreset>(
                     parseJson("{" + id + R"(,"name":"s","colors":[],"isLocked":false,"dynamicType":"fgtobg"})")),
        JsonError);
    EXPECT_THROW(readJson<GradientPreset>(parseJson("{" + id + R"(,"name":"s","colors":[]})")), JsonError);
}

TEST(DitherPresetTest, BuiltInsAndKeyedForm)
{
    const auto& list = DitherPreset::builtInPresets();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "All Patterns");
    EXPECT_EQ(list[0].indices.size(), 17u);
    EXPECT_EQ(list[1].indices, std::set<int> {8});
    EXPECT_EQ(list[2].indices, (std::set<int> {0, 4, 8, 12, 16}));
    EXPECT_EQ(list[3].indices, (std::set<int> {1, 3, 5, 7, 9, 11, 13, 15}));
    for (const auto& p : list) {
        EXPECT_TRUE(p.isLocked);
        EXPECT_EQ(readJson<DitherPreset>(writeJson(p)), p);
    }
    const std::string id = "\"id\":\"0F2C1B3A-0000-4000-8000-000000000001\"";
    // The list may be unordered and hold duplicates; it is read into a set, so [3, 1, 3] becomes
    // {1, 3}.
    EXPECT_EQ(
        readJson<DitherPreset>(parseJson("{" + id + R"(,"name":"d","indices":[3,1,3],"isLocked":false})")).indices,
        (std::set<int> {1, 3}));
    EXPECT_THROW(readJson<DitherPreset>(parseJson("{" + id + R"(,"name":"d","indices":[1]})")), JsonError);
    EXPECT_THROW(
        readJson<DitherPreset>(parseJson("{" + id + R"(,"name":"d","indices":["1"],"isLocked":true})")), JsonError);
}

// A strip of cells from a function of (cell, x, y) giving dark or light.
std::vector<std::uint8_t> strip(int width, int height, const std::function<bool(int, int, int)>& dark)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cells are squares as wide as the strip is high, so x / height is the cell and x %
            // height the column in it.
            const std::uint8_t v = dark(x / height, x % height, y) ? 127 : 128; // brightness just below / at one half
            const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            // The channels differ on purpose: with 128, 0 and 64 a pixel reaches one half only if
            // brightness is the largest channel. An average or a weighted sum would call it dark.
            bytes[at] = v;
            bytes[at + 1] = 0;
            bytes[at + 2] = v / 2;
            bytes[at + 3] = 0; // alpha is not looked at
        }
    return bytes;
}

TEST(CustomDitherPatternTest, CellsFromAStrip)
{
    // 70 / 16 gives 4 whole cells; the 6 columns left over are ignored.
    const auto bytes = strip(70, 16, [](int cell, int x, int y) { return (x + y + cell) % 2 == 0; });
    const auto p = CustomDitherPattern::makeFromBitmap(70, 16, bytes, "Checks");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cellCount, 4);
    EXPECT_EQ(p->originalCellSize, 16);
    ASSERT_EQ(p->cells.size(), 4u);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(p->cells[std::size_t(k)][std::size_t(j * 16 + i)], (i + j + k) % 2 == 0);
    const auto again = CustomDitherPattern::makeFromBitmap(70, 16, bytes, "Checks");
    // Two patterns made from the same bytes and name are still unequal, so equality does not rest
    // on their contents alone.
    EXPECT_NE(*p, *again);
    EXPECT_EQ(*p, *p);
}

TEST(CustomDitherPatternTest, SmallCellsRepeatAndThresholdsFollowFirstLightCell)
{
    // Four 4 x 4 cells: (0,0) dark only in cell 0, (1,0) dark in every cell,
    // (2,0) light from the start, everything else dark up to cell 2.
    const auto bytes = strip(16, 4, [](int cell, int x, int y) {
        if (x == 0 && y == 0) return cell == 0;
        if (x == 1 && y == 0) return true;
        if (x == 2 && y == 0) return false;
        return cell < 2;
    });
    const auto p = CustomDitherPattern::makeFromBitmap(16, 4, bytes, "Steps");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cellCount, 4);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const std::size_t at = std::size_t(j * 16 + i);
            // Smaller cells are repeated to fill 16 x 16: position (5, 6) shows what (1, 2) of the
            // 4 x 4 cell holds.
            EXPECT_EQ(p->cells[1][at], p->cells[1][std::size_t((j % 4) * 16 + i % 4)]);
            // A threshold is the index of the first light cell divided by the cell count. Pixel
            // (0, 0) turns light in cell 1, so 1 / 4 = 0.25; one that is light from the start gets
            // 0, one that stays dark gets 1, and the rest turn light in cell 2, giving 0.5.
            const double expected = (i % 4 == 0 && j % 4 == 0) ? 0.25
                : (i % 4 == 1 && j % 4 == 0)                   ? 1.0
                : (i % 4 == 2 && j % 4 == 0)                   ? 0.0
                                                               : 0.5;
            EXPECT_EQ(p->thresholdMap[at], expected) << i << "," << j;
        }
}

TEST(CustomDitherPatternTest, RefusesPicturesThatAreNotStrips)
{
    // A strip 16 wide and 17 high has no room for even one square cell.
    EXPECT_FALSE(CustomDitherPattern::makeFromBitmap(16, 17, strip(16, 17, [](int, int, int) { return true; }), "x"));
    EXPECT_FALSE(CustomDitherPattern::makeFromBitmap(0, 0, {}, "x"));
    EXPECT_FALSE(CustomDitherPattern::makeFromBitmap(-4, 2, {}, "x"));
    // Too many cells for a pattern: refused before anything is allocated.
    EXPECT_FALSE(CustomDitherPattern::makeFromBitmap(2000000000, 1, {}, "x"));

    const std::uint8_t black[4] = {0, 0, 0, 0};
    const auto dot = CustomDitherPattern::makeFromBitmap(1, 1, black, "dot");
    ASSERT_TRUE(dot);
    // One dark pixel spreads over all 256 positions, and as it never turns light its threshold is
    // 1. Its alpha of 0 does not make it light.
    EXPECT_EQ(dot->cells[0], std::vector<bool>(256, true));
    EXPECT_EQ(dot->thresholdMap, std::vector<double>(256, 1.0));
    // Bytes that stop short read as light pixels.
    const auto cut = CustomDitherPattern::makeFromBitmap(2, 1, std::span(black, 4), "cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->cells[1], std::vector<bool>(256, false));
}

TEST(CustomDitherPatternTest, NamesFromFileNames)
{
    // The folder and the last extension are dropped, underscores become spaces, and words get a
    // capital followed by small letters. Only the final extension goes, so "v2" stays in the last
    // example.
    EXPECT_EQ(CustomDitherPattern::nameFromFileName("light_dots.png"), "Light Dots");
    EXPECT_EQ(CustomDitherPattern::nameFromFileName("/some/dir/light_dots"), "Light Dots");
    EXPECT_EQ(CustomDitherPattern::nameFromFileName("dither_pattern_0"), "Dither Pattern 0");
    EXPECT_EQ(CustomDitherPattern::nameFromFileName("BIG_waves.v2.PNG"), "Big Waves.v2");
}

TEST(ColorPickerModeTest, StoredValuesAndFieldColours)
{
    ASSERT_EQ(allColorPickerModes.size(), 7u);
    // Stored names must survive a round trip, or a saved mode could not be restored. Matching is
    // exact, including case, as "Bl" and "BL" show below.
    for (auto mode : allColorPickerModes) EXPECT_EQ(colorPickerModeFromStoredValue(storedValue(mode)), mode);
    EXPECT_EQ(colorPickerModeFromStoredValue("Bl"), ColorPickerMode::blue);
    EXPECT_EQ(colorPickerModeFromStoredValue("b"), std::nullopt);
    EXPECT_EQ(colorPickerModeFromStoredValue("BL"), std::nullopt);
    // The channel named by the mode stays fixed. Of the other two, the first grows with x and the
    // second falls with y: at (0.5, 0.25) they are 0.5 * 255 = 127.5 and 0.75 * 255 = 191.25. The
    // results are not rounded.
    EXPECT_EQ(fieldColor(ColorPickerMode::green, 0, 0, 9, 40, 9), (FieldRGB {0, 40, 255}));
    EXPECT_EQ(fieldColor(ColorPickerMode::green, 1, 1, 9, 40, 9), (FieldRGB {255, 40, 0}));
    EXPECT_EQ(fieldColor(ColorPickerMode::red, 0.5, 0.25, 7, 0, 0), (FieldRGB {7, 127.5, 191.25}));
    EXPECT_EQ(fieldColor(ColorPickerMode::blue, 0.5, 0.25, 0, 0, 3), (FieldRGB {127.5, 191.25, 3}));
}

} // namespace
} // namespace ferno
