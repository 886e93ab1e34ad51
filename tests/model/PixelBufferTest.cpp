/*
 * Tests a picture that keeps its bytes twice, in a flat RGBA array and in a list of tiles of up to
 * 64 x 64 pixels, and checks that the two agree. writePixel changes both sides at once, while
 * bytes written through mutablePixels reach the tiles only when a later call syncs them, remakes
 * the tiles or ends mutation tracking. Small helpers read back one side at a time, so comparing
 * their results shows a side left behind. Copies share storage until one is written, which is
 * checked in both directions and across threads. The last tests pin the shape, equality and size
 * in bytes of tiles cut to small pictures.
 */
#include "model/PixelBuffer.h"
#include "model/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace ferno;

namespace {

// Packed, this is 0xFF0000FF: red is the lowest byte and alpha the highest.
constexpr PixelColor red {255, 0, 0, 255};

// Bytes of the whole picture as the tiles hold it, for comparing with the flat array.
std::vector<std::uint8_t> bytesFromTiles(const PixelBuffer& b)
{
    const auto bytes = PixelBuffer::pixelsFromTiles(b.tiles(), b.width(), b.height());
    return {bytes.begin(), bytes.end()};
}

// Returns bytes of its own, so a later write to the buffer cannot change what a test saved for
// comparison. Both pixels() calls must view the same array, or the two iterators would not form a
// range.
std::vector<std::uint8_t> flat(const PixelBuffer& b)
{
    return {b.pixels().begin(), b.pixels().end()};
}

// Lists tiles by index, row after row. hasPixels() tells whether a tile holds storage, not whether
// anything in it is visible: a tile whose only pixel was overwritten with zeros is still listed.
std::vector<std::size_t> nonEmptyTiles(const PixelBuffer& b)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < b.tileCount(); ++i)
        if (b.tile(i).hasPixels()) out.push_back(i);
    return out;
}

} // namespace

TEST(PixelBufferGrid, TileGeometry)
{
    struct Case {
        int width, height;
        std::size_t tiles;
        int across;
    };
    // Sides are divided by 64 and rounded up: 65 x 65 needs 2 x 2 tiles, 130 x 1 needs 3 x 1. With
    // no width there are no tiles and none across, whatever the height.
    for (const auto& c : {Case {0, 0, 0, 0}, Case {1, 1, 1, 1}, Case {64, 64, 1, 1}, Case {65, 65, 4, 2},
             Case {130, 1, 3, 3}, Case {0, 100, 0, 0}}) {
        PixelBuffer b(c.width, c.height);
        EXPECT_EQ(b.tileCount(), c.tiles) << c.width << "x" << c.height;
        EXPECT_EQ(b.dirtyTileFlags().size(), c.tiles);
        EXPECT_EQ(b.tilesAcross(), c.across);
        EXPECT_EQ(b.pixels().size(), std::size_t(c.width) * std::size_t(c.height) * 4);
        EXPECT_EQ(b.generation(), 0u);
        EXPECT_TRUE(b.dirtyRect().isEmpty());
        EXPECT_FALSE(b.hasPixelIndices() || b.hasPixelIndicesWide());
    }

    PixelBuffer b(65, 65);
    // The index is row * tilesAcross + column. Pixel (64, 64) is in column 1, row 1, so 1 * 2 + 1
    // = 3; (63, 64) is in column 0, row 1, so 2.
    EXPECT_EQ(b.tileIndex(64, 64), 3u);
    EXPECT_EQ(b.tileIndex(63, 64), 2u);
    ASSERT_TRUE(b.writePixel(64, 64, red));
    ASSERT_TRUE(b.writePixel(63, 1, red));
    EXPECT_EQ(nonEmptyTiles(b), (std::vector<std::size_t> {0, 3}));
    EXPECT_EQ(b.pixelFromTiles(64, 64), red.packed());
    // Only one pixel of tile 3 lies inside the buffer: the tile holds just
    // that pixel. Tile 0 is whole: 64 pixels a row.
    const PixelTile& corner = b.tile(3);
    EXPECT_EQ(corner.rows(), 1);
    EXPECT_EQ(corner.cols(), 1);
    EXPECT_EQ(corner.pixels().size(), 4u);
    EXPECT_EQ(b.tile(0).stride(), 256u);
    // offsetOf takes x before y and counts bytes inside the tile: one row of 64 pixels plus 63
    // more is 127 pixels, or byte 508.
    EXPECT_EQ(b.tile(0).offsetOf(63, 1), (64u + 63u) * 4u);
    EXPECT_EQ(b.tile(0).pixels()[(64u + 63u) * 4u], 255);
    // In a picture 65 wide the second tile column holds one column of 64 rows.
    ASSERT_TRUE(b.writePixel(64, 0, red));
    EXPECT_EQ(b.tile(1).rows(), 64);
    EXPECT_EQ(b.tile(1).cols(), 1);
    // The stride follows the tile's own columns: one column of 4 bytes, not the 256 of tile 0.
    // Code that steps through a tile must ask for its stride rather than assume 64 pixels.
    EXPECT_EQ(b.tile(1).stride(), 4u);
}

