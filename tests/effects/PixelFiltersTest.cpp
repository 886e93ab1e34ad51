/*
 * Runs the selection stroke, normal map, anti-alias and palette zone filters on inputs small
 * enough to work out by hand, then compares exact colours and counts. Counting the pixels that
 * differ from the input says how much a filter painted, and single pixel reads say where. The
 * tests share only constants and a rectangle helper, so none depends on another having run.
 */
#include "EffectTestSupport.h"

#include "effects/IndexedZones.h"
#include "effects/PixelFilters.h"
#include "effects/SelectionStroke.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace effecttest;

constexpr PixelColor ink {10, 20, 30, 255};
// Numbers name the cells of a 3 x 3 block read row by row: 1 is above, 3 is left. Cell 4, the
// centre, has no direction and paints nothing.
const std::set<int> allSides {0, 1, 2, 3, 5, 6, 7, 8};

Selection rect(double x, double y, double w, double h)
{
    Selection s;
    s.bounds = Rect {{x, y}, {w, h}};
    return s;
}

TEST(SelectionStroke, BandShapesBySideStyleAndLocation)
{
    const PixelBuffer canvas(12, 12);
    const Selection four = rect(4, 4, 4, 4);
    // Four sides of 4 pixels make 16 outside; pixelPerfect adds the four corners for 20. Inside,
    // the outermost ring is 16 - 4 = 12. The huge width must neither overflow nor run past the
    // canvas: it paints the 144 - 16 unselected pixels.
    struct Case {
        std::int64_t width;
        std::set<int> sides;
        StrokePixelStyle style;
        StrokeLocation location;
        int painted;
    } cases[] = {
        {1, allSides, StrokePixelStyle::staircase, StrokeLocation::outside, 16},
        {1, allSides, StrokePixelStyle::pixelPerfect, StrokeLocation::outside, 20},
        {1, {1}, StrokePixelStyle::pixelPerfect, StrokeLocation::outside, 4},
        {1, {7}, StrokePixelStyle::staircase, StrokeLocation::outside, 4},
        {1, {4}, StrokePixelStyle::staircase, StrokeLocation::outside, 0},
        {1, {}, StrokePixelStyle::staircase, StrokeLocation::outside, 0},
        {0, allSides, StrokePixelStyle::staircase, StrokeLocation::outside, 0},
        {1, allSides, StrokePixelStyle::staircase, StrokeLocation::inside, 12},
        {std::int64_t(1) << 50, allSides, StrokePixelStyle::pixelPerfect, StrokeLocation::outside, 144 - 16},
    };
    for (const Case& c : cases) {
        const PixelBuffer out = strokeSelection(canvas, KernelSelection(&four), c.width, c.sides, ink, c.style, c.location);
        EXPECT_EQ(changedPixels(canvas, out), c.painted) << c.width << " " << c.sides.size();
        EXPECT_TRUE(tilesMatchPixels(out));
    }
    const PixelBuffer above = strokeSelection(canvas, KernelSelection(&four), 1, {1}, ink, StrokePixelStyle::staircase,
        StrokeLocation::outside);
    for (int x = 4; x < 8; ++x) EXPECT_EQ(above.pixelColor(x, 3), ink);
}

