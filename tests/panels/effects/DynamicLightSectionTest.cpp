/*
 * Checks the dynamic light section without a window: the ramp picture it draws, the edits of the
 * band list, and the number fields. The picture tests read single pixels and curve ends from the
 * RGBA buffer, using opaque primary colours so that a band can be told from the checkerboard. One
 * test renders a real light and compares its colours with those of the preview, which ties the
 * editor's default bands to the renderer. The band functions return an empty optional when an edit
 * is refused, and the field functions write into the effect with ranges applied.
 */
#include "panels/effects/DynamicLightSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace ferno {
namespace {

constexpr PixelColor red {255, 0, 0, 255}, green {0, 255, 0, 255}, blue {0, 0, 255, 255};

// The other fields keep the values that make gives a dynamic light, so the tests see the default
// mode, angle and intensity.
LayerEffect lightWith(std::vector<PixelColor> bands)
{
    LayerEffect e = LayerEffect::make(LayerEffectType::dynamicLight);
    e.dlBands = std::move(bands);
    return e;
}

// Rows follow each other without padding, four bytes to a pixel. The caller must stay inside the
// picture, as nothing is checked here.
PixelColor pixel(const LightRampPicture& p, int x, int y)
{
    const std::uint8_t* px = &p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4];
    return {px[0], px[1], px[2], px[3]};
}

// Blue is left out of the comparison because the checker greys are slightly bluish, such as (51,
// 51, 54). The primary band colours never match, since their red and green differ or are both 0.
bool isChecker(PixelColor c) { return c.r == c.g && (c.r == 51 || c.r == 36 || c.r == 18); }

TEST(LightRampPicture, GeometryCaptionsAndTheCheckerboardAlone)
{
    const LightRampPicture wide = lightRampPicture(lightWith({red, green}), 600, 200);
    // These numbers fix the disc for the tests below: centred at (300, 110) with radius 77, it
    // spans y 33 to 187.
    EXPECT_DOUBLE_EQ(wide.centerX, 300);
    EXPECT_DOUBLE_EQ(wide.centerY, 110);
    EXPECT_DOUBLE_EQ(wide.radius, 77);
    EXPECT_TRUE(wide.hasDisc);
    EXPECT_FALSE(wide.showsDiffuseCaption);

    const LightRampPicture empty = lightRampPicture(lightWith({}), 600, 200);
    EXPECT_TRUE(empty.showsAddBandCaption);
    EXPECT_FALSE(empty.hasDisc);
    EXPECT_TRUE(empty.curves.empty());
    // The step of 7 samples the whole area without visiting each of the 120000 pixels.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 600; x += 7) ASSERT_TRUE(isChecker(pixel(empty, x, y))) << x << "," << y;
    EXPECT_EQ(pixel(empty, 0, 0), (PixelColor {51, 51, 54, 255}));
    EXPECT_EQ(pixel(empty, 6, 0), (PixelColor {36, 36, 38, 255}));

    // Too narrow for a disc (r ≤ 0): the checkerboard only, nothing divides by zero.
    for (const char* mode : {"directional", "diffuse"}) {
        // Three bands are present here, so the missing disc and curves come from the width of 15
        // and not from an empty list.
        LayerEffect e = lightWith({red, green, blue});
        e.dlMode = mode;
        const LightRampPicture narrow = lightRampPicture(e, 15, 200);
        EXPECT_FALSE(narrow.hasDisc) << mode;
        EXPECT_TRUE(narrow.curves.empty()) << mode;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 15; ++x) ASSERT_TRUE(isChecker(pixel(narrow, x, y)));
    }
    // A width of 0 leaves no pixels at all, unlike the narrow picture, which is still filled.
    EXPECT_TRUE(lightRampPicture(lightWith({red}), 0, 200).rgba.empty());
}