TEST(PixelBufferGrid, EmptyBufferEdgeCases)
{
    PixelBuffer b;
    // Reads outside the picture give 0 and writes there return false. In a picture without pixels
    // that covers (0, 0) too.
    EXPECT_EQ(b.pixel(0, 0), 0u);
    EXPECT_EQ(b.pixelFromTiles(0, 0), 0u);
    EXPECT_FALSE(b.writePixel(0, 0, red));
    b.clear();
    // Rectangles include both corners, so clear() normally marks up to width - 1 and height - 1.
    // For an empty picture the far corner is 0, not -1, and the rectangle therefore does not count
    // as empty.
    EXPECT_EQ(b.dirtyRect(), (PixelRect {0, 0, 0, 0}));
    EXPECT_EQ(b.generation(), 1u);
    EXPECT_TRUE(b.dirtyTileCoordinates().empty());
    EXPECT_EQ(PixelBuffer(-5, 3).width(), 0);
}

TEST(PixelBufferGrid, MakeTilesKeepsAllZeroTilesEmpty)
{
    // One colour has only a faint alpha, the other only red with alpha 0. A tile must be kept when
    // any byte in it is non-zero; a test of alpha alone would lose the second colour.
    for (const PixelColor c : {PixelColor {0, 0, 0, 1}, PixelColor {255, 0, 0, 0}}) {
        // A picture 100 wide has two tile columns: (99, 10) falls in column 1, row 0, tile 1, and
        // (70, 99) in column 1, row 1, tile 3.
        for (const auto& [x, y, tile] : {std::tuple {0, 0, 0u}, std::tuple {99, 10, 1u}, std::tuple {70, 99, 3u}}) {
            std::vector<std::uint8_t> bytes(100 * 100 * 4, 0);
            std::size_t at = (std::size_t(y) * 100 + std::size_t(x)) * 4;
            bytes[at] = c.r, bytes[at + 1] = c.g, bytes[at + 2] = c.b, bytes[at + 3] = c.a;
            PixelBuffer b(100, 100, bytes);
            EXPECT_EQ(nonEmptyTiles(b), std::vector<std::size_t> {tile}) << x << "," << y;
            EXPECT_EQ(bytesFromTiles(b), bytes);
        }
    }
    EXPECT_EQ(nonEmptyTiles(PixelBuffer::filled(3, 3, 0)).size(), 0u);
    const auto filled = PixelBuffer::filled(3, 3, 255); // r 255, alpha 0
    EXPECT_EQ(nonEmptyTiles(filled).size(), 1u);
    EXPECT_EQ(filled.pixel(2, 2), 255u);
    // The packed value reads alpha, blue, green, red from the high byte down, so this is opaque
    // blue. At 70 pixels wide it spills into a second tile.
    const auto blue = PixelBuffer::filled(70, 2, 0xFFFF0000u);
    EXPECT_EQ(blue.pixelColor(69, 1), (PixelColor {0, 0, 255, 255}));
    EXPECT_EQ(nonEmptyTiles(blue).size(), 2u);
}

TEST(PixelBufferGrid, ConstructorFitsBytesOfTheWrongLength)
{
    // Five bytes fill pixel (0, 0) and the red byte of (1, 0). The other 11 of the 16 bytes needed
    // are zeros, so pixel (1, 0) reads as 5.
    const std::vector<std::uint8_t> shortBytes = {1, 2, 3, 4, 5};
    PixelBuffer b(2, 2, shortBytes);
    EXPECT_EQ(b.pixels().size(), 16u);
    EXPECT_EQ(b.pixel(0, 0), 0x04030201u);
    EXPECT_EQ(b.pixel(1, 0), 5u);
    EXPECT_EQ(b.pixel(1, 1), 0u);
    std::vector<std::uint8_t> longBytes(40, 9);
    EXPECT_EQ(PixelBuffer(1, 1, longBytes).pixels().size(), 4u);
}

