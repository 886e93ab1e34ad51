/*
 * Runs lists of layer effects over small pictures and checks the pixels, either against
 * hand-worked values or against the kernels called directly in the expected order. The pipeline
 * tests pin down what surrounds the kernels: skipped effects, list order, grouping of lights,
 * limits on settings, and the move from canvas to cel coordinates. The light tests go one level
 * lower, to light placement, colour bands and the cast shadow. The shadow search is compared with
 * a plain brute-force march kept here as the reference, so that march must not borrow the
 * shortcuts it is used to check. The tests share helpers but no mutable state.
 */
#include "EffectTestSupport.h"

#include "effects/DynamicLight.h"
#include "effects/EffectsPipeline.h"
#include "effects/GradientMirror.h"
#include "effects/NeighbourhoodKernels.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ferno {
namespace {

using namespace effecttest;

// The centre falls between pixels for an even size, and the radius of a third leaves a transparent
// margin on all sides. For size 12 the centre is 5.5 and the radius 4, so pixel (6, 6), which the
// tests sample, is well inside.
PixelBuffer disc(int size)
{
    PixelBuffer b(size, size);
    const double c = (size - 1) / 2.0, r = size / 3.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) b.writePixel(x, y, PixelColor {90, 140, 60, 255});
    return b;
}

// Sets the type and nothing else, so the tests also depend on the defaults of LayerEffect. The
// blur in the light grouping test, for example, has no radius set and is expected to match boxBlur
// with radius 1.
LayerEffect effectOf(LayerEffectType type)
{
    LayerEffect e;
    e.type = type;
    return e;
}

TEST(EffectsPipeline, NothingVisibleOrOnlyIndexShiftLeavesThePixels)
{
    const PixelBuffer b = disc(12);
    LayerEffect hidden = effectOf(LayerEffectType::fill);
    hidden.isVisible = false;
    const PixelBuffer out = applyLayerEffects({hidden, effectOf(LayerEffectType::indexShift)}, b, nullptr, 0, 0);
    EXPECT_EQ(changedPixels(b, out), 0);
    // Stricter than equal pixels: the result must also carry the generation of the input buffer.
    EXPECT_EQ(out.generation(), b.generation());
}

TEST(EffectsPipeline, EffectsRunInListOrder)
{
    const PixelBuffer b = disc(12);
    LayerEffect fill = effectOf(LayerEffectType::fill);
    fill.fillColor = PixelColor {255, 0, 0, 255};
    LayerEffect curves = effectOf(LayerEffectType::colorCurves);
    // The two points invert the channel. The disc's red of 90 would become 165, but a fill placed
    // later replaces it with 255, while a fill placed earlier hands the curve 255 and gets 0.
    curves.curvesRed = std::vector<CurvePoint> {{0, 1}, {1, 0}};
    // Fill then invert red: red 0; invert then fill: red 255.
    EXPECT_EQ(applyLayerEffects({fill, curves}, b, nullptr, 0, 0).pixelColor(6, 6).r, 0);
    EXPECT_EQ(applyLayerEffects({curves, fill}, b, nullptr, 0, 0).pixelColor(6, 6).r, 255);
}

TEST(EffectsPipeline, ConsecutiveLightsRenderInOnePass)
{
    const PixelBuffer b = disc(24);
    LayerEffect a = effectOf(LayerEffectType::dynamicLight);
    a.dlOriginX = -10, a.dlOriginY = 12;
    LayerEffect c = effectOf(LayerEffectType::dynamicLight);
    c.dlOriginX = 40, c.dlOriginY = 12;
    LayerEffect blur = effectOf(LayerEffectType::blur);
    LayerEffect d = effectOf(LayerEffectType::dynamicLight);
    d.dlMode = std::string("diffuse");

    // The blur splits the lights into two runs: a and c are neighbours and share a pass, while d
    // must shade the already blurred result.
    const PixelBuffer got = applyLayerEffects({a, c, blur, d}, b, nullptr, 0, 0);
    PixelBuffer want = DynamicLight::render(b, {&a, &c}, nullptr, 0, 0);
    want = boxBlur(want, 1);
    want = DynamicLight::render(want, {&d}, nullptr, 0, 0);
    EXPECT_EQ(changedPixels(got, want), 0);
    // One pass differs from two passes in a row: the second light would shade the first's bands.
    PixelBuffer twice = DynamicLight::render(DynamicLight::render(b, {&a}, nullptr, 0, 0), {&c}, nullptr, 0, 0);
    twice = DynamicLight::render(boxBlur(twice, 1), {&d}, nullptr, 0, 0);
    // Shows that the equality above means something: if shading one light after the other gave the
    // same picture, the test could not detect lost grouping.
    EXPECT_NE(changedPixels(got, twice), 0);
}

