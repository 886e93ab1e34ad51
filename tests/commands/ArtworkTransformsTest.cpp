/*
 * Checks turning, mirroring, canvas resizing and scaling at two levels: single pixel buffers, and
 * whole artworks with their layers, cels, tile grids, slices and guides. Buffer tests give each
 * source pixel a recognisable value and look it up where a hand-written mapping says it should
 * land. Artwork tests build a small document, copy it when several changes start from the same
 * state, change the copy in place and read the cels back by layer id. Where tiles are drawn
 * through flags, the composited frames before and after are compared instead, since cell words
 * alone do not prove the picture.
 */
#include "commands/ArtworkTransforms.h"

#include "model/PaletteIndexPlanes.h"
#include "render/Compositor.h"

#include <gtest/gtest.h>

#include <array>

namespace ferno {
namespace {

// Pixel (x, y) of a w x h picture holds x + 10 * y + 1 in red and, in its
// index plane, the same number.
PixelBuffer numbered(int w, int h)
{
    PixelBuffer b(w, h);
    std::vector<std::uint8_t> plane;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For a 3 x 2 picture the values are 1, 2, 3 and 11, 12, 13. The + 1 keeps 0 out, so a
            // pixel left blank cannot pass for a moved one. Values stay distinct only up to ten
            // columns, and the cast wraps above 255.
            const auto v = std::uint8_t(x + 10 * y + 1);
            b.writePixel(x, y, PixelColor {v, 0, 0, 255});
            // Appended row by row, the order in which index() reads the plane back as y * width +
            // x.
            plane.push_back(v);
        }
    b.setPixelIndices(plane);
    return b;
}

int red(const PixelBuffer& b, int x, int y) { return b.pixelColor(x, y).r; }
// Dereferences the plane without a check, so the buffer must have one; callers assert
// hasPixelIndices() first.
int index(const PixelBuffer& b, int x, int y) { return (*b.pixelIndices())[std::size_t(y * b.width() + x)]; }

TEST(ArtworkTransforms, TurnsAndMirrorsFollowTheMappingsAndCarryTheIndexPlane)
{
    // The sides differ so that a quarter turn which forgot to swap width and height would show.
    const PixelBuffer source = numbered(3, 2);
    struct Case {
        const char* name;
        PixelBuffer out;
        int w, h;
        // Where source (x, y) goes.
        std::pair<int, int> (*to)(int x, int y);
    };
    // In the mappings 3 is the source width and 2 its height. They are written as literals because
    // a lambda converts to the plain function pointer in Case only if it captures nothing.
    const Case cases[] = {
        {"clockwise", turnedKeepingIndices(source, ArtworkTurn::clockwise), 2, 3,
            [](int x, int y) { return std::pair(2 - 1 - y, x); }},
        {"counter-clockwise", turnedKeepingIndices(source, ArtworkTurn::counterClockwise), 2, 3,
            [](int x, int y) { return std::pair(y, 3 - 1 - x); }},
        {"half", turnedKeepingIndices(source, ArtworkTurn::half), 3, 2,
            [](int x, int y) { return std::pair(3 - 1 - x, 2 - 1 - y); }},
        {"horizontal", flippedKeepingIndices(source, true), 3, 2, [](int x, int y) { return std::pair(3 - 1 - x, y); }},
        {"vertical", flippedKeepingIndices(source, false), 3, 2, [](int x, int y) { return std::pair(x, 2 - 1 - y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wrong size must stop the test here, because the lookups below would otherwise read
        // outside the picture. A failed ASSERT returns from the whole test, so later cases do not
        // run either.
        ASSERT_EQ(c.out.width(), c.w);
        ASSERT_EQ(c.out.height(), c.h);
        ASSERT_TRUE(c.out.hasPixelIndices());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Each mapping is one to one, so walking the six source pixels also visits all six
                // result pixels.
                const auto [tx, ty] = c.to(x, y);
                EXPECT_EQ(red(c.out, tx, ty), x + 10 * y + 1);
                EXPECT_EQ(index(c.out, tx, ty), x + 10 * y + 1);
            }
    }
    // The table's own example: (0, 0) of a 3 x 2 picture lands at (1, 0).
    EXPECT_EQ(red(turnedKeepingIndices(source, ArtworkTurn::clockwise), 1, 0), 1);
}

TEST(ArtworkTransforms, RotatingAnArtworkSwapsEverySizeAndDropsTheSelection)
{
    Artwork art = Artwork::make(3, 2);
    art.setPixel(0, 0, 0, PixelColor {9, 9, 9, 255});
    // The selection has to be present beforehand, or the check that it is gone would prove
    // nothing.
    art.selection = Selection {};
    art.slices.mutableItems().push_back(Slice {.bounds = Rect {Point {0, 0}, Size {1, 2}}});
    std::vector<CanvasGuide> guides {CanvasGuide {.orientation = GuideOrientation::horizontal, .position = 0.5}};
    turnArtwork(art, ArtworkTurn::clockwise, &guides);
    EXPECT_EQ(art.width, 2);
    EXPECT_EQ(art.height, 3);
    EXPECT_EQ(art.layers[0].width, 2);
    EXPECT_EQ(art.layers[0].height, 3);
    EXPECT_EQ(art.frames[0].trace(art.layers[0].id)->image.pixelColor(1, 0).r, 9);
    EXPECT_FALSE(art.selection);
    // The slice and the guide turn with the picture.
    EXPECT_EQ(art.slices[0].bounds, (Rect {Point {0, 0}, Size {2, 1}}));
    EXPECT_EQ(guides[0].orientation, GuideOrientation::vertical);
    // A guide is a line at a continuous position, not a pixel, so the mapping has no - 1: 2 - 0.5
    // = 1.5.
    EXPECT_DOUBLE_EQ(guides[0].position, 1.5);
}

TEST(ArtworkTransforms, TilemapCellsMoveAndTakeFlipFlagsThatDrawTheTurnedTile)
{
    // With 8 x 8 tiles this canvas has a grid of two columns and one row.
    Artwork art = Artwork::make(16, 8);
    art.addTilemapLayer("Map", 8, 8);
    const std::size_t map = art.layers.size() - 1;
    Trace* cel = art.frames[0].trace(art.layers[map].id);
    ASSERT_TRUE(cel && cel->tilemapGrid);
    ASSERT_EQ(*cel->tilemapGridWidth, 2);
    // Only the cell words are examined in this test, so tiles 5 and 6 need no pixels of their own.
    cel->setTilemapCell(0, 0, 5);
    cel->setTilemapCell(1, 0, 6 | tilemapCell::flipHorizontal);

    Artwork flipped = art;
    flipArtwork(flipped, true);
    const Trace* f = flipped.frames[0].trace(art.layers[map].id);
    // Column 0 goes to column 2 - 1 - 0 = 1 and gains the mirror flag. The other cell was already
    // mirrored, so a second mirror cancels the first and leaves the bare index 6.
    EXPECT_EQ(f->tilemapCell(1, 0), 5 | tilemapCell::flipHorizontal);
    EXPECT_EQ(f->tilemapCell(0, 0), 6u);

    Artwork turned = art;
    turnArtwork(turned, ArtworkTurn::clockwise);
    const Trace* t = turned.frames[0].trace(art.layers[map].id);
    ASSERT_EQ(*t->tilemapGridWidth, 1);
    ASSERT_EQ(*t->tilemapGridHeight, 2);
    // The index is compared without its flags. By the clockwise mapping cell (0, 0) stays in place
    // and (1, 0) goes to (0, 1).
    EXPECT_EQ(tilemapCell::tileIndex(t->tilemapCell(0, 0)), 5u);
    EXPECT_EQ(tilemapCell::tileIndex(t->tilemapCell(0, 1)), 6u);
    // A quarter turn clockwise draws through the diagonal and a mirror.
    EXPECT_TRUE(t->tilemapCell(0, 0) & tilemapCell::flipDiagonal);
    // The layer stores grid sides of its own, which must agree with those of its cels.
    EXPECT_EQ(turned.layers[map].gridWidth, 1);
}

TEST(ArtworkTransforms, AQuarterTurnTurnsTilesThatAreNotSquareAndTheFrameTurnsWhole)
{
    // An 8 x 4 canvas of 4 x 2 tiles: every tile pixel its own colour, one
    // cell mirrored each way.
    Artwork art = Artwork::make(8, 4);
    // Hidden so that the composited frames show the tilemap alone.
    art.layers[0].isVisible = false;
    art.addTilemapLayer("Map", 4, 2);
    const std::size_t map = art.layers.size() - 1;
    Tileset& tileset = art.tilesets.back();
    std::vector<std::uint32_t> cells;
    for (int t = 0; t < 3; ++t) {
        PixelBuffer tile(4, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                tile.writePixel(
                    x, y, PixelColor {std::uint8_t(40 * t + 10), std::uint8_t(x * 60), std::uint8_t(y * 90), 255});
        // The returned index is kept bare; flip flags are added only when a cell is set, so
        // cells[t] can also index the tileset's tiles directly.
        cells.push_back(std::uint32_t(tileset.addTile(tile)));
    }
    Trace* cel = art.frames[0].trace(art.layers[map].id);
    ASSERT_TRUE(cel && cel->tilemapGrid);
    cel->setTilemapCell(0, 0, cells[0]);
    cel->setTilemapCell(1, 0, cells[1] | tilemapCell::flipHorizontal);
    cel->setTilemapCell(0, 1, cells[2] | tilemapCell::flipVertical);
    cel->setTilemapCell(1, 1, cells[0] | tilemapCell::flipHorizontal | tilemapCell::flipVertical);
    const std::vector<std::uint8_t> before = compositeFrame(art, 0);

    const auto pixelOf = [](const std::vector<std::uint8_t>& rgba, int w, int x, int y) {
        const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
        return std::array {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    };
    for (const ArtworkTurn turn : {ArtworkTurn::clockwise, ArtworkTurn::counterClockwise}) {
        SCOPED_TRACE(turn == ArtworkTurn::clockwise ? "clockwise" : "counter-clockwise");
        // Each direction starts from a fresh copy, so the turns do not add up.
        Artwork turned = art;
        turnArtwork(turned, turn);
        ASSERT_EQ(turned.width, 4);
        ASSERT_EQ(turned.height, 8);
        const ArtworkLayer& layer = turned.layers[map];
        // A 4 x 2 tile cannot fill a 2 x 4 cell by flags alone, so the stored tiles themselves
        // turn while keeping their indices.
        EXPECT_EQ(layer.tileWidth, 2);
        EXPECT_EQ(layer.tileHeight, 4);
        EXPECT_EQ(layer.gridWidth, 2);
        EXPECT_EQ(layer.gridHeight, 2);
        EXPECT_EQ(turned.tilesets.back().tileWidth, 2);
        EXPECT_EQ(turned.tilesets.back().tileHeight, 4);
        EXPECT_EQ(turned.tilesets.back().tiles[cells[1]].width(), 2);
        // Every pixel of the frame is where the turn takes it.
        const std::vector<std::uint8_t> after = compositeFrame(turned, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // Clockwise, (0, 0) of the 8 x 4 frame goes to (3, 0); counter-clockwise it goes
                // to (0, 7). The row width given to pixelOf changes with the turn: 4 after, 8
                // before.
                const int tx = turn == ArtworkTurn::clockwise ? 4 - 1 - y : y;
                const int ty = turn == ArtworkTurn::clockwise ? x : 8 - 1 - x;
                EXPECT_EQ(pixelOf(after, 4, tx, ty), pixelOf(before, 8, x, y)) << x << "," << y;
            }
        // A stored tile is found again by its (turned) content.
        const PixelBuffer again = turned.tilesets.back().tiles[cells[2]];
        EXPECT_EQ(turned.tilesets.back().addTile(again), std::int64_t(cells[2]));
    }
    // A half turn keeps the tiles as they are and draws through the flags.
    Artwork half = art;
    turnArtwork(half, ArtworkTurn::half);
    EXPECT_EQ(half.tilesets.back().tileWidth, 4);
    const std::vector<std::uint8_t> after = compositeFrame(half, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelOf(after, 8, 7 - x, 3 - y), pixelOf(before, 8, x, y));
}

TEST(ArtworkTransforms, AnchorsOffsetByTheSizeDifference)
{
    struct Case {
        AnchorPoint anchor;
        int oldSide, newSide, dx, dy;
    };

    // The offset is the size difference times the anchor's share, halves cut toward zero: 16 to 21
    // gives 5 / 2 = 2, and 16 to 13 gives -3 / 2 = -1, where rounding down would give -2. An edge
    // anchor takes the full difference on its own axis and half on the other.
    const Case cases[] = {
        {AnchorPoint::center, 16, 20, 2, 2},
        {AnchorPoint::center, 16, 21, 2, 2},
        {AnchorPoint::topLeft, 16, 20, 0, 0},
        {AnchorPoint::bottomRight, 16, 10, -6, -6},
        {AnchorPoint::center, 16, 13, -1, -1},
        {AnchorPoint::right, 16, 20, 4, 2},
        {AnchorPoint::bottom, 16, 20, 2, 4},
    };
    for (const Case& c : cases) {
        const auto [dx, dy] = anchorOffset(c.anchor, c.oldSide, c.oldSide, c.newSide, c.newSide);
        EXPECT_EQ(dx, c.dx) << int(c.anchor) << " " << c.newSide;
        EXPECT_EQ(dy, c.dy) << int(c.anchor) << " " << c.newSide;
    }
}

TEST(ArtworkTransforms, CanvasSizePlacesCelsFillsBackgroundsAndMovesTileCellsByWholeTiles)
{
    Artwork art = Artwork::make(64, 64);
    art.layers[0].isBackground = true;
    // On a 64 x 64 canvas this is the centre pixel, whose colour the background fill is expected
    // to take.
    art.setPixel(0, 32, 32, PixelColor {1, 2, 3, 255});
    art.setPixel(0, 6, 6, PixelColor {7, 7, 7, 255});
    art.addTilemapLayer("Map", 8, 8);
    const Uuid mapId = art.layers.back().id;
    art.frames[0].trace(mapId)->setTilemapCell(0, 0, 3);

    Artwork grown = art;
    // The right anchor puts all 16 new columns on the left: pixels move by 16 and tile cells by 16
    // / 8 = 2 columns.
    ASSERT_TRUE(resizeArtworkCanvas(grown, 80, 64, AnchorPoint::right));
    EXPECT_EQ(grown.width, 80);
    const Trace* cel = grown.frames[0].trace(grown.layers[0].id);
    EXPECT_EQ(cel->image.width(), 80);
    EXPECT_EQ(cel->image.pixelColor(6 + 16, 6).r, 7);
    // New area of a background layer takes the old centre pixel's colour.
    EXPECT_EQ(cel->image.pixelColor(0, 0), (PixelColor {1, 2, 3, 255}));
    const Trace* tiles = grown.frames[0].trace(mapId);
    EXPECT_EQ(*tiles->tilemapGridWidth, 10);
    EXPECT_EQ(tiles->tilemapCell(2, 0), 3u);
    EXPECT_EQ(tiles->tilemapCell(0, 0), 0u);

    Artwork shrunk = art;
    // Both sides lose 6, all from the left and top, so the pixel at (6, 6) becomes (0, 0). That is
    // not a whole number of 8 pixel tiles, yet the call still returns true; only the pixel layer
    // is read here.
    ASSERT_TRUE(resizeArtworkCanvas(shrunk, 58, 58, AnchorPoint::bottomRight));
    EXPECT_EQ(shrunk.frames[0].trace(shrunk.layers[0].id)->image.pixelColor(0, 0).r, 7);

    // No-ops: same size, a side below 1.
    Artwork same = art;
    EXPECT_FALSE(resizeArtworkCanvas(same, 64, 64, AnchorPoint::center));
    EXPECT_FALSE(resizeArtworkCanvas(same, 0, 64, AnchorPoint::center));
    // Clamped before anything is allocated.
    Artwork huge = Artwork::make(4, 4);
    // Unclamped, this width would need 16 billion bytes for four rows of four-byte pixels.
    ASSERT_TRUE(resizeArtworkCanvas(huge, 1'000'000'000, 4, AnchorPoint::topLeft));
    EXPECT_EQ(huge.width, 4096);
}

TEST(ArtworkTransforms, ScalingResamplesByNearestNeighbourOrScale2x)
{
    // Nearest neighbour: column x of 15 takes source column x * 10 / 15.
    PixelBuffer row(10, 1);
    for (int x = 0; x < 10; ++x) row.writePixel(x, 0, PixelColor {std::uint8_t(x), 0, 0, 255});
    const PixelBuffer wide = resizedKeepingIndices(row, 15, 1);
    // The division truncates: column 2 takes 20 / 15 = 1 and column 14 takes 140 / 15 = 9.
    const int expected[] = {0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9};
    for (int x = 0; x < 15; ++x) EXPECT_EQ(wide.pixelColor(x, 0).r, expected[x]) << x;

    // Scale2x on a 3 x 3: a diagonal pair of equal neighbours rounds the corner.
    const PixelColor o {0, 0, 0, 0}, k {0, 0, 0, 255}, w {255, 255, 255, 255};
    const PixelColor grid[3][3] = {{o, k, o}, {k, w, o}, {o, o, o}};
    PixelBuffer small(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) small.writePixel(x, y, grid[y][x]);
    const PixelBuffer doubled = scale2xKeepingIndices(small);
    // Source (x, y) becomes the 2 x 2 block starting at (2x, 2y), so the centre pixel (1, 1) is
    // read at (2, 2) to (3, 3).
    ASSERT_EQ(doubled.width(), 6);
    // Centre pixel E = w, B (above) = k, D (left) = k, F (right) = o, H (below) = o.
    EXPECT_EQ(doubled.pixelColor(2, 2), k); // top-left: D = B, D != H, B != F
    EXPECT_EQ(doubled.pixelColor(3, 2), w); // top-right: B != F
    EXPECT_EQ(doubled.pixelColor(2, 3), w); // bottom-left: D != H
    EXPECT_EQ(doubled.pixelColor(3, 3), o); // bottom-right: H = F, D != H, B != F
}

TEST(ArtworkTransforms, CanvasScaleClampsAndPicksScale2xOnlyForExactDoubling)
{
    Artwork art = Artwork::make(10, 10);
    art.setPixel(0, 0, 0, PixelColor {1, 1, 1, 255});
    ASSERT_TRUE(scaleArtworkCanvas(art, 10000, 10, ScalingAlgorithm::nearestNeighbor));
    EXPECT_EQ(art.width, 4096);
    EXPECT_EQ(art.height, 10);
    EXPECT_EQ(art.frames[0].trace(art.layers[0].id)->image.width(), 4096);
    EXPECT_FALSE(scaleArtworkCanvas(art, 0, 10, ScalingAlgorithm::nearestNeighbor));

    Artwork dot = Artwork::make(16, 16);
    dot.setPixel(0, 5, 5, PixelColor {1, 1, 1, 255});
    Artwork twice = dot;
    scaleArtworkCanvas(twice, 32, 32, ScalingAlgorithm::scale2x);
    Artwork thrice = dot;
    scaleArtworkCanvas(thrice, 48, 48, ScalingAlgorithm::scale2x);
    const auto opaque = [](const Artwork& a) {
        int n = 0;
        // The callback counts through the comma operator and then returns true, which lets the
        // walk go on to the next pixel.
        a.frames[0].trace(a.layers[0].id)->image.forEachOpaquePixel([&](auto...) { return ++n, true; });
        return n;
    };
    // All four neighbours of a lone dot are equal, so Scale2x rounds nothing and yields 2 x 2 = 4
    // pixels. A factor of three must give 3 x 3 = 9.
    EXPECT_EQ(opaque(twice), 4);
    EXPECT_EQ(opaque(thrice), 9);
}

TEST(ArtworkTransforms, ScaledCanvasMemoryCountsWhatTheScaleBuilds)
{
    Artwork art = Artwork::make(4, 4);
    art.setPixel(0, 1, 1, PixelColor {255, 0, 0, 255});
    // The flat array, and 2 x 2 tiles (the right and bottom ones of 36 columns or rows): the picture's bytes again.
    const std::uint64_t picture = 2 * 100 * 100 * 4;
    EXPECT_EQ(scaledCanvasMemory(art, 100, 100), picture);
    EXPECT_EQ(scaledCanvasMemory(art, 0, 100), 0u);
    // Sides are clamped first.
    EXPECT_EQ(scaledCanvasMemory(art, 9000, 1), scaledCanvasMemory(art, 4096, 1));

    // An index plane adds a byte a pixel, a reference picture its scaled
    // size; an empty cel adds nothing.
    convertToIndexed(art.frames[0].trace(art.layers[0].id)->image, Palette("P", {PixelColor {255, 0, 0, 255}}));
    art.addLayer();
    art.layers[1].isReference = true;
    art.frames[0].traces[art.layers[1].id].image = PixelBuffer::filled(4, 4, 0xFF0000FFu);
    art.insertFrame(1, 100);
    art.frames[1].traces[art.layers[0].id].image = PixelBuffer(4, 4);
    // In numbers, 80,000 + 10,000 + 80,000 = 170,000 bytes.
    EXPECT_EQ(scaledCanvasMemory(art, 100, 100), picture + 100 * 100 + picture);
    // Only two cels hold pixels, so an empty one is counted too: the cel count does not follow the
    // memory estimate.
    EXPECT_EQ(scaledCelCount(art), 3u);
}

TEST(ArtworkTransforms, IndexedArtKeepsFollowingPaletteEditsAfterATurn)
{
    Artwork art = Artwork::make(4, 2);
    Palette palette("P", {PixelColor {255, 0, 0, 255}, PixelColor {0, 0, 255, 255}});
    art.setPixel(0, 0, 0, PixelColor {255, 0, 0, 255});
    art.setPixel(0, 3, 1, PixelColor {0, 0, 255, 255});
    // The artwork has a single layer, so the first entry in the frame's traces is its cel.
    convertToIndexed(art.frames[0].traces.begin()->second.image, palette);
    turnArtwork(art, ArtworkTurn::clockwise);
    PixelBuffer& image = art.frames[0].trace(art.layers[0].id)->image;
    // Palette edits find their pixels through the index plane, so nothing below can hold if the
    // turn dropped it.
    ASSERT_TRUE(image.hasPixelIndices());
    // Swatch 0 becomes green: the pixel that was at (0, 0), now at (1, 0), follows.
    EXPECT_TRUE(replaceIndexedColor(image, 0, PixelColor {0, 255, 0, 255}.packed()));
    EXPECT_EQ(image.pixelColor(1, 0), (PixelColor {0, 255, 0, 255}));
    // The blue pixel from (3, 1) is now at (2 - 1 - 1, 3) = (0, 3). It belongs to the other swatch
    // and must keep its colour.
    EXPECT_EQ(image.pixelColor(0, 3), (PixelColor {0, 0, 255, 255}));
}

} // namespace
} // namespace ferno
