// Const reads of one shared picture from many threads at once, while other
// threads copy it and write their copies: every reader sees the same
// content, and no reader disturbs another. Merges, flattening, exports and
// thumbnails read document cels on worker threads and rely on this. Run
// under ThreadSanitizer as well as the usual sanitizers.

#include "model/PixelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <numeric>
#include <thread>
#include <vector>

namespace ferno {
namespace {

// 200 x 150 over 4 x 3 tiles, some of them empty, built from tiles so that
// its flat array is made by the first reader that needs it.
PixelBuffer sharedPicture()
{
    PixelBuffer drawn(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x < 128 || y >= 64) && (x * 7 + y * 3) % 5 != 0)
                drawn.writePixel(x, y, PixelColor {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255});
    return PixelBuffer::fromTiles(drawn.width(), drawn.height(), drawn.tiles());
}

// What a reader learns of the picture through const calls, folded into a few numbers.
struct Reading {
    std::uint64_t flatSum = 0;
    std::uint64_t pixelSum = 0;
    std::uint64_t tileSum = 0;
    std::int64_t opaque = 0;
    std::size_t colors = 0;
    std::size_t nonEmptyTiles = 0;
    std::uint64_t transformSum = 0;
    std::size_t maskCount = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
};

Reading readAll(const PixelBuffer& b)
{
    Reading r;
    const auto flat = b.pixels();
    r.flatSum = std::accumulate(flat.begin(), flat.end(), std::uint64_t {0});
    for (int y = 0; y < b.height(); y += 3)
        for (int x = 0; x < b.width(); x += 2) {
            r.pixelSum += b.pixel(x, y);
            r.tileSum += b.pixelFromTiles(x, y);
        }
    b.forEachOpaquePixel([&](int, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        ++r.opaque;
        return true;
    });
    PixelBuffer::ColorCounts counts;
    b.accumulateOpaqueColorCounts(counts);
    r.colors = counts.size();
    r.nonEmptyTiles = b.nonEmptyTileCount();
    const PixelBuffer turned = b.rotatedClockwise();
    const PixelBuffer piece = b.cropped(Rect {{30, 20}, {120, 100}});
    for (const PixelBuffer* t : {&turned, &piece}) {
        const auto bytes = t->pixels();
        r.transformSum += std::accumulate(bytes.begin(), bytes.end(), std::uint64_t {0});
    }
    std::vector<bool> mask(std::size_t(b.width()) * std::size_t(b.height()));
    std::optional<PixelRect> bounds;
    b.markOpaqueMask(0, mask, b.width(), bounds);
    r.maskCount = std::size_t(std::count(mask.begin(), mask.end(), true));
    return r;
}

TEST(PixelBufferConcurrentReads, ManyReadersAndCopyWritersOfOneSharedPicture)
{
    const Reading expected = readAll(sharedPicture());
    for (int round = 0; round < 6; ++round) {
        const PixelBuffer shared = sharedPicture();
        constexpr int readers = 6;
        constexpr int writers = 3;
        std::vector<Reading> seen(readers);
        std::vector<Reading> written(writers);
        std::latch start(readers + writers);
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < readers; ++t)
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    // Half read the one object, half a copy each made on their own thread.
                    if (t % 2) {
                        seen[std::size_t(t)] = readAll(shared);
                    } else {
                        const PixelBuffer copy = shared;
                        seen[std::size_t(t)] = readAll(copy);
                    }
                });
            for (int t = 0; t < writers; ++t)
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    // A copy written while the others read: the write splits
                    // off storage of its own, in flat bytes and in tiles.
                    PixelBuffer copy = shared;
                    for (int i = 0; i < 150; ++i) copy.writePixel(i, i, PixelColor {1, 2, std::uint8_t(t), 255});
                    copy.mutablePixels()[0] = 77;
                    copy.syncTilesFromPixels(0, 0, 0, 0);
                    copy.advanceGeneration();
                    written[std::size_t(t)] = readAll(copy);
                });
        }
        for (int t = 0; t < readers; ++t) EXPECT_EQ(seen[std::size_t(t)], expected) << "reader " << t;
        for (int t = 1; t < writers; ++t) EXPECT_EQ(written[std::size_t(t)].opaque, written[0].opaque);
        EXPECT_NE(written[0], expected);
        EXPECT_EQ(readAll(shared), expected) << "the shared picture after its copies were written";
    }
}

} // namespace
} // namespace ferno