TEST(PixelBufferGrid, PixelsFromTilesToleratesShortAndLongLists)
{
    PixelBuffer b(130, 2);
    b.writePixel(0, 0, red);
    b.writePixel(129, 1, red);
    std::vector<PixelTile> tiles(b.tiles().begin(), b.tiles().end());
    // Pixel (129, 1) lives in the dropped tile, since 129 / 64 = 2. Its place in the result must
    // read as zeros, and the missing entry must not be read.
    tiles.resize(2); // the third tile is missing
    auto bytes = PixelBuffer::pixelsFromTiles(tiles, 130, 2);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[(129 + 130) * 4 + 3], 0);
    tiles.resize(9, PixelTile::zeroed()); // extra entries are ignored
    // With the real third tile back in place the pixel returns, although six more entries follow
    // it.
    tiles[2] = b.tile(2);
    bytes = PixelBuffer::pixelsFromTiles(tiles, 130, 2);
    EXPECT_EQ(bytes[(129 + 130) * 4 + 3], 255);
}

TEST(PixelBufferWrite, FollowsThePixelWriteRule)
{
    PixelBuffer b(130, 70);
    EXPECT_TRUE(b.writePixel(100, 10, red));
    EXPECT_EQ(b.pixel(100, 10), red.packed());
    EXPECT_EQ(b.pixelFromTiles(100, 10), red.packed());
    EXPECT_EQ(b.dirtyRect(), (PixelRect {100, 10, 100, 10}));
    EXPECT_EQ(b.dirtyTileCoordinates(), (std::vector<std::pair<int, int>> {{1, 0}}));
    EXPECT_EQ(b.generation(), 0u); // left to the writer

    EXPECT_TRUE(b.writePixel(5, 65, red));
    // The dirty rectangle grows to hold both writes, (100, 10) and (5, 65), with its last column
    // and row included. Tile coordinates are given as column, then row.
    EXPECT_EQ(b.dirtyRect(), (PixelRect {5, 10, 100, 65}));
    EXPECT_EQ(b.dirtyTileCoordinates(), (std::vector<std::pair<int, int>> {{1, 0}, {0, 1}}));
    // Ordinary writes leave this second rectangle alone; it collects changes only between
    // beginMutationTracking and endMutationTracking.
    EXPECT_TRUE(b.mutationDirtyRect().isEmpty());

    // The nearest pixel beyond the four sides in turn. A refused write must not widen the dirty
    // rectangle either.
    for (auto [x, y] : {std::pair {-1, 0}, std::pair {0, -1}, std::pair {130, 0}, std::pair {0, 70}})
        EXPECT_FALSE(b.writePixel(x, y, red));
    EXPECT_EQ(b.dirtyRect(), (PixelRect {5, 10, 100, 65}));

    // Writing zeros keeps the tile's bytes.
    b.writePixel(100, 10, {0, 0, 0, 0});
    EXPECT_TRUE(b.tile(1).hasPixels());

    b.advanceGeneration();
    b.clearDirtyState();
    // Clearing the dirty state leaves the generation as it was, so the two can be handled
    // separately.
    EXPECT_EQ(b.generation(), 1u);
    EXPECT_TRUE(b.dirtyRect().isEmpty());
    EXPECT_TRUE(b.dirtyTileCoordinates().empty());
    EXPECT_EQ(bytesFromTiles(b), flat(b));
}

TEST(PixelBufferWrite, MutationTracking)
{
    PixelBuffer b(128, 128);
    b.beginMutationTracking();
    EXPECT_TRUE(b.isTrackingMutationDirty());
    b.writePixel(3, 4, red);
    b.writePixel(70, 2, red);
    // The union of (3, 4) and (70, 2) takes the smallest and largest of x and y separately, which
    // gives corners that neither write touched.
    EXPECT_EQ(b.mutationDirtyRect(), (PixelRect {3, 2, 70, 4}));

    // A direct flat write inside the edit reaches the tiles at its end.
    auto px = b.mutablePixels();
    px[(100 * 128 + 100) * 4 + 3] = 200;
    // The buffer cannot notice a write through the span, so the edit has to report the area
    // itself. Without this call the end of tracking would not know of tile (1, 1).
    b.includeInMutationDirtyRect({100, 100, 100, 100});
    EXPECT_EQ(b.pixelFromTiles(100, 100), 0u);
    b.endMutationTracking();
    // The byte written was at offset 3 of its pixel, the alpha, which is the top byte of the
    // packed value.
    EXPECT_EQ(b.pixelFromTiles(100, 100), 200u << 24);
    EXPECT_FALSE(b.isTrackingMutationDirty());
    EXPECT_TRUE(b.mutationDirtyRect().isEmpty());

    // When the edit says it kept the tiles itself, they are left alone.
    b.beginMutationTracking();
    b.mutablePixels()[3] = 9;
    b.includeInMutationDirtyRect({0, 0, 0, 0});
    // Tells endMutationTracking to skip its copy from flat bytes to tiles. The 9 written above
    // therefore stays in the flat array alone, which shows that the skip took place.
    b.setMutationTilesAlreadySynced(true);
    b.endMutationTracking();
    EXPECT_EQ(b.pixelFromTiles(0, 0), 0u);
    // The flag lasts for one edit: ending it resets the flag, so the next edit syncs its tiles
    // again unless it sets the flag anew.
    EXPECT_FALSE(b.mutationTilesAlreadySynced());
    EXPECT_TRUE(b.mutationDirtyRect().isEmpty());
}

