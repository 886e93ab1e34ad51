/*
 * Checks the pickers that are limited to a palette's colours: square zone maps and their cache,
 * bands, grey steps and the compact palette. A zone map gives each cell of a square, stored row by
 * row, the index of a palette colour, and gives each zone that won cells a centre in 0 to 1
 * coordinates. The pick, snap and sync calls read that map and write the cursor or channels passed
 * to them. Indices refer to the palette with its empty slots counted, so skipping a slot never
 * renumbers the colours after it.
 */
#include "kit/IndexedPickers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ferno;

namespace {

const PixelColor red {255, 0, 0, 255};
const PixelColor black {0, 0, 0, 255};
const PixelColor white {255, 255, 255, 255};
const PixelColor slot = Palette::emptySlotColor;

// A count for index 0 does not prove that a zone exists: a map without usable colours is filled
// with 0 as well. Only a missing centre tells the two apart.
int zoneCells(const IndexedZoneMap& map, int index)
{
    return int(std::count(map.cells.begin(), map.cells.end(), index));
}

} // namespace

TEST(ZoneMap, EmptyPalettesAndEmptySlotsMakeNoZones)
{
    const ColorChannels c {0, 1, 1, 255, 0, 0};
    for (const std::vector<PixelColor>& palette : {std::vector<PixelColor> {}, std::vector<PixelColor> {slot, slot}}) {
        const IndexedZoneMap map = buildZoneMap(ColorPickerMode::hue, c, palette, 9);
        // 9 cells a side make 81, all holding the filler 0.
        EXPECT_EQ(map.cells, std::vector<int>(81, 0));
        for (const auto& centre : map.zoneCenters) EXPECT_FALSE(centre.has_value());
        // Both start from known values, so the checks can show that a refused pick leaves channels
        // and cursor untouched.
        ColorChannels picked = c;
        PickerPoint cursor {0.5, 0.5};
        EXPECT_FALSE(pickZone(map, ColorPickerMode::hue, picked, cursor, 0.3, 0.3));
        EXPECT_EQ(picked, c);
        EXPECT_EQ(cursor, (PickerPoint {0.5, 0.5}));
        snapCursorToNearestZone(map, cursor);
        EXPECT_EQ(cursor, (PickerPoint {0.5, 0.5}));
    }
    // A slot beside real colours keeps its index but never wins a cell.
    const std::vector palette {slot, black, white};
    const IndexedZoneMap map = buildZoneMap(ColorPickerMode::hue, c, palette, 10);
    EXPECT_EQ(zoneCells(map, 0), 0);
    EXPECT_FALSE(map.zoneCenters[0].has_value());
    EXPECT_GT(zoneCells(map, 1), 0);
    // Black and white together own all 10 * 10 cells, so none was left to the slot.
    EXPECT_EQ(zoneCells(map, 1) + zoneCells(map, 2), 100);
}

TEST(ZoneMap, DuplicatesGoToTheLowerIndexAndUnreachedColoursHaveNoCentre)
{
    const ColorChannels c {0, 1, 1, 255, 0, 0};
    // In hue mode at hue 0 the square holds only reds, whites, greys and black:
    // pure green is nearest to no sample.
    const std::vector palette {white, white, black, PixelColor {0, 255, 0, 255}};
    const IndexedZoneMap map = buildZoneMap(ColorPickerMode::hue, c, palette, 10);
    EXPECT_GT(zoneCells(map, 0), 0);
    // Both whites are equally near to every sample; the tie goes to index 0, which leaves index 1
    // without cells or a centre.
    EXPECT_EQ(zoneCells(map, 1), 0);
    EXPECT_FALSE(map.zoneCenters[1].has_value());
    EXPECT_FALSE(map.zoneCenters[3].has_value());
    ASSERT_TRUE(map.zoneCenters[0].has_value());
    // White's zone is the top-left; its centre is the mean of its cells' middles.
    double sx = 0, sy = 0;
    int n = 0;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
            if (map.cells[std::size_t(j * 10 + i)] == 0) sx += i / 10.0, sy += j / 10.0, ++n;
    // The sums use each cell's left and top edge. Adding half a cell, 0.05, once to the mean
    // equals adding it to every term: column 3 starts at 0.3 and has its middle at 0.35.
    EXPECT_DOUBLE_EQ(map.zoneCenters[0]->first, 0.05 + sx / n);
    EXPECT_DOUBLE_EQ(map.zoneCenters[0]->second, 0.05 + sy / n);

    // The slice snap skips the centreless zones.
    PickerPoint cursor {1, 0.3};
    snapCursorToNearestZone(map, cursor);
    // Either remaining centre is accepted, since the point here is only that zones 1 and 3 are
    // passed over.
    EXPECT_TRUE((cursor == PickerPoint {map.zoneCenters[0]->first, map.zoneCenters[0]->second})
        || (cursor == PickerPoint {map.zoneCenters[2]->first, map.zoneCenters[2]->second}));
}

