/*
 * Checks stamping a tileset tile onto a pixel layer. Each test builds a fresh artwork holding a
 * 4x4 tile with one red pixel, stamps it through a canvas pixel, and reads the returned list of
 * changes. An empty list means nothing was written, whether the stamp was refused, missed the
 * layer or matched what was there.
 */
#include "tools/TileFlip.h"
#include "tools/TileStamp.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

constexpr PixelColor red {255, 0, 0, 255};

struct StampFixture {
    Artwork art = Artwork::make(16, 16);
    Uuid tilesetId;
    std::uint32_t marked = 0;

    StampFixture()
    {
        Tileset set = Tileset::make("Tiles", 4, 4);
        PixelBuffer tile(4, 4);
        tile.writePixel(1, 0, red); // one pixel, so flips show
        // Flip bits are ORed onto this index, so it also serves bare as an index into the tiles.
        marked = std::uint32_t(set.addTile(tile));
        tilesetId = set.id;
        // The push copies the set, so the tile has to be added first.
        art.tilesets.push_back(set);
        art.prepareActiveCel(0);
    }
    PixelColor at(int x, int y) const { return art.pixel(art.layers[0].id, x, y); }
};

TEST(TileStamp, PlacesTheTileInTheCellUnderThePixelWithItsFlips)
{
    struct Case {
        std::uint32_t flips;
        // With x and y from 0 to 3, a horizontal flip takes x 1 to 3 - 1 = 2, and a diagonal one
        // swaps x and y.
        IntPoint shown; // where the marked pixel lands inside the cell
    };
    const Case cases[] = {
        {0, {1, 0}},
        {tilemapCell::flipHorizontal, {2, 0}},
        {tilemapCell::flipVertical, {1, 3}},
        {tilemapCell::flipDiagonal, {0, 1}},
    };
    for (const auto& c : cases) {
        // All cases hit the same cell, so a shared layer would still carry the previous mark.
        StampFixture f;
        const auto changed = stampTileOntoLayer(6, 9, f.marked | c.flips, f.tilesetId, f.art, 0); // cell (4, 8)
        // The tile's 15 clear pixels must not be reported.
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].x, 4 + c.shown.x);
        EXPECT_EQ(changed[0].y, 8 + c.shown.y);
        EXPECT_EQ(changed[0].oldColor, PixelColor {});
        EXPECT_EQ(f.at(4 + c.shown.x, 8 + c.shown.y), red);
        EXPECT_EQ(tileAsShown(f.art.tilesets[0].tiles[f.marked], f.marked | c.flips).pixelColor(c.shown.x, c.shown.y),
            red);
    }
}

TEST(TileStamp, NegativePixelsUseTheCellBelowZeroAndClipToTheLayer)
{
    StampFixture f;
    // Pixel (-1, 0) lies in cell (-4, 0): its pixels fall left of the layer except none.
    EXPECT_TRUE(stampTileOntoLayer(-1, 0, f.marked, f.tilesetId, f.art, 0).empty());
    // The mark sits at canvas x -4 + 1 = -3, which is now the cel's first column.
    f.art.frames[0].traces.begin()->second.position = {-3, 0}; // a cel moved left reaches it
    const auto changed = stampTileOntoLayer(-1, 0, f.marked, f.tilesetId, f.art, 0);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].x, 0); // canvas -3 in cel coordinates
}

TEST(TileStamp, RefusesWhatItCannotPlace)
{
    StampFixture f;
    EXPECT_TRUE(stampTileOntoLayer(1, 1, 0, f.tilesetId, f.art, 0).empty());
    EXPECT_TRUE(stampTileOntoLayer(1, 1, 99, f.tilesetId, f.art, 0).empty());
    EXPECT_TRUE(stampTileOntoLayer(1, 1, f.marked, Uuid::random(), f.art, 0).empty());
    EXPECT_TRUE(stampTileOntoLayer(1, 1, f.marked, f.tilesetId, f.art, 3).empty());
    f.art.addTilemapLayer("Map", 4, 4, f.tilesetId);
    EXPECT_TRUE(stampTileOntoLayer(1, 1, f.marked, f.tilesetId, f.art, 1).empty());
    // Stamping the same tile again changes nothing.
    EXPECT_EQ(stampTileOntoLayer(1, 1, f.marked, f.tilesetId, f.art, 0).size(), 1u);
    EXPECT_TRUE(stampTileOntoLayer(1, 1, f.marked, f.tilesetId, f.art, 0).empty());
}

} // namespace
} // namespace ferno