TEST(EffectsPipeline, AngleGradientReachesOneOnlyBeyondTheLastColumn)
{
    const PixelBuffer b = PixelBuffer::filled(10, 1, white.packed());
    LayerEffect g = effectOf(LayerEffectType::gradient);
    g.gradientColors = std::vector<PixelColor> {black, white};
    const PixelBuffer out = applyLayerEffects({g}, b, nullptr, 0, 0);
    // The position is x divided by the width, not by the width minus one, so column 9 of 10 sits
    // at 0.9. That gives 229.5, which is cut to 229; rounding would give 230.
    EXPECT_EQ(out.pixelColor(9, 0), (PixelColor {229, 229, 229, 255})); // trunc(0.9 × 255)
    EXPECT_EQ(out.pixelColor(0, 0), black);
    // One colour only: skipped.
    g.gradientColors = std::vector<PixelColor> {black};
    EXPECT_EQ(changedPixels(b, applyLayerEffects({g}, b, nullptr, 0, 0)), 0);
}

TEST(EffectsPipeline, CanvasEndPointsMoveIntoTheCel)
{
    const PixelBuffer b = PixelBuffer::filled(20, 20, white.packed());
    LayerEffect g = effectOf(LayerEffectType::gradient);
    g.gradientColors = std::vector<PixelColor> {black, white};
    g.gradientStartX = 10, g.gradientStartY = 10, g.gradientEndX = 20, g.gradientEndY = 10;
    g.gradientUseDithering = false;
    // Cel at (3.7, -2.2): canvas (10, 10) is buffer (7, 12).
    const PixelBuffer got = applyLayerEffects({g}, b, nullptr, 3.7, -2.2);
    // The cel origin loses its fraction toward zero before it is subtracted: 3.7 counts as 3 and
    // gives 10 - 3 = 7, and -2.2 counts as -2 and gives 10 + 2 = 12. The gradient runs along x for
    // 10 pixels, so row 0 can be sampled below although the start lies on row 12.
    const PixelBuffer want = applyGradientByPoints(b, 7, 12, false, "", 5, 1, {black, white}, 1, 0, 10);
    EXPECT_EQ(changedPixels(got, want), 0);
    EXPECT_EQ(got.pixelColor(7, 0), black);
    EXPECT_EQ(got.pixelColor(12, 0).r, 127);
    // Start equal to end: skipped.
    g.gradientEndX = 10;
    EXPECT_EQ(changedPixels(b, applyLayerEffects({g}, b, nullptr, 0, 0)), 0);
}

TEST(EffectsPipeline, DitheredGradientNoiseIsTheSameEverywhere)
{
    // The hash in unsigned 32-bit arithmetic: fixed values, never a signed overflow.
    EXPECT_DOUBLE_EQ(gradientNoiseValue(0, 0), 0.0);
    const double v = gradientNoiseValue(1000, 3000);
    EXPECT_EQ(v, gradientNoiseValue(1000, 3000));
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
    const PixelBuffer b = PixelBuffer::filled(16, 4, white.packed());
    const auto a = applyGradientByPoints(b, 0, 0, true, "Noise", 10, 1, {black, white}, 1, 0, 16);
    EXPECT_EQ(changedPixels(a, applyGradientByPoints(b, 0, 0, true, "Noise", 10, 1, {black, white}, 1, 0, 16)), 0);
    // Smooth with one stop posterises to 0, 0.5 and 1.
    const auto s = applyGradientByPoints(b, 0, 0, true, "Smooth", 5, 1, {black, white}, 1, 0, 16);
    for (int x = 0; x < 16; ++x) {
        const int r = s.pixelColor(x, 0).r;
        // The middle level is 0.5 × 255 = 127.5, cut to 127, so 128 would be a failure here.
        EXPECT_TRUE(r == 0 || r == 127 || r == 255) << x << " " << r;
    }
    // Stops a file could hold below zero still give a gradient.
    applyGradientByPoints(b, 0, 0, true, "Smooth", 5, -7, {black, white}, 1, 0, 16);
}