TEST(PixelBufferWrite, SyncTilesFromPixelsClampsAndSyncsWholeTiles)
{
    struct Case {
        PixelRect rect;
        std::vector<std::pair<int, int>> flagged;
    };
    const Case cases[] = {
        {{10, 10, 5, 20}, {}}, // inverted
        {{-200, -200, -100, -100}, {}}, // -100 / 64 truncates to -1
        {{-10, -10, -1, -1}, {{0, 0}}}, // -1 / 64 truncates to 0
        {{0, 0, 0, 0}, {{0, 0}}}, // whole tile synced
        {{60, 0, 70, 0}, {{0, 0}, {1, 0}}}, // two columns
        {{0, 0, 10000, 10000}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, {{200, 200, 300, 300}, {}}, // beyond the grid
    };
    for (const auto& c : cases) {
        PixelBuffer b(100, 100);
        // Pixel (63, 63) is the far corner of tile 0 and lies outside most of the rectangles
        // tried. Finding its 7 in the tile shows that the whole tile was copied, not just the part
        // under the rectangle.
        b.mutablePixels()[(63 * 100 + 63) * 4] = 7; // flat only
        b.syncTilesFromPixels(c.rect);
        EXPECT_EQ(b.dirtyTileCoordinates(), c.flagged) << c.rect.minX << "," << c.rect.minY;
        const bool tile0 = std::find(c.flagged.begin(), c.flagged.end(), std::pair {0, 0}) != c.flagged.end();
        EXPECT_EQ(b.pixelFromTiles(63, 63), tile0 ? 7u : 0u);
        // Syncing flags the tiles it copied but does not count as a new generation or widen the
        // dirty rectangle; both are left to the caller.
        EXPECT_EQ(b.generation(), 0u);
        EXPECT_TRUE(b.dirtyRect().isEmpty());
    }
}

TEST(PixelBufferWrite, ClearAndRemake)
{
    PixelBuffer b(130, 65);
    b.writePixel(1, 1, red);
    b.writePixel(129, 64, red);
    b.clearDirtyState();
    b.clear();
    EXPECT_EQ(b.dirtyTileCoordinates().size(), 6u);
    EXPECT_EQ(b.dirtyRect(), (PixelRect {0, 0, 129, 64}));
    EXPECT_EQ(b.generation(), 1u);
    // clear() gives up the tiles' storage, unlike writing zeros pixel by pixel, which keeps it.
    EXPECT_TRUE(nonEmptyTiles(b).empty());
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 130; ++x) ASSERT_EQ(b.pixelFromTiles(x, y) | b.pixel(x, y), 0u);

    b.clearDirtyState();
    auto px = b.mutablePixels();
    // The green byte of the last pixel, (129, 64). It belongs to column 2, row 1 of a grid three
    // across, so tile 5.
    px[(64 * 130 + 129) * 4 + 1] = 5;
    b.remakeTilesFromPixels();
    EXPECT_EQ(nonEmptyTiles(b), std::vector<std::size_t> {5});
    // Remaking flags all six tiles, including the five that come out empty, as any of them may
    // have held something before. The generation stays at the 1 that clear() gave it.
    EXPECT_EQ(b.dirtyTileCoordinates().size(), 6u);
    EXPECT_TRUE(b.dirtyRect().isEmpty());
    EXPECT_EQ(b.generation(), 1u);
    b.markAllTilesDirty();
    EXPECT_EQ(b.dirtyTileFlags().size(), 6u);
}

