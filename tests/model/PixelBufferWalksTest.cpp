/*
 * Checks the walks that go over a buffer tile by tile: visiting opaque pixels, counting colours
 * and marking a mask with its bounds. Pixels with alpha 0 are left out, and results are added to
 * what the caller passes in. Buffers wider than one tile make the visiting order and the mask's
 * row arithmetic visible.
 */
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
    // The pixel at (100, 1) was written first and lies highest, yet tile 0 is finished before tile
    // 1. Within a tile the walk goes row by row.
    EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int>> {{2, 2, 2}, {1, 3, 3}, {100, 1, 1}, {0, 69, 4}}));

    int calls = 0;
    b.forEachOpaquePixel([&](int, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        ++calls;
        return false;
    });
    // Returning false ends the whole walk, not just the current tile.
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
    // The packed pixel has red in its low byte, while the count key has red on top: 0xFF030201 is
    // counted under 0x010203.
    EXPECT_EQ(counts, (PixelBuffer::ColorCounts {{0x010203u, 130}}));
    b.accumulateOpaqueColorCounts(counts);
    // Counts add up over calls: 130 + 130 = 260, then 10 more from the filtered call.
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
    // The threshold is exclusive: alpha 128 stays unmarked and 129 is marked. Entry y * 70 + x
    // belongs to pixel (x, y).
    m.markOpaqueMask(128, mask, 70, bounds);
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1]);
    EXPECT_TRUE(mask[70 + 2]);
    EXPECT_TRUE(mask[140 + 66]);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 3);
    ASSERT_TRUE(bounds);
    // Bounds hold the smallest and largest marked coordinates, both inclusive.
    EXPECT_EQ(*bounds, (PixelRect {2, 1, 66, 2}));

    // A short mask is clipped, never overrun; the bounds still cover every pixel.
    std::vector<bool> shortMask(10, false);
    std::optional<PixelRect> b2;
    m.markOpaqueMask(0, shortMask, 70, b2);
    EXPECT_TRUE(shortMask[1]);
    EXPECT_EQ(*b2, (PixelRect {1, 0, 66, 2}));

    std::optional<PixelRect> nothing;
    PixelBuffer(5, 5).markOpaqueMask(0, mask, 5, nothing);
    // With no opaque pixel the bounds stay unset.
    EXPECT_FALSE(nothing);
}