TEST(EffectsPipeline, BlurRadiusIsLimitedToHalfTheSmallerSide)
{
    // The canvas is 6 wide and 40 high, so the limit is 6 / 2 = 3. A limit taken from the longer
    // side would let the radius of 10 through.
    const PixelBuffer b = disc(6).placedOnCanvas(6, 40, {0, 0});
    LayerEffect blur = effectOf(LayerEffectType::blur);
    blur.blurRadius = 10;
    EXPECT_EQ(changedPixels(applyLayerEffects({blur}, b, nullptr, 0, 0), boxBlur(b, 3)), 0);
    blur.blurRadius = -4;
    EXPECT_EQ(changedPixels(applyLayerEffects({blur}, b, nullptr, 0, 0), b), 0);
}

TEST(EffectsPipeline, MirrorReflectsBesideTheShape)
{
    PixelBuffer b(12, 1);
    // Each column gets its own red, from 100 to 180, so a reflection can be told from a shifted
    // copy.
    for (int x = 5; x <= 9; ++x) b.writePixel(x, 0, PixelColor {std::uint8_t(x * 20), 0, 0, 255});
    LayerEffect m = effectOf(LayerEffectType::mirror);
    m.mirrorAxis = std::string("-x");
    const PixelBuffer left = applyLayerEffects({m}, b, nullptr, 0, 0);
    // Mirrored columns add up to 9, the first shape column 5 plus its neighbour 4. Column 4 takes
    // column 5 and column 0 takes column 9, so the reflection just fits.
    for (int x = 0; x <= 4; ++x) EXPECT_EQ(left.pixelColor(x, 0), b.pixelColor(9 - x, 0)) << x;
    // "+x" at the right edge: nothing fits.
    PixelBuffer edge(6, 1);
    edge.writePixel(5, 0, red);
    m.mirrorAxis = std::string("+x");
    EXPECT_EQ(changedPixels(edge, applyLayerEffects({m}, edge, nullptr, 0, 0)), 0);
}

TEST(DynamicLightEffect, CastShadowStrengthAndDefaults)
{
    // A dot at (5, 5), the light straight to its left: the first step right is at strength 1 - 1/2.
    const PixelBuffer dot = picture(12, 12, {{5, 5, red}});
    LayerEffect light = effectOf(LayerEffectType::dynamicLight);
    light.dlOriginX = 0, light.dlOriginY = 5, light.dlCastShadow = true, light.dlShadowLength = 2;
    const PixelBuffer out = DynamicLight::render(dot, {&light}, nullptr, 0, 0);
    // The full shadow alpha is 160, and step 1 of 2 halves it to 80. Step 2 has strength 1 - 2/2 =
    // 0, which is why the next pixel stays empty. By the same rule a length of 1 draws nothing.
    EXPECT_EQ(out.pixelColor(6, 5), (PixelColor {0, 0, 0, 80}));
    EXPECT_EQ(out.pixel(7, 5), 0u);
    light.dlShadowLength = 1;
    EXPECT_EQ(DynamicLight::render(dot, {&light}, nullptr, 0, 0).pixel(6, 5), 0u);
    // A length a file could hold: the march stops at the edge.
    light.dlShadowLength = std::int64_t(1) << 60;
    // Column 11 is step 6, and 6 / 2^60 is too small to lower the strength in a double, so the
    // alpha stays at the full 160.
    EXPECT_EQ(DynamicLight::render(dot, {&light}, nullptr, 0, 0).pixelColor(11, 5).a, 160);

    // Default light sits up-left of the centre by 0.7 × the larger side.
    LayerEffect plain = effectOf(LayerEffectType::dynamicLight);
    const auto resolved = DynamicLight::resolve(plain, 64, 64, 0, 0);
    // Works out to 32 - 44.8 = -12.8 on both axes, outside the picture.
    EXPECT_NEAR(resolved.ox, 32 - 0.7 * 64, 1e-9);
    EXPECT_NEAR(resolved.oy, 32 - 0.7 * 64, 1e-9);
    // Every shape pixel takes one of five default bands.
    const PixelBuffer shaded = DynamicLight::render(disc(64), {&plain}, nullptr, 0, 0);
    // The ramp is built from (200, 120, 90), not from the disc's own (90, 140, 60): default
    // shading replaces the shape's colours instead of tinting them.
    const auto bands = DynamicLight::makeBandRamp(PixelColor {200, 120, 90, 255}, nullptr, 5);
    ASSERT_EQ(bands.size(), 5u);
    std::set<std::uint32_t> seen;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (shaded.pixelColor(x, y).a) seen.insert(shaded.pixel(x, y));
    for (std::uint32_t c : seen)
        EXPECT_NE(std::find(bands.begin(), bands.end(), PixelColor::fromPacked(c)), bands.end());
    // The membership check would also pass for a disc in one flat colour; at least three bands
    // must appear.
    EXPECT_GT(seen.size(), 2u);
}