TEST(PixelBufferCopies, WriteIntoACopyLeavesTheOriginalUnchanged)
{
    PixelBuffer original(200, 130);
    original.writePixel(10, 10, red);
    original.writePixel(150, 100, red);
    original.setPixelIndices(std::vector<std::uint8_t>(200 * 130, 1));
    original.clearDirtyState();
    const auto flatBefore = flat(original);
    const auto tilesBefore = original.tiles();
    const auto flagsBefore = original.dirtyTileFlags();

    PixelBuffer copy = original;
    EXPECT_TRUE(copy.sharesPixelsWith(original));
    EXPECT_TRUE(copy.sharesTileListWith(original));
    EXPECT_TRUE(copy.sharesDirtyFlagsWith(original));
    EXPECT_EQ(copy.pixelIndices(), original.pixelIndices()); // the very same plane

    const PixelColor green {0, 255, 0, 255};
    copy.writePixel(10, 10, green); // a shared, non-empty tile
    // The grid is 4 x 3 tiles, so this is column 3, row 2, tile 11. An empty tile has to gain
    // storage in the copy without gaining it in the original.
    copy.writePixel(199, 129, green); // a tile that was empty
    copy.beginMutationTracking();
    copy.advanceGeneration();
    (*copy.mutablePixelIndices())[0] = 7;

    EXPECT_EQ(flat(original), flatBefore);
    EXPECT_EQ(original.tiles(), tilesBefore);
    EXPECT_EQ(original.dirtyTileFlags(), flagsBefore);
    EXPECT_TRUE(original.dirtyRect().isEmpty());
    EXPECT_EQ(original.generation(), 0u);
    EXPECT_FALSE(original.isTrackingMutationDirty());
    EXPECT_EQ((*original.pixelIndices())[0], 1);
    EXPECT_EQ(original.pixel(10, 10), red.packed());
    EXPECT_EQ(original.pixelFromTiles(199, 129), 0u);

    EXPECT_EQ(copy.pixel(10, 10), green.packed());
    EXPECT_EQ(copy.pixelFromTiles(10, 10), green.packed());
    EXPECT_EQ(copy.pixelFromTiles(199, 129), green.packed());
    EXPECT_EQ((*copy.pixelIndices())[0], 7);

    // Only what was written was duplicated: the untouched non-empty tile is still shared.
    const std::size_t untouched = original.tileIndex(150, 100);
    // Pixel (150, 100) is in tile 6, while the copy wrote only tiles 0 and 11. Sharing is decided
    // tile by tile, so a small edit does not duplicate the rest.
    EXPECT_TRUE(copy.tile(untouched).sharesStorageWith(original.tile(untouched)));
    EXPECT_FALSE(copy.tile(0).sharesStorageWith(original.tile(0)));
    EXPECT_FALSE(copy.sharesPixelsWith(original));

    // And the other direction: writing the original leaves the copy alone.
    original.writePixel(150, 100, green);
    EXPECT_EQ(copy.pixel(150, 100), red.packed());
    EXPECT_EQ(copy.pixelFromTiles(150, 100), red.packed());
}

TEST(PixelBufferCopies, DuplicatingASparsePictureKeepsEveryByte)
{
    // Mostly empty: the duplicate is built from the non-empty tiles alone.
    PixelBuffer sparse(640, 640);
    // (70, 70) is in tile 11 and (639, 639) in tile 99, so 98 of the 100 tiles are empty. The two
    // pixels must still land at the right places in the duplicate.
    sparse.writePixel(70, 70, red);
    sparse.writePixel(639, 639, red);
    PixelBuffer copy = sparse;
    copy.writePixel(0, 0, red);
    auto expected = flat(sparse);
    expected[0] = 255, expected[3] = 255;
    EXPECT_EQ(flat(copy), expected);

    // Bytes written straight into the flat array and not yet mirrored are
    // kept as well, whether or not an in-place edit is being tracked.
    for (const bool tracking : {false, true}) {
        PixelBuffer b(640, 640);
        if (tracking) b.beginMutationTracking();
        // The flat array is now ahead of the tiles. A duplicate made from the non-empty tiles
        // alone would lose this byte, so a write after copying has to take it from the flat array.
        b.mutablePixels()[(300 * 640 + 300) * 4 + 3] = 77; // its tile is still empty
        PixelBuffer snapshot = b;
        snapshot.writePixel(1, 1, red);
        EXPECT_EQ(snapshot.pixel(300, 300), 77u << 24) << tracking;
        // The source of the copy is written as well, since it too may have to split off storage.
        // It must keep its unsynced 77 and must not pick up the snapshot's pixel at (1, 1).
        b.writePixel(2, 2, red);
        EXPECT_EQ(b.pixel(300, 300), 77u << 24) << tracking;
        EXPECT_EQ(b.pixel(1, 1), 0u);
    }
}

TEST(PixelBufferCopies, ClearAndTransformsKeepCopiesApart)
{
    PixelBuffer a(70, 70);
    a.writePixel(69, 69, red);
    PixelBuffer b = a;
    b.clear();
    EXPECT_EQ(a.pixel(69, 69), red.packed());
    EXPECT_EQ(a.pixelFromTiles(69, 69), red.packed());
    EXPECT_EQ(b.pixel(69, 69), 0u);

    PixelBuffer moved = std::move(a);
    EXPECT_EQ(moved.pixel(69, 69), red.packed());
    EXPECT_EQ(a.width(), 70); // a "moved-from" buffer is still whole
    EXPECT_EQ(a.pixel(69, 69), red.packed());
}

