/*
 * Paints small RGBA sheets in memory, sends them through importSpriteSheet and checks the artwork
 * that comes back: grid size, cell order, reduction, shared tiles, skipped cells, layer names and
 * background removal. A picture becomes a request through one helper, the test then changes the
 * fields it is about, and further helpers read cels and pixels out of the result. A refused import
 * has an empty artwork, so that is checked before its contents are read. Background removal is
 * also called directly on raw bytes.
 */
#include "export/SpriteSheetImporter.h"

#include "export/SheetFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace ferno {
namespace {

using test::Rgba;
using test::SheetPicture;

// Pixels and size come from the same picture, so they agree. Padding, offset, scale, cell order
// and the skip and removal switches keep the request's own defaults until a test sets them on the
// returned value.
SpriteSheetImportRequest request(const SheetPicture& sheet, std::int64_t frameWidth, std::int64_t frameHeight,
    SpriteSheetImportMode mode = SpriteSheetImportMode::animation)
{
    SpriteSheetImportRequest r;
    r.pixels = sheet.bytes;
    r.width = sheet.width;
    r.height = sheet.height;
    r.frameWidth = frameWidth;
    r.frameHeight = frameHeight;
    r.mode = mode;
    return r;
}

Rgba pixelOf(const PixelBuffer& image, int x, int y)
{
    const PixelColor c = image.pixelColor(x, y);
    return {c.r, c.g, c.b, c.a};
}

// Alpha counts too, so a cleared pixel that kept its colour differs from the opaque one.
bool same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Traces are keyed by layer id, so the layer index is turned into an id first. A missing frame,
// layer or cel throws from at() and fails the test. The reference points into the artwork, which
// has to outlive it.
const PixelBuffer& celOf(const Artwork& artwork, std::size_t frame, std::size_t layer)
{
    return artwork.frames.at(frame).traces.at(artwork.layers.at(layer).id).image;
}

TEST(SpriteSheetImporterTest, GridSizesAndRefusals)
{
    SheetPicture sheet(66, 32);
    sheet.noise(0, 0, 66, 32, 1);
    struct Case {
        const char* name;
        std::int64_t frameWidth, paddingX, offsetX;
        // Empty where the import must be refused, otherwise the number of frames expected.
        std::optional<std::size_t> frames;
    };
    // The last column has no padding after it, so one padding is added to the sheet's width: 68 /
    // 34 = 2. Without padding 66 / 32 is also 2, and the 2 pixels left over make no third cell.
    // The largest padding would overflow a plain 66 + padding, so it has to be refused before such
    // a sum.
    for (const Case& c : {Case {"padding 2 gives (66 + 2) / (32 + 2) columns", 32, 2, 0, 2},
             Case {"no padding", 32, 0, 0, 2}, Case {"frame width 0", 0, 0, 0, std::nullopt},
             Case {"offset at the sheet's width", 32, 0, 66, std::nullopt},
             Case {"frame wider than the sheet", 67, 0, 0, std::nullopt},
             // Outside sizes: a far negative offset would ask for billions of cells.
             Case {"huge negative offset", 1, 0, -(std::int64_t {1} << 40), std::nullopt},
             Case {"padding past any sheet", 32, std::numeric_limits<std::int64_t>::max(), 0, std::nullopt},
             Case {"negative padding past any sheet", 1, std::numeric_limits<std::int64_t>::min(), 0, std::nullopt}}) {
        SpriteSheetImportRequest r = request(sheet, c.frameWidth, 32);
        r.paddingX = c.paddingX;
        r.offsetX = c.offsetX;
        const auto artwork = importSpriteSheet(r).artwork;
        ASSERT_EQ(artwork.has_value(), c.frames.has_value()) << c.name;
        if (!artwork) continue;
        EXPECT_EQ(artwork->frames.size(), *c.frames) << c.name;
        // Both accepted cases use 32-pixel cells; the artwork takes the cell's size, not the
        // sheet's 66.
        EXPECT_EQ(artwork->width, 32) << c.name;
        for (const Frame& f : artwork->frames) EXPECT_EQ(f.duration, 100);
    }
}

TEST(SpriteSheetImporterTest, CellsAreReadInOrderAndReducedByTheScale)
{
    // A 2 x 2 grid of 4 x 4 cells, each a different colour with a marker at
    // each enlarged pixel's top-left.
    const Rgba colours[] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    SheetPicture sheet(8, 8);
    // Colours are laid out row by row: i = 2 is column 0, row 1, at pixel (0, 4), with red 30.
    for (int i = 0; i < 4; ++i) sheet.box((i % 2) * 4, (i / 2) * 4, 4, 4, colours[i]);
    sheet.set(4 + 2, 0, {99, 0, 0}); // the top-left of block (1, 0) of cell (1, 0)

    SpriteSheetImportRequest r = request(sheet, 4, 4);
    r.topToBottom = true;
    const auto columnwise = importSpriteSheet(r).artwork;
    ASSERT_TRUE(columnwise);
    ASSERT_EQ(columnwise->frames.size(), 4u);
    // (column, row) order (0, 0), (0, 1), (1, 0), (1, 1).
    for (int i = 0; i < 4; ++i) {
        // Frame i is now column i / 2, row i % 2, while the colours are stored by row * 2 +
        // column. Frame 1 is thus column 0, row 1, which is colour 2, red 30. The pixel read
        // below, (1, 1), keeps clear of the marker at (2, 0) of its cell.
        const int cellIndex = (i % 2) * 2 + i / 2;
        EXPECT_EQ(pixelOf(celOf(*columnwise, std::size_t(i), 0), 1, 1).r, colours[cellIndex].r) << i;
    }

    // Back in row order, frame 1 is cell (1, 0), the one with the marker. The frame size stays 4
    // because it is measured in sheet pixels, before the reduction to 2 x 2.
    r.topToBottom = false;
    r.sourceScale = 2;
    const auto reduced = importSpriteSheet(r).artwork;
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->width, 2);
    EXPECT_EQ(reduced->height, 2);
    // Sheet pixel (6, 0) is (2, 0) in its cell and (1, 0) after halving. Finding 99 unchanged
    // shows that the block's top-left pixel is taken; a mean of 99 and three 20s would be about
    // 40.
    EXPECT_TRUE(same(pixelOf(celOf(*reduced, 1, 0), 1, 0), {99, 0, 0}));
    EXPECT_TRUE(same(pixelOf(celOf(*reduced, 1, 0), 0, 0), colours[1]));
}

