#include "model/PixelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace ferno;

TEST(PixelBufferWalks, VisitTileByTileAndSkipHiddenPixels)
{
    PixelBuffer b(130, 70);
    b.writePixel(100, 1, {1, 1, 1, 255}); // tile 1
    b.writePixel(2, 2, {2, 2, 2, 255}); // tile 0
    b.writePixel(1, 3, {3, 3, 3, 255}); // tile 0, later row
    b.writePixel(0, 69, {4, 4, 4, 255}); // tile 3
    b.writePixel(5, 5, {255, 0, 0, 0}); // hidden, although its tile holds bytes

    std::vector<std::tuple<int, int, int>> seen;
    b.forEachOpaquePixel([&](int x, int y, std::uint8_t r, std::uint8_t, std::uint8_t, std::uint8_t) {
        seen.emplace_back(x, y, r);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int>> {{2, 2, 2}, {1, 3, 3}, {100, 1, 1}, {0, 69, 4}}));

    int calls = 0;
    b.forEachOpaquePixel([&](int, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);

    // The walks read the tiles, not the flat array.
    PixelBuffer flatOnly(10, 10);
    flatOnly.mutablePixels()[3] = 255;
    calls = 0;
    flatOnly.forEachOpaquePixel([&](auto...) { return ++calls, true; });
    EXPECT_EQ(calls, 0);
}

TEST(PixelBufferWalks, CountsAndMasks)
{
    PixelBuffer b = PixelBuffer::filled(130, 1, 0xFF030201u);
    PixelBuffer::ColorCounts counts;
    b.accumulateColorCounts(counts);
    EXPECT_EQ(counts, (PixelBuffer::ColorCounts {{0x010203u, 130}}));
    b.accumulateOpaqueColorCounts(counts);
    EXPECT_EQ(counts[0x010203u], 260);
    b.accumulateColorCounts(counts, [](int x, int) { return x < 10; });
    EXPECT_EQ(counts[0x010203u], 270);

    PixelBuffer::ColorCounts none;
    PixelBuffer(200, 200).accumulateColorCounts(none);
    PixelBuffer hidden(3, 3);
    hidden.writePixel(1, 1, {255, 0, 0, 0});
    hidden.accumulateColorCounts(none);
    EXPECT_TRUE(none.empty());

    PixelBuffer m(70, 3);
    m.writePixel(1, 0, {0, 0, 0, 128});
    m.writePixel(2, 1, {0, 0, 0, 129});
    m.writePixel(66, 2, {0, 0, 0, 255});
    std::vector<bool> mask(70 * 3, false);
    mask[0] = true; // entries of other pixels stay as they were
    std::optional<PixelRect> bounds;
    m.markOpaqueMask(128, mask, 70, bounds);
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1]);
    EXPECT_TRUE(mask[70 + 2]);
    EXPECT_TRUE(mask[140 + 66]);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 3);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(*bounds, (PixelRect {2, 1, 66, 2}));

    // A short mask is clipped, never overrun; the bounds still cover every pixel.
    std::vector<bool> shortMask(10, false);
    std::optional<PixelRect> b2;
    m.markOpaqueMask(0, shortMask, 70, b2);
    EXPECT_TRUE(shortMask[1]);
    EXPECT_EQ(*b2, (PixelRect {1, 0, 66, 2}));

    std::optional<PixelRect> nothing;
    PixelBuffer(5, 5).markOpaqueMask(0, mask, 5, nothing);
    EXPECT_FALSE(nothing);
}

