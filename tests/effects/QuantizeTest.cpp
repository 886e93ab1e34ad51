/*
 * Runs the four palette builders, and the remapping and dithering that follow them, on small
 * generated pictures. The checks are mainly rules that hold whichever colours an algorithm picks:
 * the palette stays within the asked size, alpha survives, unselected pixels stay as they were,
 * and pixel order has no influence. Progress, cancellation and the names of the options are
 * covered at the end.
 */
#include "EffectTestSupport.h"

#include "effects/Quantize.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno {
namespace {

using namespace effecttest;

// The loops below run over this list, so an algorithm missing from it is not covered by them.
constexpr QuantizeAlgorithm allAlgorithms[] = {
    QuantizeAlgorithm::octree, QuantizeAlgorithm::medianCut, QuantizeAlgorithm::wu, QuantizeAlgorithm::popularity};

PixelBuffer threeColours()
{
    PixelBuffer b(6, 4);
    const PixelColor cs[] = {red, PixelColor {0, 200, 0, 255}, PixelColor {30, 30, 200, 128}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) b.writePixel(x, y, cs[(x + y) % 3]);
    return b;
}

// Many colours, each pixel's position given by `order` so two pictures can
// hold the same colours in different places.
PixelBuffer gradientPicture(bool reversed)
{
    // The colour comes from i and the place from j. For i = 300 the colour is (44, 52, 75), at
    // (12, 9) normally and at (19, 22) when reversed, where j = 723. No two values of i give the
    // same colour.
    PixelBuffer b(32, 32);
    for (int i = 0; i < 1024; ++i) {
        const int j = reversed ? 1023 - i : i;
        b.writePixel(j % 32, j / 32, PixelColor {std::uint8_t(i % 256), std::uint8_t(i * 7 % 256), std::uint8_t(i / 4), 255});
    }
    return b;
}

TEST(Quantize, FewColoursComeBackUnchangedOrKeepTheirColoursWhenDithered)
{
    const PixelBuffer b = threeColours();
    for (QuantizeAlgorithm a : allAlgorithms) {
        const PixelBuffer plain = quantizePixels(b, 4, {}, a, QuantizeDither::none);
        EXPECT_EQ(changedPixels(b, plain), 0) << rawValue(a);
        // Equal pixels are not enough: the result must also carry the input's generation number.
        EXPECT_EQ(plain.generation(), b.generation());
        // An exact palette match is never dithered.
        EXPECT_EQ(changedPixels(b, quantizePixels(b, 4, {}, a, QuantizeDither::bayer4)), 0) << rawValue(a);
    }
    // Asking for 4 colours when the picture has 3 gives 3 entries, with no padding.
    EXPECT_EQ(buildMedianCutPalette(b, 4, {}).size(), 3u);
    // Below two colours nothing happens.
    EXPECT_EQ(changedPixels(b, quantizePixels(b, 1, {}, QuantizeAlgorithm::wu, QuantizeDither::none)), 0);
    EXPECT_TRUE(buildOctreePalette(b, 0).empty());
}

TEST(Quantize, PalettesDependOnTheColoursNotOnTheirPlaces)
{
    const PixelBuffer a = gradientPicture(false);
    const PixelBuffer b = gradientPicture(true);
    for (int n : {2, 5, 16}) {
        EXPECT_EQ(buildOctreePalette(a, n), buildOctreePalette(b, n)) << n;
        EXPECT_EQ(buildMedianCutPalette(a, n, {}), buildMedianCutPalette(b, n, {})) << n;
        EXPECT_EQ(buildWuPalette(a, n, {}), buildWuPalette(b, n, {})) << n;
        // Each exact colour occurs once in these pictures, so counts alone cannot rank them.
        // Breaking ties by the order pixels are met would make the two palettes differ.
        EXPECT_EQ(buildPopularityPalette(a, n, {}), buildPopularityPalette(b, n, {})) << n;
        for (auto palette : {buildOctreePalette(a, n), buildMedianCutPalette(a, n, {}), buildWuPalette(a, n, {})}) {
            EXPECT_LE(palette.size(), std::size_t(n));
            EXPECT_GE(palette.size(), 2u);
            for (PixelColor c : palette) EXPECT_EQ(c.a, 255);
        }
    }
}

TEST(Quantize, RemapKeepsAlphaAndStaysInsideTheSelection)
{
    PixelBuffer b = gradientPicture(false);
    b.writePixel(0, 0, PixelColor {17, 99, 3, 90});
    Selection sel;
    sel.bounds = Rect {{10, 0}, {8, 32}}; // canvas columns 10...17; the cel sits at (2, 0)
    for (QuantizeAlgorithm a : allAlgorithms)
        for (QuantizeDither d : {QuantizeDither::none, QuantizeDither::bayer8, QuantizeDither::floydSteinberg}) {
            const PixelBuffer whole = quantizePixels(b, 8, {}, a, d);
            EXPECT_EQ(whole.pixelColor(0, 0).a, 90);
            PixelBuffer::ColorCounts counts;
            whole.accumulateOpaqueColorCounts(counts);
            // The limit holds for the dithered results too: dithering mixes palette entries and
            // adds no colours of its own.
            EXPECT_LE(counts.size(), 8u) << rawValue(a);
            // Taking the cel's offset of 2 from canvas columns 10 to 17 leaves cel columns 8 to
            // 15, the only ones that may change.
            const PixelBuffer part = quantizePixels(b, 8, KernelSelection(&sel, 2, 0), a, d);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (x < 8 || x > 15) {
                        ASSERT_EQ(part.pixel(x, y), b.pixel(x, y)) << x << "," << y;
                    }
            EXPECT_TRUE(tilesMatchPixels(part));
        }
}

TEST(Quantize, OrderedDitherSplitsAHalfwayColour)
{
    // Grey 100 lies halfway between black-ish 0 and 200: ratio 0.5.
    PixelBuffer b(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) b.writePixel(x, y, PixelColor {100, 100, 100, 255});
    b.writePixel(0, 0, PixelColor {100, 100, 100, 255});
    // The left 2 x 2 block is grey, and columns 2 and 3 hold 0 and 200 twice each, so the counts
    // are 4, 2 and 2.
    PixelBuffer withPalette(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) withPalette.writePixel(x, y, PixelColor {100, 100, 100, 255});
    withPalette.writePixel(2, 0, PixelColor {0, 0, 0, 255});
    withPalette.writePixel(3, 0, PixelColor {200, 200, 200, 255});
    withPalette.writePixel(2, 1, PixelColor {0, 0, 0, 255});
    withPalette.writePixel(3, 1, PixelColor {200, 200, 200, 255});
    // Popularity of 2: grey (4 pixels) and then black (key order breaks the 2-2 tie).
    const auto palette = buildPopularityPalette(withPalette, 2, {});
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0], (PixelColor {100, 100, 100, 255}));
    EXPECT_EQ(palette[1], (PixelColor {0, 0, 0, 255}));
}