TEST(ZoneMap, RGBSamplesTruncate)
{
    const ColorChannels c {0, 0, 0, 100.9, 0, 0};
    // 0.5 * 255 = 127.5 becomes 127 and 100.9 becomes 100; rounding would give 128 and 101.
    EXPECT_EQ(zoneSampleColor(ColorPickerMode::red, c, 0.5, 0.5), (RGBBytes {100, 127, 127}));
    EXPECT_EQ(squareColor(ColorPickerMode::red, c, 0.5, 0.5), (RGBBytes {101, 128, 128})); // the continuous one rounds
}

TEST(ZoneMap, PicksWriteTheZoneCentrePerMode)
{
    // Red mode at red 0: the square spans green (x) and blue (up).
    const std::vector palette {black, PixelColor {0, 255, 0, 255}, PixelColor {0, 0, 255, 255}};
    const ColorChannels c {0, 0, 0, 0, 0, 0};
    const IndexedZoneMap map = buildZoneMap(ColorPickerMode::red, c, palette, 10);
    ColorChannels picked = c;
    PickerPoint cursor;
    ASSERT_TRUE(pickZone(map, ColorPickerMode::red, picked, cursor, 1, 1)); // x = 1: the last column
    // y = 1 lands in the last row just as x = 1 lands in the last column, giving cell 99. Green is
    // at its highest there and blue at its lowest, so pure green, index 1, wins.
    const int k = map.cells[9 * 10 + 9];
    EXPECT_EQ(k, 1);
    // The cursor jumps to the zone's centre, not to the point that was clicked.
    EXPECT_EQ(cursor.x, map.zoneCenters[1]->first);
    EXPECT_DOUBLE_EQ(picked.green, map.zoneCenters[1]->first * 255);
    // y grows downwards while blue grows upwards, hence 1 - y.
    EXPECT_DOUBLE_EQ(picked.blue, (1 - map.zoneCenters[1]->second) * 255);
    EXPECT_EQ(picked.red, 0);

    // Tint/shade: a zone in the lower half writes brightness below 1, the upper half 1.
    const std::vector tones {white, red, black};
    const ColorChannels t {0, 1, 1, 255, 0, 0};
    const IndexedZoneMap toneMap = buildZoneMap(ColorPickerMode::tintShade, t, tones, 20);
    // Separate copies, both starting at brightness 1, keep the first pick from affecting the
    // second.
    ColorChannels lower = t, upper = t;
    ASSERT_TRUE(pickZone(toneMap, ColorPickerMode::tintShade, lower, cursor, 0.1, 0.98));
    EXPECT_GT(cursor.y, 0.5);
    EXPECT_LT(lower.brightness, 1);
    ASSERT_TRUE(pickZone(toneMap, ColorPickerMode::tintShade, upper, cursor, 0.1, 0.02));
    EXPECT_LE(cursor.y, 0.5);
    EXPECT_EQ(upper.brightness, 1);
}

TEST(ZoneMap, CursorFollowsTheSelectedColourSkippingSlots)
{
    const std::vector palette {slot, white, black};
    const IndexedZoneMap map = buildZoneMap(ColorPickerMode::hue, {0, 1, 1, 255, 0, 0}, palette, 10);
    PickerPoint cursor {0.5, 0.5};
    syncCursorToSelection(map, palette, PixelColor {2, 2, 2, 255}, cursor); // black, not the (1, 1, 1) slot
    EXPECT_EQ(cursor, (PickerPoint {map.zoneCenters[2]->first, map.zoneCenters[2]->second}));
    // Even the slot's own value resolves to black at index 2, and a palette of slots alone gives
    // no index.
    EXPECT_EQ(nearestPickerPaletteIndex(1, 1, 1, palette), 2);
    EXPECT_EQ(nearestPickerPaletteIndex(1, 1, 1, std::vector {slot}), std::nullopt);
}

TEST(ZoneMap, CacheReusesEqualKeysAndDropsTheOldest)
{
    ZoneMapCache cache;
    const std::vector palette {white, black, red};
    ColorChannels c {0.2, 0.5, 0.5, 10, 20, 30};
    cache.map(ColorPickerMode::hue, c, palette, 30);
    c.saturation = 0.9; // not part of the hue-mode map
    c.hue = 0.2;
    cache.map(ColorPickerMode::hue, c, palette, 30);
    EXPECT_EQ(cache.builds(), 1);
    // This compares the reused map with a fresh one built at the new saturation, which shows that
    // leaving saturation out of the key is sound. The count of 2 further down also shows that this
    // call built nothing.
    EXPECT_EQ(cache.map(ColorPickerMode::hue, c, palette, 30).cells,
        buildZoneMap(ColorPickerMode::hue, c, palette, 30).cells);
    const std::vector other {white, black};
    // Same mode, channels and size, but another palette: that alone makes a new key.
    cache.map(ColorPickerMode::hue, c, other, 30);
    EXPECT_EQ(cache.builds(), 2);
    for (double h : {0.3, 0.4, 0.5, 0.6}) {
        c.hue = h;
        cache.map(ColorPickerMode::hue, c, palette, 30);
    }
    // Two builds so far plus one for each of the four new hues.
    EXPECT_EQ(cache.builds(), 6);
    c.hue = 0.2;
    cache.map(ColorPickerMode::hue, c, palette, 30); // pushed out by the four newer ones
    EXPECT_EQ(cache.builds(), 7);
}

