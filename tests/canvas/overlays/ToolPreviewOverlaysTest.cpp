/*
 * Checks how slices, a brush's source rectangle and a tile about to be stamped turn into what the
 * canvas draws. The tests build a small model in memory, pass it with the canvas rectangle (and
 * mostly a zoom) to one function, and compare the result in view coordinates, which are the canvas
 * origin plus pixels times zoom. Unusable input is expected to give an empty list or no value. The
 * tile tests share a picture whose colours spell out its own coordinates, so a flip can be read
 * from a single pixel.
 */
#include "canvas/overlays/ToolPreviewOverlays.h"
#include "libraries/BrushPreset.h"
#include "model/Tileset.h"

#include <gtest/gtest.h>

#include <limits>

namespace ferno::testing {
namespace {

Slice slice(Rect bounds, std::string name = "s")
{
    Slice s;
    s.name = std::move(name);
    s.color = {255, 0, 0, 0}; // alpha 0 still draws opaque
    s.bounds = bounds;
    return s;
}

TEST(SliceMarks, SlicesMapOntoPixelEdgesWithHandlesOnlyOnTheSelectedOne)
{
    const Rect canvas {{100, 50}, {320, 320}};
    std::vector<Slice> slices {slice({{2, 3}, {4, 5}}, "a"), slice({{0, 0}, {1, 1}}, "b")};
    slices[1].pivot = Point {1, 1};
    slices[1].center = Rect {{0, 0}, {0.5, 0.5}};
    // Slice "a" is the selected one and the slice tool counts as current, so both conditions for
    // handles hold for it alone. At zoom 10 its left edge is 100 + 2 * 10 = 120 and its top is 50
    // + 3 * 10 = 80.
    const auto marks = sliceMarks(slices, slices[0].id, true, Rect {{1, 1}, {2, 2}}, {0, 200, 255, 200}, canvas, 10);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].outline, (Rect {{120, 80}, {40, 50}}));
    EXPECT_EQ(marks[0].name, "a");
    ASSERT_TRUE(marks[0].handles);
    // The outline spans x 120 to 160 and y 80 to 130, so the top handle sits halfway along at x =
    // 140. The indexes matter here: a changed handle order fails these two lines even if the
    // points are the same.
    EXPECT_EQ((*marks[0].handles)[1], (Point {140, 80})); // top
    EXPECT_EQ((*marks[0].handles)[7], (Point {160, 130})); // bottom right
    EXPECT_FALSE(marks[1].handles);
    EXPECT_EQ(marks[1].pivot, (Point {110, 60}));
    EXPECT_EQ(marks[1].centre, (Rect {{100, 50}, {5, 5}}));
    // The rectangle being drawn comes last, tinted, without a tag.
    EXPECT_TRUE(marks[2].tinted);
    EXPECT_FALSE(marks[0].tinted);

    // Another tool current: no handles anywhere.
    EXPECT_FALSE(sliceMarks(slices, slices[0].id, false, std::nullopt, {}, canvas, 10)[0].handles);
    // Zoom 0 yields no marks at all, not marks of zero size.
    EXPECT_TRUE(sliceMarks(slices, slices[0].id, true, std::nullopt, {}, canvas, 0).empty());
}

TEST(SliceMarks, UnusableRectanglesFromAFileAreLeftOut)
{
    // The bad slices come first in the list, so the good one must survive its neighbours being
    // dropped; a single unusable slice does not empty the result.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Slice> slices {slice({{nan, 0}, {1, 1}}), slice({{0, 0}, {1e30, 1}}), slice({{1, 1}, {2, 2}})};
    const auto marks = sliceMarks(slices, std::nullopt, false, std::nullopt, {}, {{0, 0}, {10, 10}}, 1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].outline, (Rect {{1, 1}, {2, 2}}));
}

TEST(BrushSourceFrame, ShowsOnlyForAVisibleLayerThatHoldsTheRectangle)
{
    Artwork art = Artwork::make(32, 32);
    BrushTipSource source;
    source.kind = BrushTipSource::Kind::artwork;
    source.layerID = art.layers[0].id;
    source.originX = 4;
    source.originY = 2;
    source.width = 8;
    source.height = 6;
    const Rect canvas {{10, 20}, {64, 64}};
    // The layer, the source rectangle and the visibility all have to fit for a frame to come back.
    // Here 10 + 4 * 2 = 18 and 20 + 2 * 2 = 24, with 8 x 6 pixels doubled to 16 x 12.
    const auto frame = brushSourceFrame(art, source, true, canvas, 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rect, (Rect {{18, 24}, {16, 12}}));
    EXPECT_EQ(frame->alpha, 0.55);
    // The flag changes only how strongly the frame shows, not whether there is one.
    EXPECT_EQ(brushSourceFrame(art, source, false, canvas, 2)->alpha, 0.32);

    BrushTipSource past = source;
    past.originX = 25; // 25 + 8 > 32
    EXPECT_FALSE(brushSourceFrame(art, past, true, canvas, 2));
    past = source;
    past.width = 0;
    EXPECT_FALSE(brushSourceFrame(art, past, true, canvas, 2));
    // The same source gave a frame above; hiding its layer is enough to lose it.
    art.layers[0].isVisible = false;
    EXPECT_FALSE(brushSourceFrame(art, source, true, canvas, 2));
}