TEST(LightRampPicture, DirectionalDiscFollowsTheLight)
{
    // One band fills the disc; its curve ends at the centre.
    const LightRampPicture one = lightRampPicture(lightWith({red}), 600, 200);
    // The samples lie 0, 60, 70 and about 64 pixels from the centre, all inside the radius of 77.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {{300, 110}, {240, 110}, {300, 40}, {350, 150}})
        EXPECT_EQ(pixel(one, x, y), red) << x << "," << y;
    ASSERT_EQ(one.curves.size(), 1u);
    EXPECT_NEAR(one.curves[0].end.x, 300, 1e-9);
    EXPECT_NEAR(one.curves[0].end.y, 110, 1e-9);
    EXPECT_EQ(one.curves[0].start, (Point {15, 0}));
    // The control point is halfway across: (15 + 300) / 2 = 157.5.
    EXPECT_NEAR(one.curves[0].control.x, 157.5, 1e-9);
    EXPECT_NEAR(one.curves[0].control.y, 49, 1e-9);

    // Three bands at the default angle: B[0] at the upper right, B[2] at the lower left.
    const LightRampPicture three = lightRampPicture(lightWith({red, green, blue}), 600, 200);
    // Screen y grows downward, so 110 - 45 is above the centre. The offset puts the sample about
    // 64 pixels out, still within the disc.
    EXPECT_EQ(pixel(three, 300 + 45, 110 - 45), red);
    EXPECT_EQ(pixel(three, 300 - 45, 110 + 45), blue);
    ASSERT_EQ(three.curves.size(), 3u);
    EXPECT_GT(three.curves[0].end.x, 300);
    EXPECT_LT(three.curves[0].end.y, 110);
    // The curves start 32 apart, beginning at 15: the third is at 15 + 2 * 32 = 79.
    EXPECT_EQ(three.curves[2].start.x, 79);

    // Intensity 0.5 scales by exactly 1: L 0.7 of five bands is v 3.5, band 1.
    EXPECT_EQ(directionalBandIndex(0.7, 0.5, 5), 1);
    // Band numbers run against the light: no light gives the last band, 4. Light far above the
    // range is held at band 0, so the index stays valid for the list.
    EXPECT_EQ(directionalBandIndex(0, 0.6, 5), 4);
    EXPECT_EQ(directionalBandIndex(5, 1, 5), 0);

    // A translucent band lets the checkerboard through.
    const LightRampPicture clear = lightRampPicture(lightWith({PixelColor {255, 255, 255, 0}}), 600, 200);
    // With alpha 0 the white adds nothing, even at the centre of the disc.
    EXPECT_TRUE(isChecker(pixel(clear, 300, 110)));
}

TEST(LightRampPicture, DiffuseRingsStartAtTheMagnitude)
{
    struct Case {
        std::optional<std::int64_t> magnitude;
        double share;
    };
    // The magnitude acts as a percentage of the radius held between 0.05 and 0.85; without one the
    // share is 0.32. For 50 the hole has a radius of 77 * 0.5 = 38.5.
    for (const Case& c : {Case {0, 0.05}, Case {50, 0.5}, Case {100, 0.85}, Case {std::nullopt, 0.32}}) {
        LayerEffect e = lightWith({red, green, blue});
        e.dlMode = "diffuse";
        e.dlMagnitude = c.magnitude;
        const LightRampPicture p = lightRampPicture(e, 600, 200);
        EXPECT_TRUE(p.diffuse);
        EXPECT_TRUE(p.showsDiffuseCaption);
        EXPECT_NEAR(p.innerRadius, 77 * c.share, 1e-9);
        // The outermost ring shows B[0], the innermost the last band; the middle stays unpainted.
        EXPECT_EQ(pixel(p, 300, 110 - 75), red);
        // Two pixels outside the hole is enough to clear its edge and still hit the innermost
        // ring. At share 0.85 the three rings have only 77 - 65.45 = 11.55 pixels between them, so
        // a larger offset could reach the next one.
        EXPECT_EQ(pixel(p, 300, int(110 - p.innerRadius - 2)), blue);
        EXPECT_TRUE(isChecker(pixel(p, 300, 110)));
        ASSERT_EQ(p.curves.size(), 3u);
        EXPECT_DOUBLE_EQ(p.curves[0].end.x, 300);
        EXPECT_LT(p.curves[0].end.y, p.curves[2].end.y) << "band 0's ring is the outer one";
    }
    // Another letter case is directional, without the caption.
    LayerEffect odd = lightWith({red});
    // The mode is matched exactly, capital letters included.
    odd.dlMode = "Diffuse";
    const LightRampPicture p = lightRampPicture(odd, 600, 200);
    EXPECT_FALSE(p.diffuse);
    EXPECT_FALSE(p.showsDiffuseCaption);
    EXPECT_EQ(pixel(p, 300, 110), red);
}

TEST(LightRampPicture, ManyBandsDrawOnlyTheCurvesOfShownSwatches)
{
    // The curve count follows the width of the picture, not the number of bands; 4096 bands must
    // not give 4096 curves.
    const LightRampPicture p = lightRampPicture(lightWith(std::vector<PixelColor>(4096, green)), 200, 200);
    EXPECT_EQ(p.curves.size(), 7u);
    EXPECT_EQ(pixel(p, 100, 110), green);
}