TEST(SelectionStroke, InsideBandsAndTheCanvasEdge)
{
    const PixelBuffer canvas(12, 12);
    const Selection three = rect(4, 4, 3, 3), seven = rect(2, 2, 7, 7);
    // Two pixels in from each side covers the 3 x 3 square completely, with overlapping bands
    // still counted once. The 7 x 7 square keeps a 3 x 3 core around (5, 5).
    for (auto style : {StrokePixelStyle::staircase, StrokePixelStyle::pixelPerfect}) {
        EXPECT_EQ(changedPixels(canvas, strokeSelection(canvas, KernelSelection(&three), 2, allSides, ink, style,
                                            StrokeLocation::inside)), 9);
        const PixelBuffer out = strokeSelection(canvas, KernelSelection(&seven), 2, allSides, ink, style, StrokeLocation::inside);
        EXPECT_EQ(changedPixels(canvas, out), 49 - 9);
        EXPECT_EQ(out.pixel(5, 5), 0u);
    }
    // Touching the left edge: the picture's outside is not an unselected neighbour.
    const Selection edge = rect(0, 2, 3, 3);
    // Side 3 looks left: columns 1 and 2 have selected neighbours there and column 0 has only the
    // canvas edge, so nothing is painted.
    const PixelBuffer left = strokeSelection(canvas, KernelSelection(&edge), 1, {3}, ink, StrokePixelStyle::staircase,
        StrokeLocation::inside);
    EXPECT_EQ(changedPixels(canvas, left), 0);
    // The selection is in canvas coordinates: a cel at (2, 2) sees it moved up-left.
    const PixelBuffer moved = strokeSelection(canvas, KernelSelection(&three, 2, 2), 1, {1}, ink,
        StrokePixelStyle::staircase, StrokeLocation::outside);
    EXPECT_EQ(moved.pixelColor(2, 1), ink);
    // A transparent colour erases the band.
    const PixelBuffer full = PixelBuffer::filled(12, 12, white.packed());
    EXPECT_EQ(strokeSelection(full, KernelSelection(&three), 1, allSides, PixelColor {}, StrokePixelStyle::staircase,
                  StrokeLocation::outside).pixel(5, 3), 0u);
}

TEST(NormalMap, FlatAreasAndSlopes)
{
    const PixelBuffer lone = picture(5, 3, {{2, 1, white}});
    PixelBuffer dark = PixelBuffer::filled(5, 3, black.packed());
    dark.writePixel(2, 1, white);
    const PixelBuffer map = makeNormalMap(dark, {}, 2.0);
    // A level normal has x = 0, and (0 + 1) / 2 * 255 = 127.5 is stored as 127, cut and not
    // rounded. Beside the white pixel the colours fit (-2, 0, 1) at unit length: x = -0.894 gives
    // 13, z = 0.447 gives 184.
    EXPECT_EQ(map.pixelColor(0, 0), (PixelColor {127, 127, 255, 255}));
    EXPECT_EQ(map.pixelColor(1, 1), (PixelColor {13, 127, 184, 255}));
    EXPECT_EQ(map.pixelColor(3, 1), (PixelColor {241, 127, 184, 255}));
    // Alpha plays no part: the transparent picture reads as black.
    EXPECT_EQ(changedPixels(map, makeNormalMap(lone, {}, 2.0)), 0);
    const Selection one = rect(0, 0, 1, 1);
    const PixelBuffer part = makeNormalMap(dark, KernelSelection(&one), 2.0);
    EXPECT_EQ(part.pixelColor(0, 0).a, 255);
    // The source pixel here is opaque black, so zero shows that unselected pixels are left empty,
    // not copied from the input.
    EXPECT_EQ(part.pixel(1, 0), 0u);
    EXPECT_EQ(makeNormalMap(PixelBuffer(0, 4), {}, 2.0).height(), 4);
}