TEST(PixelBufferIndexPlanes, SetReplaceAndRemove)
{
    PixelBuffer b(2, 2);
    EXPECT_EQ(b.pixelIndices(), nullptr);
    // Asking for a plane to write does not create one: without a plane the result is null, so
    // callers must check it.
    EXPECT_EQ(b.mutablePixelIndices(), nullptr);
    b.setPixelIndices(std::vector<std::uint8_t> {0, 1, 2, 3});
    // The value 300 does not fit in 8 bits, so it shows that the wide plane keeps 16. The two
    // planes are separate, and removing one leaves the other.
    b.setPixelIndicesWide(std::vector<std::uint16_t> {0, 300, 2, 3});
    ASSERT_TRUE(b.hasPixelIndices() && b.hasPixelIndicesWide());
    EXPECT_EQ((*b.pixelIndicesWide())[1], 300);
    b.setPixelIndices(std::nullopt);
    EXPECT_FALSE(b.hasPixelIndices());
    EXPECT_TRUE(b.hasPixelIndicesWide());
    // Transforms and clearing leave planes as documented.
    b.clear();
    EXPECT_TRUE(b.hasPixelIndicesWide());
    EXPECT_FALSE(b.flippedVertically().hasPixelIndicesWide());
    // Scaling by 1 keeps the plane, while the flip above drops it.
    EXPECT_TRUE(b.scaledUp(1).hasPixelIndicesWide());
}

TEST(PixelTiles, EqualityAndEmptyPixels)
{
    EXPECT_EQ(PixelTile(), PixelTile());
    // Both read as zeros, but a default tile holds no storage and a zeroed one does, and equality
    // tells them apart.
    EXPECT_NE(PixelTile(), PixelTile::zeroed());
    EXPECT_EQ(PixelTile::zeroed(), PixelTile::zeroed());
    std::vector<std::uint8_t> bytes(16384, 3);
    EXPECT_EQ(PixelTile::withBytes(bytes), PixelTile::withBytes(bytes));
    // A whole tile is 64 * 64 * 4 = 16384 bytes. One byte fewer gives an empty tile, not a padded
    // one, so callers must check the length or the result.
    EXPECT_TRUE(PixelTile::withBytes(std::vector<std::uint8_t>(16383)).isEmpty());
    const auto zeros = PixelTile::emptyPixels();
    EXPECT_EQ(zeros.size(), 16384u);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](std::uint8_t v) { return v == 0; }));
    // Repeated calls give the same block of zeros, so a reader of empty tiles costs no allocation
    // per tile.
    EXPECT_EQ(PixelTile::emptyPixels().data(), zeros.data());

    PixelTile a = PixelTile::withBytes(bytes);
    PixelTile b = a;
    EXPECT_TRUE(a.sharesStorageWith(b));
    b.mutableData()[0] = 9;
    EXPECT_EQ(a.pixels()[0], 3);
    EXPECT_FALSE(a.sharesStorageWith(b));
}

// A tile of a few rows and columns holds only those; it equals a larger
// tile of the same pixels and zeros around them, and is stored as the whole
// 64 x 64 tile of those pixels.
TEST(PixelTiles, ShapesCompareAndStoreByTheirPixels)
{
    // The arguments are rows, then columns: 2 rows of 3 pixels, so a stride of 12 bytes and 24 in
    // all. offsetOf(2, 1) takes x first and gives 12 + 8 = 20, the last pixel.
    PixelTile small = PixelTile::zeroed(2, 3);
    EXPECT_EQ(small.stride(), 12u);
    EXPECT_EQ(small.pixels().size(), 24u);
    std::fill_n(small.mutableData() + small.offsetOf(2, 1), 4, std::uint8_t(7));

    std::vector<std::uint8_t> stored(PixelTile::byteCount, 0);
    // The same pixel in a whole tile: one row of 64 plus 2, at byte 264.
    std::fill_n(stored.begin() + (64 + 2) * 4, 4, std::uint8_t(7));
    const PixelTile whole = small.withShape(64, 64);
    EXPECT_EQ(whole, PixelTile::withBytes(stored));
    EXPECT_EQ(whole, small);
    EXPECT_EQ(whole.withShape(2, 3), small);
    // Asking for the shape a tile already has hands back the same storage.
    EXPECT_EQ(small.withShape(2, 3).sharesStorageWith(small), true);
    EXPECT_NE(small.withShape(1, 3), small); // the pixel on row 1 is cut away
    EXPECT_NE(small.withShape(2, 2), small);
    // Cutting away column 2 removes the only non-zero pixel. What is left is all zeros and equals
    // a zeroed tile of another shape.
    EXPECT_EQ(small.withShape(2, 2), PixelTile::zeroed(1, 1));

    // Filled with a value the tile does not contain, so bytes that copyStored failed to write
    // would show up, including the zeros around the small tile.
    std::vector<std::uint8_t> out(PixelTile::byteCount, 0xEE);
    small.copyStored(0, PixelTile::byteCount, out.data());
    EXPECT_EQ(out, stored);
    std::vector<std::uint8_t> part(700, 0xEE);
    // The range is a start and an end in the whole 16384-byte form, with the end left out: 900 -
    // 200 = 700 bytes. The pixel stored at byte 264 lands at 64.
    small.copyStored(200, 900, part.data());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), stored.begin() + 200));
    PixelTile().copyStored(0, 700, part.data());
    EXPECT_EQ(std::count(part.begin(), part.end(), 0), 700);

    PixelTile larger = whole;
    // The two tiles agree on the 2 x 3 pixels they have in common. Equality must also look at what
    // the larger one holds beyond them, whichever side of the comparison it is on.
    larger.mutableData()[larger.offsetOf(10, 10)] = 1; // outside the small tile
    EXPECT_NE(larger, small);
    EXPECT_NE(small, larger);

    // Copy-on-write keeps the shape.
    PixelTile copy = small;
    copy.mutableData()[0] = 1;
    EXPECT_FALSE(copy.sharesStorageWith(small));
    EXPECT_EQ(copy.rows(), 2);
    EXPECT_EQ(copy.cols(), 3);
    EXPECT_EQ(copy.pixels()[small.offsetOf(2, 1)], 7);
}