// Packs each kept pixel into one number with red in the high byte. The filter receives a pixel
// index, not a byte offset, and the ordered set is what std::includes needs later.
std::set<std::uint32_t> colourSet(const std::vector<std::uint8_t>& rgba, const std::function<bool(std::size_t)>& keep)
{
    std::set<std::uint32_t> out;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (keep(i / 4))
            out.insert(std::uint32_t(rgba[i]) << 24 | std::uint32_t(rgba[i + 1]) << 16 | std::uint32_t(rgba[i + 2]) << 8
                | rgba[i + 3]);
    return out;
}

// The colours the preview's disc shows, away from its antialiased rim.
std::set<std::uint32_t> previewColours(const LayerEffect& effect)
{
    const LightRampPicture p = lightRampPicture(effect, 300, 200);
    return colourSet(p.rgba, [&](std::size_t i) {
        // The half added to column and row measures from the middle of the pixel.
        const double dx = double(i % std::size_t(p.width)) + 0.5 - p.centerX;
        const double dy = double(i / std::size_t(p.width)) + 0.5 - p.centerY;
        // Two pixels are left off the radius because blended rim colours belong to no band.
        return std::hypot(dx, dy) < p.radius - 2;
    });
}

// The colours a light paints on a large opaque disc.
std::set<std::uint32_t> paintedColours(const LayerEffect& effect, const std::vector<PixelColor>* palette)
{
    const int side = 96;
    PixelBuffer shape(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (std::hypot(x - 47.5, y - 47.5) < 44) shape.writePixel(x, y, {255, 255, 255, 255});
    const PixelBuffer out = DynamicLight::render(shape, {&effect}, palette, 0, 0);
    const auto px = out.pixels();
    const auto in = shape.pixels();
    // The filter looks at the alpha of the input, not of the output, so pixels outside the shape
    // do not count.
    return colourSet({px.begin(), px.end()}, [&](std::size_t i) { return in[i * 4 + 3] != 0; });
}

TEST(LightBands, ThePreviewShowsTheColoursTheLightPaints)
{
    const auto& builtIn = Palette::builtInPalettes();
    const auto kilnAt
        = std::find_if(builtIn.begin(), builtIn.end(), [](const Palette& p) { return p.name == "Kiln32"; });
    // The iterator is dereferenced next, so a missing palette has to end the test here.
    ASSERT_NE(kilnAt, builtIn.end());
    const Palette& kiln = *kilnAt;
    // Without bands of its own the editor shows the seeded ones; with a
    // custom ramp, that ramp.
    const LayerEffect bare = LayerEffect::make(LayerEffectType::dynamicLight);
    // The first two cases mean something only if a new light has no bands of its own.
    ASSERT_FALSE(bare.dlBands && !bare.dlBands->empty());
    const struct {
        const char* name;
        LayerEffect effect;
        const std::vector<PixelColor>* palette;
    } cases[] = {
        {"no bands, palette", bare, &kiln.colors},
        {"no bands, no palette", bare, nullptr},
        {"custom ramp", lightWith({{20, 10, 40, 255}, {90, 60, 30, 255}, {200, 180, 90, 255}, {250, 250, 220, 255}}),
            &kiln.colors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerEffect shown = c.effect;
        // Only the preview's copy is seeded. The renderer below gets the effect without bands and
        // has to find its own defaults, so the two sets agree only if both sides derive the same
        // colours.
        if (lightBandsOf(shown).empty()) shown.dlBands = seededLightBands(c.palette);
        const std::set<std::uint32_t> preview = previewColours(shown);
        const std::set<std::uint32_t> painted = paintedColours(c.effect, c.palette);
        // Every colour painted is one the preview shows (the disc's light
        // need not reach the brightest band).
        EXPECT_GE(painted.size(), 3u);
        EXPECT_TRUE(std::includes(preview.begin(), preview.end(), painted.begin(), painted.end()));
        // Together with the subset check, this allows the preview at most one colour that the
        // light did not paint.
        EXPECT_LE(preview.size(), painted.size() + 1);
    }
}

TEST(LightBands, SeedAddRemoveAndRecolour)
{
    Palette palette("p", {red, green, blue, PixelColor {9, 9, 9, 255}});
    ColorRamp ramp;
    ramp.indices = {2, 0, 1};
    palette.ramps.push_back(ramp);
    // The default bands: shades of the fallback colour matched to the palette.
    const std::vector<PixelColor> seeded = seededLightBands(&palette.colors);
    ASSERT_EQ(seeded.size(), 5u);
    // Five bands drawn from a palette of four colours must repeat at least one; what counts is
    // that none comes from outside it.
    for (const PixelColor& c : seeded)
        EXPECT_NE(std::find(palette.colors.begin(), palette.colors.end(), c), palette.colors.end());
    EXPECT_EQ(seededLightBands(nullptr).size(), 5u);

    // With two bands the added one is opaque whatever their alpha, while a lone band is repeated
    // along with its alpha, even 0.
    EXPECT_EQ(addedLightBand({{10, 20, 30, 40}, {11, 21, 31, 41}})->back(), (PixelColor {10, 20, 30, 255}));
    EXPECT_EQ(addedLightBand({{5, 6, 7, 0}})->back(), (PixelColor {5, 6, 7, 0}));
    EXPECT_EQ(addedLightBand({})->back(), lightBandFallback);
    EXPECT_EQ(addedLightBand({{255, 255, 255, 9}, {255, 255, 255, 9}})->back(), (PixelColor {255, 255, 255, 255}));
    // Nine is the limit: eight bands accept one more, and nine refuse with an empty optional.
    EXPECT_EQ(addedLightBand(std::vector<PixelColor>(8, red))->size(), 9u);
    EXPECT_FALSE(addedLightBand(std::vector<PixelColor>(9, red)));

    const std::vector<PixelColor> abcd {red, green, blue, lightBandFallback};
    EXPECT_EQ(*removedLightBand(abcd, 3), (std::vector<PixelColor> {red, green, blue}));
    EXPECT_EQ(*removedLightBand({red, green, blue}, 1), (std::vector<PixelColor> {red, blue}));
    // Index 1 is valid here; the removal is refused because two bands must remain.
    EXPECT_FALSE(removedLightBand({red, green}, 1));
    // Four bands have indices 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(removedLightBand(abcd, 4));
    EXPECT_FALSE(removedLightBand(abcd, -1));

    EXPECT_EQ(*recolouredLightBand({red, green}, 1, blue), (std::vector<PixelColor> {red, blue}));
    EXPECT_FALSE(recolouredLightBand({red, green}, 2, blue));
    EXPECT_FALSE(recolouredLightBand({}, 0, blue));

    EXPECT_FALSE(canRemoveLightBand(2));
    EXPECT_TRUE(canRemoveLightBand(3));
    EXPECT_TRUE(showsLightAddTile(8));
    // The add tile goes away at the same count at which addedLightBand starts to refuse.
    EXPECT_FALSE(showsLightAddTile(9));
    EXPECT_EQ(lightBandCountText(1), "1 band");
    EXPECT_EQ(lightBandCountText(0), "0 bands");
    EXPECT_EQ(lightBandCountText(9), "9 bands");
}

TEST(LightBands, AVerticalDragPast24PointsArmsAndRemovesOnlyFromThreeBands)
{
    EXPECT_TRUE(lightSwatchArmed({0, 30}));
    EXPECT_TRUE(lightSwatchArmed({0, -30}));
    // The limit itself does not arm; the drag has to go beyond 24.
    EXPECT_FALSE(lightSwatchArmed({0, 24}));
    EXPECT_FALSE(lightSwatchReleaseRemoves({0, 30}, 2));
    EXPECT_TRUE(lightSwatchReleaseRemoves({0, -30}, 3));
    // Only the vertical part counts: 100 sideways and 10 down stays unarmed, although five bands
    // would allow a removal.
    EXPECT_FALSE(lightSwatchReleaseRemoves({100, 10}, 5));
}

TEST(DynamicLightFields, DefaultsRangesAndWrites)
{
    LayerEffect e = LayerEffect::make(LayerEffectType::dynamicLight);
    const std::vector<LightFieldCell> cells = dynamicLightCells(e, 64, 48);
    ASSERT_EQ(cells.size(), 6u);
    // Nothing has been written yet, so these are the values shown for a 64 by 48 canvas. The
    // anchor is its middle, (32, 24), and intensity is shown as a percentage.
    const std::vector<std::pair<LightField, double>> shown {{LightField::angle, 135}, {LightField::intensity, 60},
        {LightField::anchorX, 32}, {LightField::anchorY, 24}, {LightField::magnitude, 32}, {LightField::falloff, 1.4}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].field, shown[i].first);
        EXPECT_DOUBLE_EQ(lightFieldShown(e, cells[i].field, 64, 48), shown[i].second) << cells[i].caption;
    }
    EXPECT_EQ(cells[5].decimals, 1);
    const std::vector<LightFieldCell> odd = dynamicLightCells(e, 33, 1);
    // The middle of 33 pixels is shown as 16, not 16.5, and the upper bound is the last pixel, 32.
    // A canvas one pixel high leaves 0 as the only anchor row.
    EXPECT_DOUBLE_EQ(lightFieldShown(e, LightField::anchorX, 33, 1), 16);
    EXPECT_DOUBLE_EQ(odd[2].upper, 32);
    EXPECT_DOUBLE_EQ(odd[3].upper, 0);

    // Angles wrap instead of stopping at an end: 360 becomes 0 and -90 becomes 270.
    writeLightField(e, LightField::angle, 360);
    EXPECT_EQ(e.dlAngle, 0.0);
    writeLightField(e, LightField::angle, -90);
    EXPECT_EQ(e.dlAngle, 270.0);
    // The field takes a percentage and the effect stores a fraction. 3 would be 0.03 and is raised
    // to 0.05.
    writeLightField(e, LightField::intensity, 3);
    EXPECT_EQ(e.dlIntensity, 0.05);
    writeLightField(e, LightField::intensity, 100);
    EXPECT_EQ(e.dlIntensity, 1.0);
    writeLightField(e, LightField::falloff, 9);
    EXPECT_EQ(e.dlFalloff, 4.0);
    EXPECT_EQ(lightShadowLengthWritten(0), 1);
    // The length and colour shown are fallbacks read from an effect whose shadow fields have not
    // been written here.
    EXPECT_EQ(lightShadowLengthShown(e), 16);
    EXPECT_EQ(lightShadowColorShown(e), (PixelColor {0, 0, 0, 160}));
    EXPECT_TRUE(selectShadowBlendMode(e, "Color Dodge"));
    EXPECT_EQ(e.dlShadowBlendMode, BlendMode::colorDodge);
    EXPECT_EQ(lightShadowBlendIndex(e), 6);
    // Modes are chosen by their displayed title. The identifier is refused, and the mode set
    // before it stays.
    EXPECT_FALSE(selectShadowBlendMode(e, "colorDodge"));
    EXPECT_EQ(e.dlShadowBlendMode, BlendMode::colorDodge);
}