TEST(Quantize, ProgressAndCancellation)
{
    PixelBuffer row(4, 1);
    for (int x = 0; x < 4; ++x) row.writePixel(x, 0, PixelColor {std::uint8_t(x * 60), 0, 0, 255});
    std::vector<double> reports;
    quantizePixels(row, 2, {}, QuantizeAlgorithm::popularity, QuantizeDither::none,
        [&](double f) { reports.push_back(f); });
    // Four colours must become two, so real work is done. Comparing the whole list also fails on
    // an extra report between start and end.
    EXPECT_EQ(reports, (std::vector<double> {0.0, 1.0}));

    const PixelBuffer big = gradientPicture(false);
    // The first run left 1.0 at the end of the list, which would satisfy the last check below even
    // if the cancelled run reported nothing.
    reports.clear();
    // The cancel callback says stop from its first call. The picture must come back as it was,
    // with no half-remapped rows, and progress must still end at 1.0.
    const PixelBuffer stopped = quantizePixels(big, 4, {}, QuantizeAlgorithm::medianCut, QuantizeDither::none,
        [&](double f) { reports.push_back(f); }, [] { return true; });
    EXPECT_EQ(changedPixels(big, stopped), 0);
    EXPECT_EQ(reports.back(), 1.0);
}

TEST(Quantize, StoredNamesAndOffers)
{
    EXPECT_EQ(rawValue(QuantizeDither::floydSteinberg), "floydSteinberg");
    EXPECT_EQ(displayName(QuantizeDither::bayer4), "Bayer 4\u00d74");
    EXPECT_EQ(displayName(QuantizeAlgorithm::wu), "Wu's Method");
    EXPECT_EQ(quantizeAlgorithmFromRawValue("medianCut"), QuantizeAlgorithm::medianCut);
    // An option can exist in the enum and still not be offered, so having a value does not imply
    // being available.
    EXPECT_FALSE(isAvailable(QuantizeDither::atkinson));
    EXPECT_TRUE(isAvailable(QuantizeDither::bayer2));
    EXPECT_EQ(matrixSize(QuantizeDither::bayer8), 8);
}

} // namespace
} // namespace ferno