TEST(PixelBufferCopies, CopiesWrittenOnOtherThreadsStayIndependent)
{
    PixelBuffer original(256, 256);
    for (int i = 0; i < 256; ++i) original.writePixel(i, i, red);
    std::vector<PixelBuffer> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t, copy = original]() mutable {
            // Writes the diagonal where x + y = 255, across the red one already in the picture.
            // The copy was captured on the main thread before this thread started, so it cannot
            // include the row that the main thread writes below.
            for (int i = 0; i < 256; ++i) copy.writePixel(i, 255 - i, PixelColor {std::uint8_t(t), 1, 2, 255});
            // Threads store into different elements of a vector whose size is already fixed, so no
            // lock is needed.
            results[std::size_t(t)] = copy;
        });
    for (int i = 0; i < 256; ++i) original.writePixel(i, 0, PixelColor {9, 9, 9, 255});
    // Results may be read only after the joins, which make the threads' writes visible here.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        const auto& r = results[std::size_t(t)];
        EXPECT_EQ(r.pixelColor(0, 255), (PixelColor {std::uint8_t(t), 1, 2, 255}));
        EXPECT_EQ(r.pixelColor(5, 5), red);
        // Pixel (3, 0) is written only in the original, and (0, 255) only in the copies. A write
        // that reached shared storage would show up in one of these checks.
        EXPECT_EQ(r.pixelColor(3, 0), (PixelColor {0, 0, 0, 0}));
        EXPECT_EQ(r.pixelFromTiles(0, 255), r.pixel(0, 255));
    }
    EXPECT_EQ(original.pixelColor(0, 255), (PixelColor {0, 0, 0, 0}));
    EXPECT_EQ(original.pixelColor(3, 0), (PixelColor {9, 9, 9, 255}));
}

namespace {

// Bytes the buffer's tile mirror holds, counted from what each tile reports.
std::size_t tileMirrorBytes(const PixelBuffer& b)
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < b.tileCount(); ++i) bytes += b.tile(i).pixels().size();
    return bytes;
}

std::vector<std::uint8_t> opaqueNoise(int w, int h)
{
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * 4);
    // A fixed start value gives the same bytes on every run. Alpha is always 255, so the tests can
    // expect the walk over opaque pixels to visit the whole picture.
    std::uint32_t v = 7;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        v = v * 1664525u + 1013904223u;
        bytes[i] = i % 4 == 3 ? 255 : std::uint8_t(v >> 24);
    }
    return bytes;
}

// The tile at (tx, ty) of a picture as another program stores it: 64 rows
// of 64 pixels, zeros outside the picture.
std::vector<std::uint8_t> wholeTile(const std::vector<std::uint8_t>& bytes, int w, int h, int tx, int ty)
{
    // Starts from zeros and stops at the picture's edge, so rows and columns beyond it stay zero,
    // as in a stored whole tile.
    std::vector<std::uint8_t> tile(PixelTile::byteCount, 0);
    for (int r = 0; r < 64 && ty * 64 + r < h; ++r)
        for (int c = 0; c < 64 && tx * 64 + c < w; ++c)
            std::copy_n(bytes.begin()
                    + std::ptrdiff_t((std::size_t(ty * 64 + r) * std::size_t(w) + std::size_t(tx * 64 + c)) * 4),
                4, tile.begin() + std::ptrdiff_t((r * 64 + c) * 4));
    return tile;
}

} // namespace