TEST(IndexedBands, OneBandCentresTheThumbAndEveryPickWritesIt)
{
    const std::vector palette {PixelColor {200, 10, 10, 255}, slot};
    const auto bands = indexedBands(palette, ColorPickerMode::red);
    ASSERT_EQ(bands.size(), 1u); // the slot makes no band
    ColorChannels c {0, 0, 0, 0, 0, 0};
    // A single band fills the whole strip, so its middle is 0.5 even though red is 0 and the
    // band's value is 200.
    EXPECT_EQ(bandThumbPosition(bands, ColorPickerMode::red, c), 0.5);
    // 7.0 lies past the end of the strip and still picks the last band.
    for (double t : {0.0, 0.5, 1.0, 7.0}) {
        // Reset each time, so that a pick which wrote nothing could not pass on the previous
        // value.
        c.red = 0;
        ASSERT_TRUE(pickBand(bands, ColorPickerMode::red, c, t));
        EXPECT_DOUBLE_EQ(c.red, 200);
    }
    EXPECT_EQ(bandThumbPosition({}, ColorPickerMode::red, c), 0.5);
    EXPECT_FALSE(pickBand({}, ColorPickerMode::hue, c, 0.5));

    // Bands run top first by descending value; tint/shade drives the hue.
    const std::vector three {PixelColor {0, 0, 255, 255}, red, PixelColor {0, 255, 0, 255}};
    const auto hues = indexedBands(three, ColorPickerMode::tintShade);
    ASSERT_FALSE(hues.empty());
    ColorChannels h {};
    pickBand(hues, ColorPickerMode::tintShade, h, 0);
    EXPECT_DOUBLE_EQ(h.hue, hues[0].componentValue); // the top band is the highest hue
    EXPECT_GE(hues[0].componentValue, hues.back().componentValue);
    // The thumb sits in the middle of the top band; with three bands that would be 0.5 / 3, about
    // 0.167.
    EXPECT_DOUBLE_EQ(bandThumbPosition(hues, ColorPickerMode::tintShade, h), 0.5 / double(hues.size()));
}

TEST(GreySteps, MarkersAndDrags)
{
    struct Case {
        double level;
        int steps;
        int row;
        bool onStep;
    };
    // Row 0 is white and the last row black, so the row is steps - 1 - round(level * (steps - 1)).
    // For 0.5 with 5 steps that is 4 - round(2) = 2. A marker is on its step only when the level
    // nearly equals the step's own: 0.502 is 0.002 away from 0.5 and fails.
    const Case cases[] = {
        {0.5, 2, 0, false}, // round(0.5) = 1: the white step, hollow
        {0.5, 3, 1, true},
        {0.5, 5, 2, true},
        {0.5005, 3, 1, true}, // within 0.001
        {0.502, 3, 1, false},
        {0, 8, 7, true},
        {1, 256, 0, true},
    };
    for (const Case& c : cases) {
        const GreyStepMarker m = greyStepMarker(c.level, c.steps);
        EXPECT_EQ(m.row, c.row) << c.level << " / " << c.steps;
        EXPECT_EQ(m.onStep, c.onStep) << c.level << " / " << c.steps;
    }
    EXPECT_EQ(greyLevelForDrag(500, 100, 8), 0); // past the bottom: black
    EXPECT_EQ(greyLevelForDrag(-5, 100, 8), 1);
    // Three rows share a height of 100, so 50 falls in the middle one, whose level is 0.5.
    EXPECT_DOUBLE_EQ(greyLevelForDrag(50, 100, 3), 0.5);
    EXPECT_EQ(greyStepLevel(0, 16), 1);
    // NaN counts as black, the bottom row of four. It needs handling before any conversion to an
    // integer, which is undefined for NaN.
    EXPECT_EQ(greyStepMarker(std::numeric_limits<double>::quiet_NaN(), 4).row, 3);
}

TEST(CompactPalette, CellsSkipSlotsAndTooltipsNameTheSwatch)
{
    Palette p;
    for (int i = 0; i < 25; ++i) p.colors.push_back({std::uint8_t(i), 0, 0, 255});
    // Inserting at 3 moves the later colours up by one: the palette now has 26 entries, and the
    // colour that was at 3 is at 4.
    p.colors.insert(p.colors.begin() + 3, slot);
    p.colorNames[4] = "Rust";
    const auto cells = compactPaletteCells(p);
    ASSERT_EQ(cells.size(), 25u); // rows of 10, 10 and 5
    EXPECT_EQ(cells[3], 4); // the slot is left out, the numbering kept
    // The number is the palette index plus one with the slot counted, although index 9 is only the
    // ninth swatch shown.
    EXPECT_EQ(compactSwatchTooltip(p, 9), "Color 10");
    EXPECT_EQ(compactSwatchTooltip(p, 4), "Rust");
}
