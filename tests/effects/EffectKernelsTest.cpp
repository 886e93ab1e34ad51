#include "EffectTestSupport.h"

#include "effects/ColorKernels.h"
#include "effects/NeighbourhoodKernels.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace effecttest;

const std::set<std::string> fourWays {"N", "S", "E", "W"};
const std::set<std::string> eightWays {"N", "S", "E", "W", "NE", "NW", "SE", "SW"};
constexpr PixelColor blue {0, 0, 255, 255};

TEST(OutlineKernel, OutsideOutlineFollowsTheDirectionSet)
{
    const PixelBuffer dot = picture(9, 9, {{4, 4, black}});
    struct Case {
        std::int64_t thickness;
        std::set<std::string> directions;
        int painted;
    } cases[] = {
        {1, fourWays, 4}, // above, below, left, right
        {1, eightWays, 8}, // the full 3 × 3 ring
        {2, fourWays, 8}, // two straight out each way, no diagonals
        {2, eightWays, 24},
        {1, {"N", "bogus"}, 1}, // unknown names are ignored: the pixel above
        {1, {"bogus"}, 0},
        {0, eightWays, 0},
        {std::int64_t(1) << 40, fourWays, 16}, // absurd thickness: whole row and column, nothing outside
    };
    for (const Case& c : cases) {
        const PixelBuffer out = applyOutline(dot, c.thickness, blue, true, c.directions, BlendMode::normal, {}, 0.0);
        EXPECT_EQ(changedPixels(dot, out), c.painted) << c.thickness;
        EXPECT_TRUE(tilesMatchPixels(out));
    }
    // Direction names the step from the solid pixel to the outline pixel: "N" outlines above.
    const PixelBuffer north = applyOutline(dot, 1, blue, true, {"N"}, BlendMode::normal, {}, 0.0);
    EXPECT_EQ(north.pixelColor(4, 3), blue);
    // With thickness 2 and four directions the diagonal neighbours stay empty.
    const PixelBuffer two = applyOutline(dot, 2, blue, true, fourWays, BlendMode::normal, {}, 0.0);
    EXPECT_EQ(two.pixelColor(4, 2), blue);
    EXPECT_EQ(two.pixel(5, 5), 0u);
}

TEST(OutlineKernel, OutsideReplacesAndInsideComposites)
{
    const PixelColor halfBlue {0, 0, 255, 128};
    const PixelBuffer dot = picture(5, 5, {{2, 2, red}});
    const PixelBuffer outside = applyOutline(dot, 1, halfBlue, true, fourWays, BlendMode::normal, {}, 0.0);
    EXPECT_EQ(outside.pixelColor(2, 1), halfBlue); // no compositing outside
    const PixelBuffer inside = applyOutline(dot, 1, halfBlue, false, fourWays, BlendMode::normal, {}, 0.0);
    // 128 × 255 + 127 × 255 × 255 / 255 over 255: half blue over opaque red.
    EXPECT_EQ(inside.pixelColor(2, 2), (PixelColor {127, 0, 128, 255}));
}

TEST(OutlineKernel, InsideTreatsThePictureEdgeAsEmptyAndToleranceSetsSolidity)
{
    // A 3 × 3 block at the left edge of a 6 × 3 picture.
    PixelBuffer block(6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) block.writePixel(x, y, red);
    const PixelBuffer out = applyOutline(block, 1, blue, false, fourWays, BlendMode::normal, {}, 0.0);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(out.pixelColor(0, y), blue) << y; // the left column too
    EXPECT_EQ(out.pixelColor(1, 1), red); // every neighbour of the centre is solid
    EXPECT_EQ(out.pixelColor(2, 1), blue); // the right column faces the empty side
}

TEST(OutlineKernel, ToleranceLetsAnOutsideOutlineOverwriteFaintPixels)
{
    const PixelBuffer b = picture(5, 1, {{2, 0, red}, {3, 0, PixelColor {9, 9, 9, 127}}});
    const PixelBuffer out = applyOutline(b, 1, blue, true, fourWays, BlendMode::normal, {}, 0.5);
    EXPECT_EQ(out.pixelColor(3, 0), blue);
    EXPECT_EQ(out.pixelColor(1, 0), blue);
}

TEST(DropShadowKernel, DefaultsCastAndClipping)
{
    const PixelBuffer dot = picture(8, 8, {{2, 2, red}});
    const PixelColor shadow {0, 0, 0, 128};
    const PixelBuffer plain = applyDropShadow(dot, 2, 2, shadow, 0, false, BlendMode::normal, {});
    EXPECT_EQ(plain.pixelColor(2, 2), red);
    EXPECT_EQ(plain.pixelColor(4, 4), shadow);
    EXPECT_EQ(changedPixels(dot, plain), 1);
    EXPECT_TRUE(tilesMatchPixels(plain));

    const PixelBuffer cast = applyDropShadow(dot, 3, 0, shadow, 0, true, BlendMode::normal, {});
    for (int x = 3; x <= 5; ++x) EXPECT_EQ(cast.pixelColor(x, 2), shadow) << x;
    EXPECT_EQ(changedPixels(dot, cast), 3);

    const PixelBuffer left = applyDropShadow(picture(8, 1, {{2, 0, red}, {6, 0, red}}), -5, 0, shadow, 0, false,
        BlendMode::normal, {});
    EXPECT_EQ(left.pixelColor(1, 0), shadow); // 6 - 5; 2 - 5 falls off the left edge
    EXPECT_EQ(left.pixel(0, 0), 0u);

    // Offsets and blur a file could hold: nothing outside, no hang.
    const std::int64_t huge = std::int64_t(1) << 62;
    // A huge diagonal cast slides the shadow one step at a time, as far as the picture reaches.
    EXPECT_EQ(changedPixels(applyDropShadow(dot, huge, -huge, shadow, huge, true, BlendMode::multiply, {}),
                  applyDropShadow(dot, 8, -8, shadow, 4, true, BlendMode::multiply, {})), 0);
    EXPECT_EQ(changedPixels(dot, applyDropShadow(dot, -huge, 0, shadow, 0, false, BlendMode::normal, {})), 0);
}