TEST(SelectiveAntiAlias, FillsTheNotchesOfOnePixelSteps)
{
    const PixelColor a {200, 0, 0, 255}, b {0, 200, 0, 255};
    const PixelBuffer pair = picture(20, 20, {{10, 10, a}, {11, 10, b}});
    const PixelBuffer out = selectiveAntiAlias(pair, {}, 1.0);
    EXPECT_EQ(changedPixels(pair, out), 4);
    // An empty pixel takes the colour diagonal to it, not the one it touches: (11, 11) lies under
    // b but gets a.
    EXPECT_EQ(out.pixelColor(11, 11), (PixelColor {200, 0, 0, 50}));
    EXPECT_EQ(out.pixelColor(11, 9), (PixelColor {200, 0, 0, 50}));
    EXPECT_EQ(out.pixelColor(10, 11), (PixelColor {0, 200, 0, 50}));
    // A higher strength gives a fainter pixel: alpha 114 at 0.5, but 50 at 1.0.
    EXPECT_EQ(selectiveAntiAlias(pair, {}, 0.5).pixelColor(11, 11).a, 114);

    // A lone pixel or a diagonal pair has no two pixels side by side, so nothing is added. In the
    // picture two pixels wide both columns are border columns, which stay as they are.
    struct Case {
        PixelBuffer picture;
        double strength;
        int added;
    } cases[] = {
        {picture(20, 20, {{10, 10, a}}), 1.0, 0},
        {picture(20, 20, {{10, 10, a}, {11, 11, a}}), 1.0, 0},
        {picture(20, 20, {{10, 10, a}, {11, 10, a}, {11, 11, a}}), 1.0, 4}, // the inner corner (10, 11) stays empty
        {PixelBuffer::filled(6, 6, a.packed()), 1.0, 0},
        {pair, 0.0, 0},
        {pair, 3.0, 0}, // a strength that would make the alpha negative adds nothing
        {picture(2, 20, {{0, 10, a}, {1, 10, a}}), 1.0, 0},
        {picture(20, 20, {{0, 0, a}, {1, 0, a}}), 1.0, 1}, // (1, 1) only: (0, 1) lies on the border column
    };
    for (const Case& c : cases) EXPECT_EQ(changedPixels(c.picture, selectiveAntiAlias(c.picture, {}, c.strength)), c.added);
    EXPECT_EQ(selectiveAntiAlias(cases[2].picture, {}, 1.0).pixel(10, 11), 0u);
}

TEST(IndexedZones, ZonesAnchorAtTheirFirstValue)
{
    const Palette twoApart("p", {PixelColor {0, 0, 0, 255}, PixelColor {255, 0, 0, 255}});
    EXPECT_EQ(makeIndexedHueThemes(twoApart, ColorPickerMode::red).size(), 2u);
    const Palette twoNear("p", {PixelColor {0, 0, 0, 255}, PixelColor {100, 0, 0, 255}});
    const auto one = makeIndexedHueThemes(twoNear, ColorPickerMode::red);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].componentValue, 50.0 / 255.0, 1e-12);

    // 1.0, 0.96, 0.92, 0.88 in a palette of 40 (threshold 0.05) and many low values.
    std::vector<PixelColor> colors {{255, 0, 0, 255}, {245, 0, 0, 255}, {235, 0, 0, 255}, {224, 0, 0, 255}};
    while (colors.size() < 40) colors.push_back({0, 0, 0, 255});
    // Distance counts from a zone's first value: 0.92 is 0.08 from 1.0 and opens a second zone,
    // though only 0.04 from 0.96. Measuring from the previous value would chain all four into one.
    // The zeros form the third zone.
    const auto zones = makeIndexedHueThemes(Palette("p", colors), ColorPickerMode::red);
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_NEAR(zones[0].componentValue, (255 + 245) / 2.0 / 255.0, 1e-12);
    EXPECT_NEAR(zones[1].componentValue, (235 + 224) / 2.0 / 255.0, 1e-12);
    EXPECT_TRUE(makeIndexedHueThemes(Palette(), ColorPickerMode::hue).empty());
}

TEST(IndexedZones, NearestIndexTakesTheFirstOfEqualColours)
{
    const Palette p("p", {PixelColor {9, 9, 9, 255}, PixelColor {50, 60, 70, 255}, PixelColor {50, 60, 70, 255}});
    // Entries 1 and 2 are equally near and the lower index wins. An empty palette also gives 0, so
    // the result alone does not show that a colour was found.
    EXPECT_EQ(nearestPaletteIndex(52, 60, 70, p), 1);
    EXPECT_EQ(nearestPaletteIndex(0, 0, 0, Palette()), 0);
}

} // namespace
} // namespace ferno