// The march as first written: every step up to the length, off-picture
// steps skipped rather than ending the ray.
std::vector<std::uint32_t> unboundedShadowSteps(
    const std::vector<std::uint8_t>& mask, int w, int h, double lx, double ly, std::int64_t length)
{
    // Holds for each pixel the smallest step at which a shadow reaches it, with 0 for none. Steps
    // count from 1, so 0 is free for that use.
    std::vector<std::uint32_t> nearest(mask.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask[std::size_t(y) * std::size_t(w) + std::size_t(x)]) continue;
            const double vx = x - lx, vy = y - ly;
            const double d = std::hypot(vx, vy);
            // A light on the pixel itself gives no direction to divide by. The negated comparison
            // also turns away a NaN distance.
            if (!(d > 0.001)) continue;
            for (std::int64_t s = 1; s <= length; ++s) {
                const double px = std::round(x + double(s) * vx / d);
                const double py = std::round(y + double(s) * vy / d);
                // Must come before the casts to size_t below, since converting a negative or
                // oversized double is undefined.
                if (!(px >= 0 && py >= 0 && px < w && py < h)) continue;
                const std::size_t i = std::size_t(py) * std::size_t(w) + std::size_t(px);
                // Shape pixels take no shadow but do not stop the ray either. Rounding can land
                // two steps on one pixel, and the smaller is kept: from (5, 5) with the light at
                // (0, 0), steps 1 and 2 reach 5.71 and 6.41, both rounding to 6, so (6, 6) keeps
                // 1.
                if (!mask[i] && (nearest[i] == 0 || nearest[i] > s)) nearest[i] = std::uint32_t(s);
            }
        }
    return nearest;
}

TEST(DynamicLightEffect, BoundedShadowMarchGivesTheSameShadow)
{
    // Shapes with holes, lights inside, beside and far outside the picture,
    // lengths shorter and longer than the picture.
    struct Shape {
        const char* name;
        int w, h;
        std::function<bool(int, int)> inside;
    };
    const Shape shapes[] = {
        {"disc", 23, 17, [](int x, int y) { return (x - 11) * (x - 11) + (y - 8) * (y - 8) <= 36; }},
        {"ring and dots", 20, 20,
            [](int x, int y) {
                const int r = (x - 9) * (x - 9) + (y - 10) * (y - 10);
                return (r >= 16 && r <= 49) || (x * 7 + y * 3) % 13 == 0;
            }},
        {"almost full", 16, 12, [](int x, int y) { return !(x == 13 && y == 2) && !(x == 0 && y == 11); }},
        {"bars", 31, 9, [](int x, int) { return x % 6 < 3; }},
    };
    const std::pair<double, double> lights[] = {{-5, -7}, {30, 4.5}, {7.3, 6.1}, {10, 400}, {-1e4, 3}};
    const std::int64_t lengths[] = {1, 2, 5, 17, 1000};
    for (const Shape& shape : shapes) {
        std::vector<std::uint8_t> mask(std::size_t(shape.w) * std::size_t(shape.h));
        for (int y = 0; y < shape.h; ++y)
            for (int x = 0; x < shape.w; ++x)
                mask[std::size_t(y) * std::size_t(shape.w) + std::size_t(x)] = shape.inside(x, y);
        for (const auto& [lx, ly] : lights)
            for (std::int64_t length : lengths)
                EXPECT_EQ(DynamicLight::castShadowSteps(mask, shape.w, shape.h, lx, ly, length),
                    unboundedShadowSteps(mask, shape.w, shape.h, lx, ly, length))
                    << shape.name << " light " << lx << "," << ly << " length " << length;
    }
}