// A picture only a few rows high or a few columns wide keeps tiles of those
// rows and columns, not of 64: its tile mirror holds its own bytes however
// it was made (from flat bytes, pixel by pixel, from whole tiles given from
// outside), and every reader of the tiles reads back the same pixels.
TEST(PixelBufferMemory, ThinAndNarrowPicturesHoldTilesOfTheirOwnPixels)
{
    const struct {
        int width, height;
    } sizes[] = {{8192, 1}, {2048, 2}, {8192, 3}, {130, 65}, {64, 64}, {1, 8192}, {3, 100}, {65, 65}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const int w = size.width, h = size.height;
        const auto bytes = opaqueNoise(w, h);
        // The mirror should hold 4 bytes a pixel and no padding. For 8192 x 1 that is 32768 bytes;
        // its 128 tiles at full size would take 2097152.
        const std::size_t expected = bytes.size();

        const PixelBuffer fromFlat(w, h, bytes);
        EXPECT_EQ(tileMirrorBytes(fromFlat), expected);
        EXPECT_EQ(bytesFromTiles(fromFlat), bytes);
        std::int64_t walked = 0;
        fromFlat.forEachOpaquePixel([&](int x, int y, std::uint8_t r, std::uint8_t, std::uint8_t, std::uint8_t) {
            // Counts only pixels inside the picture with the right red value, so the total reaches
            // w * h only if none is missed or wrong. The bounds are tested first, which keeps the
            // index within bytes.
            walked += x < w && y < h && r == bytes[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            return true;
        });
        EXPECT_EQ(walked, std::int64_t(w) * h);

        PixelBuffer drawn(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The last column is needed for narrow tiles at the right edge: in a picture 130
                // wide the third tile holds only x = 128 and 129, and neither is a multiple of 7.
                if (x % 7 != 0 && x != w - 1) continue; // a few in every tile
                const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                drawn.writePixel(x, y, PixelColor {bytes[at], bytes[at + 1], bytes[at + 2], 255});
            }
        // Only a few pixels were written, yet the size is the full one: a tile gets storage for
        // its whole shape at the first write.
        EXPECT_EQ(tileMirrorBytes(drawn), expected);
        EXPECT_EQ(bytesFromTiles(drawn), flat(drawn));

        // Whole tiles from a generator or a file are cut to the part of the picture their place holds.
        std::vector<PixelTile> whole;
        for (int ty = 0; ty < fromFlat.tilesDown(); ++ty)
            for (int tx = 0; tx < fromFlat.tilesAcross(); ++tx)
                whole.push_back(PixelTile::withBytes(wholeTile(bytes, w, h, tx, ty)));
        const PixelBuffer given = PixelBuffer::fromTiles(w, h, whole);
        // This size is what proves the cut. The comparison of tile lists below would also pass
        // with uncut tiles, since zeros around the same pixels do not affect equality.
        EXPECT_EQ(tileMirrorBytes(given), expected);
        EXPECT_EQ(flat(given), bytes);
        EXPECT_EQ(given.tiles(), fromFlat.tiles());
        const StrokeSnapshot snapshot = StrokeSnapshot::of(given);
        // About five steps a side. The minimum of 1 matters because h / 5 is 0 for a height of 1,
        // and the loop would never end.
        for (int y = 0; y < h; y += std::max(1, h / 5))
            for (int x = 0; x < w; x += std::max(1, w / 5)) {
                EXPECT_EQ(given.pixelFromTiles(x, y), fromFlat.pixel(x, y));
                EXPECT_EQ(snapshot.pixel(x, y), fromFlat.pixel(x, y));
            }
        // The steps above can miss the far corner: at a width of 64 they are 12 apart and stop at
        // 60.
        EXPECT_EQ(given.pixelFromTiles(w - 1, h - 1), fromFlat.pixel(w - 1, h - 1));

        PixelBuffer copy = fromFlat;
        copy.writePixel(w - 1, h - 1, red);
        // Splitting off a shared tile for writing must keep its cut shape, or the mirror would
        // grow with the first edit of a copy.
        EXPECT_EQ(tileMirrorBytes(copy), expected);
        EXPECT_EQ(copy.pixelFromTiles(w - 1, h - 1), red.packed());
        // Compared with a picture built afresh from the same bytes, to show that the write to the
        // copy did not reach the original.
        EXPECT_EQ(fromFlat.pixel(w - 1, h - 1), PixelBuffer(w, h, bytes).pixel(w - 1, h - 1));
    }
}