TEST(BoxBlurKernel, SpreadsADotEvenlyOverItsSquare)
{
    const PixelBuffer dot = picture(5, 5, {{2, 2, red}});
    const PixelBuffer out = boxBlur(dot, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool near = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(out.pixelColor(x, y), near ? (PixelColor {28, 0, 0, 28}) : PixelColor {}) << x << "," << y;
        }
    EXPECT_TRUE(tilesMatchPixels(out));
    // Edges extend: a flat picture stays flat whatever the radius.
    const PixelBuffer flat = PixelBuffer::filled(7, 3, red.packed());
    EXPECT_EQ(changedPixels(flat, boxBlur(flat, 1000)), 0);
}

TEST(ColorKernels, FillBlendsOverTheShapeOnly)
{
    const PixelBuffer b = picture(3, 1, {{0, 0, white}, {1, 0, PixelColor {200, 100, 50, 255}}});
    const PixelBuffer half = applyFill(b, {}, PixelColor {0, 0, 0, 128}, BlendMode::normal);
    EXPECT_EQ(half.pixelColor(0, 0), (PixelColor {127, 127, 127, 255}));
    EXPECT_EQ(half.pixel(2, 0), 0u); // transparent stays transparent
    EXPECT_EQ(changedPixels(b, applyFill(b, {}, white, BlendMode::multiply)), 0);
    EXPECT_EQ(applyFill(b, {}, blue, BlendMode::normal).pixelColor(1, 0), blue);
}

TEST(ColorKernels, CurveTables)
{
    const auto inverse = makeCurveTable({{0, 1}, {1, 0}});
    EXPECT_EQ(inverse[43], 211);
    EXPECT_EQ(inverse[0], 255);
    const auto identity = makeCurveTable({{0, 0}, {1, 1}});
    const auto single = makeCurveTable({{0.3, 0.9}});
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(identity[i], i);
        EXPECT_EQ(single[i], i);
    }
    const auto extended = makeCurveTable({{0.5, 0.5}, {1, 1}});
    EXPECT_EQ(extended[0], 0);
    // Points out of order and a NaN from a damaged file still give a table.
    const auto odd = makeCurveTable({{1, 1}, {std::nan(""), 0.5}, {0, 0}});
    EXPECT_EQ(odd[255], 255);
}

TEST(ColorKernels, AdjustmentsClampAndKeepAlpha)
{
    const PixelBuffer b = picture(3, 1, {{0, 0, PixelColor {10, 200, 90, 77}}, {1, 0, PixelColor {128, 128, 128, 255}}});
    const PixelBuffer flat = applyLightnessContrast(b, {}, 0, -1);
    EXPECT_EQ(flat.pixelColor(0, 0), (PixelColor {127, 127, 127, 77}));
    EXPECT_EQ(applyLightnessContrast(b, {}, 1, 0).pixelColor(0, 0), (PixelColor {255, 255, 255, 77}));
    // A grey keeps hue 0 whatever the shift; saturation 0 greys a colour at its brightness.
    EXPECT_EQ(applyHueSaturation(b, {}, 120, 1, 0).pixelColor(1, 0), (PixelColor {128, 128, 128, 255}));
    EXPECT_EQ(applyHueSaturation(b, {}, 0, 0, 0).pixelColor(0, 0), (PixelColor {200, 200, 200, 77}));
    // A shift a damaged file could hold acts as none; a full turn either way keeps the hue
    // (h + 360 - 360 may land an epsilon off, so a channel may move by one).
    const PixelBuffer unshifted = adjustHueSaturation(b, {}, 0, 1);
    EXPECT_EQ(changedPixels(unshifted, applyHueSaturation(b, {}, std::nan(""), 1, 0)), 0);
    for (double turn : {360.0, -360.0}) {
        const PixelColor was = unshifted.pixelColor(0, 0), now = adjustHueSaturation(b, {}, turn, 1).pixelColor(0, 0);
        EXPECT_LE(std::abs(int(was.r) - int(now.r)) + std::abs(int(was.g) - int(now.g)) + std::abs(int(was.b) - int(now.b)), 1);
    }
}

TEST(ColorKernels, SelectionIsTestedInCanvasCoordinates)
{
    // Canvas pixel (5, 5) selected; the cel sits at (3, 3), so its pixel (2, 2) is the one.
    Selection sel;
    sel.bounds = Rect {{5, 5}, {1, 1}};
    PixelBuffer b = PixelBuffer::filled(4, 4, white.packed());
    const PixelBuffer out = applyFill(b, KernelSelection(&sel, 3, 3), black, BlendMode::normal);
    EXPECT_EQ(changedPixels(b, out), 1);
    EXPECT_EQ(out.pixelColor(2, 2), black);
}

} // namespace
} // namespace ferno
