// Pictures made from tiles alone build their flat array on first need;
// every reader and writer must see the same bytes as with a built array.
#include "model/PixelBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace ferno;

namespace {

// A 150 x 70 picture (3 x 2 tiles, the last column and row partial) with a
// pattern in three tiles and one tile left empty.
PixelBuffer built()
{
    PixelBuffer b(150, 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 150; ++x)
            if (x < 64 || y >= 64 || (x >= 128 && y < 40))
                b.writePixel(x, y, PixelColor {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255});
    b.clearDirtyState();
    return b;
}

PixelBuffer lazy()
{
    const PixelBuffer source = built();
    return PixelBuffer::fromTiles(source.width(), source.height(), source.tiles());
}

std::vector<std::uint8_t> flatOf(const PixelBuffer& b)
{
    return {b.pixels().begin(), b.pixels().end()};
}

} // namespace

TEST(PixelBufferLazy, ReadsAnsweredByTilesDoNotBuildAndFlatBytesMatch)
{
    const PixelBuffer a = lazy();
    EXPECT_FALSE(a.hasBuiltPixels());
    const PixelBuffer reference = built();
    for (const auto& [x, y] : {std::pair {0, 0}, {63, 10}, {70, 5}, {149, 69}, {130, 39}, {130, 40}, {-1, 3}, {150, 0}})
        EXPECT_EQ(a.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
    int visible = 0;
    a.forEachOpaquePixel([&](int, int, auto, auto, auto, auto) { return ++visible > 0; });
    EXPECT_EQ(a.nonEmptyTileCount(), reference.nonEmptyTileCount());
    EXPECT_FALSE(a.hasBuiltPixels());

    EXPECT_EQ(flatOf(a), flatOf(reference));
    EXPECT_TRUE(a.hasBuiltPixels());
}

TEST(PixelBufferLazy, EmptyOrMisfittedTileListsNeedNoBuilding)
{
    const PixelBuffer none = PixelBuffer::fromTiles(100, 100, {});
    EXPECT_TRUE(none.hasBuiltPixels()); // all zeros: nothing to build
    EXPECT_EQ(none.tileCount(), 4u);
    EXPECT_EQ(flatOf(none), std::vector<std::uint8_t>(100 * 100 * 4, 0));

    std::vector<PixelTile> extra(9, PixelTile::zeroed());
    extra[0].mutableData()[0] = 7;
    const PixelBuffer cut = PixelBuffer::fromTiles(64, 64, extra);
    EXPECT_EQ(cut.tileCount(), 1u);
    EXPECT_EQ(cut.pixels()[0], 7);
}

TEST(PixelBufferLazy, CopiesShareTheUnbuiltArrayAndAWriteLeavesTheOthersAlone)
{
    const std::vector<std::uint8_t> original = flatOf(built());
    PixelBuffer a = lazy();
    const PixelBuffer snapshot = a; // as an undo record keeps the "before" picture
    EXPECT_TRUE(a.sharesPixelsWith(snapshot));

    a.writePixel(70, 5, PixelColor {1, 2, 3, 4});
    EXPECT_FALSE(a.sharesPixelsWith(snapshot));
    EXPECT_FALSE(snapshot.hasBuiltPixels());
    EXPECT_EQ(a.pixel(70, 5), 0x04030201u);
    EXPECT_EQ(a.pixelFromTiles(70, 5), 0x04030201u);
    EXPECT_EQ(a.pixel(0, 0), snapshot.pixel(0, 0));

    EXPECT_EQ(flatOf(snapshot), original);
    std::vector<std::uint8_t> expected = original;
    const std::size_t at = (5 * 150 + 70) * 4;
    expected[at] = 1, expected[at + 1] = 2, expected[at + 2] = 3, expected[at + 3] = 4;
    EXPECT_EQ(flatOf(a), expected);

    // Writing through the flat span builds this copy's own array first.
    PixelBuffer b = snapshot;
    b.mutablePixels()[0] = 99;
    b.syncTilesFromPixels(0, 0, 0, 0);
    EXPECT_EQ(b.pixelFromTiles(0, 0) & 0xFF, 99u);
    EXPECT_EQ(flatOf(snapshot), original);
}

TEST(PixelBufferLazy, AReadBuildsOnceForEveryCopyThatSharesIt)
{
    const PixelBuffer a = lazy();
    const PixelBuffer b = a;
    const auto bytes = a.pixels();
    EXPECT_TRUE(b.hasBuiltPixels());
    EXPECT_EQ(b.pixels().data(), bytes.data());
    EXPECT_TRUE(a.sharesPixelsWith(b));
}

TEST(PixelBufferLazy, ConcurrentFirstReadsSeeOneArray)
{
    const std::vector<std::uint8_t> expected = flatOf(built());
    for (int round = 0; round < 20; ++round) {
        const PixelBuffer shared = lazy();
        std::vector<PixelBuffer> copies(4, shared);
        std::vector<const std::uint8_t*> seen(8);
        // Not vector<bool>: its elements share words, so eight threads writing it would race.
        std::vector<char> equal(8);
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&, t] {
                    // Half read the one buffer, half their own copies of it.
                    const PixelBuffer& b = t % 2 ? shared : copies[std::size_t(t / 2)];
                    const auto px = b.pixels();
                    seen[std::size_t(t)] = px.data();
                    equal[std::size_t(t)] = std::equal(px.begin(), px.end(), expected.begin(), expected.end());
                });
        }
        for (int t = 0; t < 8; ++t) {
            EXPECT_EQ(seen[std::size_t(t)], seen[0]);
            EXPECT_TRUE(equal[std::size_t(t)] != 0);
        }
    }
}