TEST(SpriteSheetImporterTest, TilesetStoresEachDistinctCellOnce)
{
    SheetPicture distinct(32, 24);
    // A different last argument gives each cell its own pattern, so none of the twelve can be
    // merged.
    for (int i = 0; i < 12; ++i) distinct.noise((i % 4) * 8, (i / 4) * 8, 8, 8, unsigned(i + 1));
    const auto tiles = importSpriteSheet(request(distinct, 8, 8, SpriteSheetImportMode::tileset)).artwork;
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->tilesets.size(), 1u);
    const Tileset& tileset = tiles->tilesets[0];
    EXPECT_EQ(tileset.name, "Imported Tileset");
    EXPECT_EQ(tileset.tileCount(), 13); // the transparent tile and twelve
    ASSERT_EQ(tiles->layers.size(), 1u);
    const ArtworkLayer& layer = tiles->layers[0];
    EXPECT_EQ(layer.name, "Tilemap");
    EXPECT_TRUE(layer.isTilemap);
    EXPECT_EQ(layer.tilesetID, tileset.id);
    EXPECT_EQ(layer.gridWidth, 4);
    EXPECT_EQ(layer.gridHeight, 3);
    const Trace& cel = tiles->frames.at(0).traces.at(layer.id);
    ASSERT_TRUE(cel.tilemapGrid);
    // Numbering starts at 1, since 0 is the transparent tile, and runs row by row.
    EXPECT_EQ(*cel.tilemapGrid, (std::vector<std::uint32_t> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(cel.tilemapGridGeneration, 1u);
    EXPECT_EQ(cel.tilesetID, tileset.id);
    // The cel also carries the picture itself, 4 columns of 8 pixels wide.
    EXPECT_EQ(cel.image.width(), 32);

    // Identical cells share one index; a transparent cell skipped keeps 0,
    // kept it is a tile of its own (tile 0 is not found by the duplicate check).
    SheetPicture repeats(24, 8);
    // The same last argument paints the same pattern twice. The third cell is left unpainted.
    repeats.noise(0, 0, 8, 8, 5);
    repeats.noise(8, 0, 8, 8, 5);
    for (bool skip : {true, false}) {
        SpriteSheetImportRequest r = request(repeats, 8, 8, SpriteSheetImportMode::tileset);
        r.skipEmpty = skip;
        const auto artwork = importSpriteSheet(r).artwork;
        ASSERT_TRUE(artwork);
        const auto& grid = *artwork->frames.at(0).traces.at(artwork->layers[0].id).tilemapGrid;
        // When kept, the transparent cell takes the next free index, 2, instead of falling back to
        // 0.
        EXPECT_EQ(grid, (std::vector<std::uint32_t> {1, 1, skip ? 0u : 2u})) << skip;
    }
}

TEST(SpriteSheetImporterTest, SkippedCellsInEveryMode)
{
    SheetPicture sheet(24, 8);
    sheet.noise(0, 0, 8, 8, 1);
    sheet.noise(16, 0, 8, 8, 2); // the middle cell is transparent
    struct Case {
        SpriteSheetImportMode mode;
        std::size_t frames, layers;
    };
    // The same two filled cells become two frames on one layer, or two layers in one frame.
    for (const Case& c : {Case {SpriteSheetImportMode::animation, 2, 1}, Case {SpriteSheetImportMode::layers, 1, 2}}) {
        SpriteSheetImportRequest r = request(sheet, 8, 8, c.mode);
        r.skipEmpty = true;
        const auto artwork = importSpriteSheet(r).artwork;
        ASSERT_TRUE(artwork);
        EXPECT_EQ(artwork->frames.size(), c.frames);
        EXPECT_EQ(artwork->layers.size(), c.layers);
    }
    // With nothing left after skipping, the import gives no artwork rather than one without
    // frames.
    SheetPicture empty(16, 8);
    SpriteSheetImportRequest r = request(empty, 8, 8);
    r.skipEmpty = true;
    EXPECT_FALSE(importSpriteSheet(r).artwork) << "every cell skipped";
}

TEST(SpriteSheetImporterTest, LayersModeNamesCellsAndStopsAtFifty)
{
    SheetPicture three(24, 8);
    three.noise(0, 0, 24, 8, 4);
    const auto artwork = importSpriteSheet(request(three, 8, 8, SpriteSheetImportMode::layers)).artwork;
    ASSERT_TRUE(artwork);
    ASSERT_EQ(artwork->layers.size(), 3u);
    EXPECT_EQ(artwork->layers[0].name, "Cell 1");
    EXPECT_EQ(artwork->layers[1].name, "Cell 2");
    EXPECT_EQ(artwork->layers[2].name, "Cell 3");
    ASSERT_EQ(artwork->frames.size(), 1u);
    EXPECT_EQ(artwork->frames[0].traces.size(), 3u);
    EXPECT_EQ(artwork->activeLayerIndex, 0);

    // 60 cells: the first 50 become layers, each cel its own cell; 10 are left out.
    SheetPicture sixty(60 * 2, 2);
    // Red is the cell's number counted from 1, so the cel on layer index 49 must show 50.
    for (int i = 0; i < 60; ++i) sixty.box(i * 2, 0, 2, 2, {std::uint8_t(i + 1), 0, 0});
    const SpriteSheetImportOutcome outcome = importSpriteSheet(request(sixty, 2, 2, SpriteSheetImportMode::layers));
    ASSERT_TRUE(outcome.artwork);
    // Going past the limit is not a refusal: the artwork is made and the surplus, 60 - 50, is
    // reported beside it.
    EXPECT_EQ(outcome.cellsLeftOut, 10);
    ASSERT_EQ(outcome.artwork->layers.size(), 50u);
    EXPECT_EQ(outcome.artwork->layers[49].name, "Cell 50");
    EXPECT_EQ(pixelOf(celOf(*outcome.artwork, 0, 49), 0, 0).r, 50);
}

TEST(SpriteSheetImporterTest, BackgroundRemovalClearsOnlyBorderConnectedColour)
{
    const Rgba white {255, 255, 255}, ink {0, 0, 0};
    SheetPicture sheet(9, 9, white);
    // A ring of ink enclosing one white pixel at (4, 4).
    sheet.box(3, 3, 3, 3, ink);
    sheet.set(4, 4, white);
    // Tolerance 0 clears white reached from the border. The ring has its corners filled, so even a
    // diagonal step cannot get in to (4, 4).
    const std::vector<std::uint8_t> cleared = removeSheetBackground(sheet.bytes, 9, 9, 0);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Four bytes a pixel, row after row, with alpha last.
            const std::uint8_t* p = cleared.data() + (y * 9 + x) * 4;
            const bool isInk = x >= 3 && x <= 5 && y >= 3 && y <= 5 && !(x == 4 && y == 4);
            const bool enclosed = x == 4 && y == 4;
            EXPECT_EQ(p[3], isInk || enclosed ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[0], isInk ? 0 : 255) << "colours stay";
        }
    }
    // Diagonal steps connect: a white pixel touching the outer white only at a corner.
    SheetPicture diagonal(7, 7, white);
    diagonal.box(1, 1, 5, 5, ink);
    diagonal.set(1, 1, white); // beside the white border
    diagonal.set(2, 2, white); // reaches (1, 1) only diagonally
    const auto flooded = removeSheetBackground(diagonal.bytes, 7, 7, 0);
    // Alpha of pixel (2, 2): (2 * 7 + 2) * 4 + 3 = 67.
    EXPECT_EQ(flooded[(2 * 7 + 2) * 4 + 3], 0);
    EXPECT_EQ(flooded[(3 * 7 + 3) * 4 + 3], 255);
    // A negative tolerance matches nothing; a short buffer comes back as given.
    EXPECT_EQ(removeSheetBackground(sheet.bytes, 9, 9, -1), sheet.bytes);
    // A 9 x 9 picture needs 324 bytes; with 10 there is nothing to walk over.
    EXPECT_EQ(removeSheetBackground(std::span(sheet.bytes).first(10), 9, 9, 0).size(), 10u);

    // After removal the border has alpha 0: only alpha decides emptiness.
    SpriteSheetImportRequest r = request(sheet, 3, 3);
    r.removeBackground = true;
    r.skipEmpty = true;
    const auto artwork = importSpriteSheet(r).artwork;
    ASSERT_TRUE(artwork);
    EXPECT_EQ(artwork->frames.size(), 1u) << "only the middle cell holds ink";
}

} // namespace
} // namespace ferno