TEST(DynamicLightEffect, ShadowMarchSkipsWhatCannotTakeAShadow)
{
    // A layer opaque all over has nothing to shade: no ray is followed.
    const int side = 64;
    std::vector<std::uint8_t> full(std::size_t(side) * side, 1);
    // Starts at a value no count can have, so the 0 expected below proves that the call wrote it.
    std::int64_t marched = -1;
    DynamicLight::castShadowSteps(full, side, side, -20, -20, 512, &marched);
    EXPECT_EQ(marched, 0);

    // An opaque layer with a one-pixel hole: rays stride over the shape, far
    // fewer positions than shape pixels x length (about 2 million here).
    full[std::size_t(40) * side + 40] = 0;
    const auto nearest = DynamicLight::castShadowSteps(full, side, side, -20, -20, 512, &marched);
    // The hole lies on the diagonal from the light, so shape pixel (39, 39) reaches it at its
    // first step: 39.71 rounds to 40.
    EXPECT_GT(nearest[std::size_t(40) * side + 40], 0u);
    // The bound is 65,536 positions, against 4,095 shape pixels × 512 steps = 2,096,640.
    EXPECT_LT(marched, std::int64_t(side) * side * 16);
    EXPECT_EQ(nearest, unboundedShadowSteps(full, side, side, -20, -20, 512));
}

TEST(DynamicLightEffect, BandRampPrefersThePaletteRamp)
{
    Palette p("p", {PixelColor {1, 2, 3, 255}, PixelColor {200, 120, 90, 255}, PixelColor {9, 9, 9, 255}});
    ColorRamp ramp;
    // Index 99 lies outside the three-colour palette and must be dropped.
    ramp.indices = {0, 1, 2, 99};
    p.ramps.push_back(ramp);
    const auto bands = DynamicLight::makeBandRamp(PixelColor {200, 120, 90, 255}, &p, 5);
    // The palette ramp keeps its own three colours and order, although five bands were asked for.
    EXPECT_EQ(bands, (std::vector<PixelColor> {{1, 2, 3, 255}, {200, 120, 90, 255}, {9, 9, 9, 255}}));
    // Only the first 4096 colours of a larger palette count.
    std::vector<PixelColor> many(5000, PixelColor {0, 0, 0, 255});
    // All 5000 entries are the same black, so this also shows that duplicates are not merged.
    EXPECT_EQ(DynamicLight::makeEffectPalette(many).colors.size(), 4096u);
}

TEST(EffectsPipeline, ArtworkEntryResolvesKeyframesOfTheFrame)
{
    Artwork art = Artwork::make(8, 8);
    LayerEffect fill = LayerEffect::make(LayerEffectType::fill);
    fill.fillColor = PixelColor {255, 0, 0, 255};
    LayerEffectKeyframe k;
    k.fillColor = PixelColor {0, 0, 255, 255};
    // The keyframe is filed under frame 1, so frame 0 keeps the effect's own red and frame 1 turns
    // blue. The frame copied below gives index 1 something to refer to.
    fill.keyframes = std::map<std::int64_t, LayerEffectKeyframe> {{1, k}};
    art.addEffect(0, fill);
    art.frames.push_back(art.frames[0]);
    const PixelBuffer b = PixelBuffer::filled(8, 8, white.packed());
    EXPECT_EQ(applyLayerEffects(art, 0, 0, b, {0, 0}).pixelColor(0, 0), red);
    EXPECT_EQ(applyLayerEffects(art, 0, 1, b, {0, 0}).pixelColor(0, 0), (PixelColor {0, 0, 255, 255}));
}

} // namespace
} // namespace ferno