// Red holds the column and green the row, so any pixel tells where it came from. This is unique
// only up to 256 pixels a side, since each coordinate is cast to a byte.
PixelBuffer numbered(int w, int h)
{
    PixelBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.writePixel(x, y, {std::uint8_t(x), std::uint8_t(y), 0, 255});
    return b;
}

TEST(StampedTile, ThreeFlipsAreBothMirrorsThenATranspose)
{
    // A 3 x 2 tile is used because its sides differ: a transpose must swap them to 2 x 3, which a
    // square tile would not show. For instance (0, 0) of the result takes its colour from (2, 1)
    // of the tile.
    const PixelBuffer tile = numbered(3, 2);
    const PixelBuffer all = stampedTile(tile, true, true, true);
    ASSERT_EQ(all.width(), 2);
    ASSERT_EQ(all.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // Mirrored both ways, then transposed: (x, y) shows (2 - y, 1 - x).
            EXPECT_EQ(all.pixelColor(x, y), (PixelColor {std::uint8_t(2 - y), std::uint8_t(1 - x), 0, 255}));
        }
    // One mirror alone keeps the size and the other coordinate: (0, 1) reads column 2 - 0 = 2 of
    // the same row.
    const PixelBuffer mirrored = stampedTile(tile, true, false, false);
    EXPECT_EQ(mirrored.pixelColor(0, 1), (PixelColor {2, 1, 0, 255}));
    const PixelBuffer flipped = stampedTile(tile, false, true, false);
    EXPECT_EQ(flipped.pixelColor(0, 0), (PixelColor {0, 1, 0, 255}));
}

// A 4 x 4 grid of 8-pixel tiles that exactly covers the 32 x 32 artwork, with a blank tile 0 and a
// numbered tile 1.
struct StampFixture {
    Artwork art = Artwork::make(32, 32);
    StampFixture()
    {
        Tileset set;
        set.tileWidth = set.tileHeight = 8;
        set.tiles = {PixelBuffer(8, 8), numbered(8, 8)};
        ArtworkLayer& layer = art.layers[0];
        layer.isTilemap = true;
        layer.tileWidth = layer.tileHeight = 8;
        layer.gridWidth = layer.gridHeight = 4;
        // The id is read before the set is moved into the artwork on the next line; keep this
        // order.
        layer.tilesetID = set.id;
        art.tilesets.push_back(std::move(set));
    }
};

TEST(TilemapStampPreview, TheCellUnderThePointerShowsTheFlippedTile)
{
    StampFixture f;
    const Rect canvas {{100, 100}, {128, 128}}; // zoom 4
    // No zoom is passed: it follows from the canvas rectangle, 128 / 32 = 4. The pointer is over
    // pixel (9, 17), which is column 1, row 2, so the cell starts at 100 + 1 * 32 = 132 and 100 +
    // 2 * 32 = 164.
    const auto p = tilemapStampPreview(f.art, 0, 1, false, false, true, {100 + 4 * 9, 100 + 4 * 17}, canvas);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cell, (Rect {{132, 164}, {32, 32}}));
    EXPECT_TRUE(p->transposed);
    EXPECT_EQ(p->picture.pixelColor(1, 3), (PixelColor {3, 1, 0, 255}));
    // The stored flags of the id do not count: the stamp's own flags do.
    EXPECT_TRUE(tilemapStampPreview(f.art, 0, 1u | (1u << 31), false, false, false, {101, 101}, canvas));
    // Less than a tile left of the canvas truncates to column 0.
    EXPECT_EQ(tilemapStampPreview(f.art, 0, 1, false, false, false, {99, 101}, canvas)->cell.minX(), 100);
}

TEST(TilemapStampPreview, NothingWithoutAUsableTileOrCell)
{
    StampFixture f;
    const Rect canvas {{0, 0}, {32, 32}};
    EXPECT_FALSE(tilemapStampPreview(f.art, 0, 2, false, false, false, {1, 1}, canvas)); // past the tileset
    // At zoom 1, x = 40 falls in column 40 / 8 = 5, while the grid has columns 0 to 3.
    EXPECT_FALSE(tilemapStampPreview(f.art, 0, 1, false, false, false, {40, 1}, canvas)); // past the grid
    EXPECT_FALSE(tilemapStampPreview(f.art, 1, 1, false, false, false, {1, 1}, canvas)); // no such layer
    f.art.tilesets[0].tiles[1] = PixelBuffer(4, 8); // a tile of the wrong size
    EXPECT_FALSE(tilemapStampPreview(f.art, 0, 1, false, false, false, {1, 1}, canvas));
    // The grid height is optional on a layer, and without it there is no cell to show. Tile 0
    // still has the right size after the change above.
    f.art.layers[0].gridHeight.reset();
    EXPECT_FALSE(tilemapStampPreview(f.art, 0, 0, false, false, false, {1, 1}, canvas));
}

} // namespace
} // namespace ferno::testing