TEST(PixelBufferWalks, CompositesSourceOver)
{
    struct Case {
        const char* name;
        PixelColor source;
        PixelColor destination;
        double opacity;
        PixelColor expected;
    };
    const Case cases[] = {
        {"opaque replaces", {10, 20, 30, 255}, {1, 2, 3, 100}, 1.0, {10, 20, 30, 255}},
        {"opacity 0 onto transparent", {10, 20, 30, 255}, {0, 0, 0, 0}, 0.0, {0, 0, 0, 0}},
        {"half onto transparent", {0, 0, 255, 255}, {0, 0, 0, 0}, 0.5, {0, 0, 255, 127}},
        {"half over opaque", {255, 0, 0, 128}, {0, 0, 255, 255}, 1.0, {128, 0, 127, 255}},
        {"half over half", {255, 0, 0, 128}, {0, 0, 255, 128}, 1.0, {170, 0, 84, 191}},
        {"opacity above 1", {255, 0, 0, 128}, {0, 0, 0, 0}, 4.0, {255, 0, 0, 255}},
        {"negative opacity", {255, 0, 0, 255}, {5, 6, 7, 8}, -1.0, {5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        PixelBuffer src(1, 1);
        src.writePixel(0, 0, c.source);
        std::vector<std::uint8_t> dst = {c.destination.r, c.destination.g, c.destination.b, c.destination.a};
        src.composite(dst, 1, 1, 0, 0, c.opacity);
        EXPECT_EQ((PixelColor {dst[0], dst[1], dst[2], dst[3]}), c.expected) << c.name;
    }
}

TEST(PixelBufferWalks, CompositeClipsToTheDestination)
{
    PixelBuffer src(70, 70);
    for (int i = 0; i < 70; ++i) src.writePixel(i, i, {9, 9, 9, 255});
    src.writePixel(5, 0, {255, 0, 0, 0}); // hidden: never reaches the destination

    for (const auto& [ox, oy] :
        {std::pair {70, 0}, std::pair {0, -70}, std::pair {-1000000, 5}, std::pair {2147483000, 1}}) {
        std::vector<std::uint8_t> dst(20 * 20 * 4, 1);
        src.composite(dst, 20, 20, ox, oy, 1.0);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), 1), 20 * 20 * 4) << ox << "," << oy;
    }

    std::vector<std::uint8_t> dst(20 * 20 * 4, 0);
    src.composite(dst, 20, 20, -60, -60, 1.0); // only pixels (60..69, 60..69) land, on the diagonal
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(dst[std::size_t(y * 20 + x) * 4 + 3], (x == y && x < 10) ? 255 : 0);

    // A destination shorter than dw x dh x 4 is never overrun.
    std::vector<std::uint8_t> shortDst(7, 0);
    src.composite(shortDst, 20, 20, 0, 0, 1.0);
    EXPECT_EQ(shortDst[3], 255);
    EXPECT_EQ(shortDst[4], 0);
}

TEST(PixelBufferWalks, CompositeAtFullOpacityMatchesPixelColorCompositing)
{
    // Runs of repeated and changing colours, opaque runs and hidden pixels,
    // against the colour-by-colour rule.
    const int w = 150, h = 3;
    PixelBuffer src(w, h);
    std::vector<std::uint8_t> dst(std::size_t(w * h * 4));
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, std::uint8_t(seed >> 24); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool opaqueRun = y == 0 && x < 64;
            const bool repeat = (x / 7) % 2 == 0;
            const std::uint8_t alpha = opaqueRun ? 255 : (repeat ? 100 : next());
            src.writePixel(x, y, {repeat ? std::uint8_t(10) : next(), next(), 40, alpha});
            for (int k = 0; k < 4; ++k) dst[std::size_t((y * w + x) * 4 + k)] = repeat ? std::uint8_t(90) : next();
        }
    const auto before = dst;
    src.composite(dst, w, h, 0, 0, 1.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t((y * w + x) * 4);
            const PixelColor d {before[i], before[i + 1], before[i + 2], before[i + 3]};
            const PixelColor expected = PixelColor::composited(src.pixelColor(x, y), d);
            ASSERT_EQ((PixelColor {dst[i], dst[i + 1], dst[i + 2], dst[i + 3]}), expected) << x << "," << y;
        }
}