TEST(DynamicLightFields, TheModeCarriesThePositionIntoAbsentFields)
{
    LayerEffect e = LayerEffect::make(LayerEffectType::dynamicLight);
    e.dlAnchorX = 10;
    e.dlAnchorY = 20;
    setDynamicLightMode(e, 1);
    EXPECT_EQ(e.dlMode, "diffuse");
    EXPECT_EQ(e.dlOriginX, 10);
    EXPECT_EQ(e.dlOriginY, 20);
    const std::vector<LightFieldCell> cells = dynamicLightCells(e, 64, 48);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].caption, "Origin X");
    EXPECT_EQ(cells[3].caption, "Intensity");
    EXPECT_EQ(dynamicLightHelpLines(e).size(), 2u);
    // The origin now differs from the anchor, so switching back would reveal a copy that
    // overwrites: the anchor must still be 10, not 5.
    e.dlOriginX = 5;
    setDynamicLightMode(e, 0);
    EXPECT_EQ(e.dlMode, "directional");
    EXPECT_EQ(e.dlAngle, 135.0);
    EXPECT_EQ(e.dlFalloff, 1.4);
    EXPECT_EQ(e.dlAnchorX, 10) << "a value set for the mode stays";
    EXPECT_EQ(dynamicLightHelpLines(e).size(), 3u);

    LayerEffect bare = LayerEffect::make(LayerEffectType::dynamicLight);
    // With no anchor to carry over, the origin stays absent and the field falls back to the middle
    // of the canvas.
    setDynamicLightMode(bare, 1);
    EXPECT_FALSE(bare.dlOriginX);
    EXPECT_DOUBLE_EQ(lightFieldShown(bare, LightField::originX, 64, 48), 32);
    LayerEffect other = LayerEffect::make(LayerEffectType::dynamicLight);
    // An unknown mode gets the six cells of the directional one.
    other.dlMode = "sideways";
    EXPECT_EQ(dynamicLightCells(other, 8, 8).size(), 6u);
}

} // namespace
} // namespace ferno