TEST(PixelBufferLazy, TransformsAndClearMatchABuiltPicture)
{
    const std::vector<std::pair<const char*, std::function<PixelBuffer(const PixelBuffer&)>>> cases = {
        {"flip h", [](const PixelBuffer& b) { return b.flippedHorizontally(); }},
        {"flip v", [](const PixelBuffer& b) { return b.flippedVertically(); }},
        {"rotate", [](const PixelBuffer& b) { return b.rotatedClockwise(); }},
        {"crop", [](const PixelBuffer& b) { return b.cropped(Rect {{10, 20}, {100, 40}}); }},
        {"scale", [](const PixelBuffer& b) { return b.scaledUp(2); }},
        {"place", [](const PixelBuffer& b) { return b.placedOnCanvas(200, 90, Point {5, 7}); }},
        {"clear",
            [](const PixelBuffer& b) {
                PixelBuffer c = b;
                c.clear();
                return c;
            }},
    };
    for (const auto& [name, transform] : cases) {
        const PixelBuffer fromLazy = transform(lazy());
        const PixelBuffer fromBuilt = transform(built());
        EXPECT_EQ(flatOf(fromLazy), flatOf(fromBuilt)) << name;
        EXPECT_EQ(fromLazy.tiles(), fromBuilt.tiles()) << name;
    }
}

// A reader keeping a copy in step with a picture being drawn takes only the
// tiles under the change: the rest keep their own bytes, the flat array is
// rebuilt from the tiles, and copies of either buffer are left as they were.
TEST(PixelBufferLazy, AdoptedTilesAreTheSourcesAndTheFlatArrayFollows)
{
    const PixelBuffer before = built();
    PixelBuffer drawn = before;
    drawn.writePixel(70, 5, PixelColor {1, 2, 3, 4}); // tile (1, 0), empty before
    drawn.writePixel(140, 66, PixelColor {5, 6, 7, 8}); // tile (2, 1)
    const std::vector<std::uint8_t> drawnBytes = flatOf(drawn);

    struct Case {
        const char* name;
        PixelBuffer reader;
    };
    for (Case c : {Case {"built", built()}, Case {"unbuilt", lazy()}, Case {"shared", before}}) {
        SCOPED_TRACE(c.name);
        const PixelBuffer kept = c.reader;
        const std::vector<std::uint8_t> keptBytes = flatOf(kept);
        c.reader.adoptTiles(drawn, PixelRect {70, 5, 70, 5});
        EXPECT_TRUE(c.reader.tile(1).sharesStorageWith(drawn.tile(1)));
        EXPECT_FALSE(c.reader.tile(5).sharesStorageWith(drawn.tile(5))); // outside the rectangle
        EXPECT_EQ(c.reader.pixel(70, 5), 0x04030201u);
        EXPECT_EQ(c.reader.pixel(140, 66), before.pixel(140, 66));
        c.reader.adoptTiles(drawn, PixelRect {-20, 60, 400, 900});
        EXPECT_EQ(flatOf(c.reader), drawnBytes);
        EXPECT_EQ(flatOf(kept), keptBytes);
    }
    EXPECT_EQ(flatOf(drawn), drawnBytes);

    // Nothing to take: another size, an empty or an outside rectangle.
    PixelBuffer reader = built();
    const std::vector<std::uint8_t> readerBytes = flatOf(reader);
    reader.adoptTiles(PixelBuffer::filled(150, 71, 0xFFFFFFFFu), PixelRect {0, 0, 149, 69});
    reader.adoptTiles(drawn, PixelRect::empty());
    reader.adoptTiles(drawn, PixelRect {-90, -90, -70, -70});
    reader.adoptTiles(drawn, PixelRect {200, 0, 300, 69});
    EXPECT_EQ(flatOf(reader), readerBytes);
    EXPECT_TRUE(reader.hasBuiltPixels());
}
