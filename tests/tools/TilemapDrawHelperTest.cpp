#include "TilemapTestSupport.h"

#include "tools/TileFlip.h"

#include <algorithm>

namespace ferno::testing {
namespace {

using Mode = TilemapProbeTool::Mode;

TEST(TilemapDraw, PaintingACellWhoseTileOthersShareChangesThatCellAlone)
{
    TilemapFixture f;
    const std::uint32_t shared = f.addSolidTile(blue);
    f.fillGrid(shared);
    f.h.defaults().foregroundColor = red;

    f.h.stroke(f.tool, {{9, 2}, {10, 2}, {10, 2}});

    const std::uint32_t painted = f.cell(1, 0);
    EXPECT_NE(painted, shared);
    EXPECT_EQ(f.tile(painted).pixelColor(1, 2), red);
    EXPECT_EQ(f.tile(painted).pixelColor(2, 2), red);
    EXPECT_EQ(f.tile(painted).pixelColor(0, 0), blue);
    for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 4; ++cx) {
            if (cx == 1 && cy == 0) continue;
            EXPECT_EQ(f.cell(cx, cy), shared) << cx << "," << cy;
        }
    const PixelBuffer solid = PixelBuffer::filled(8, 8, blue.packed());
    EXPECT_TRUE(std::ranges::equal(f.tile(shared).pixels(), solid.pixels()));
    EXPECT_EQ(f.steps(), 1);
}

TEST(TilemapDraw, AnEmptyCellGetsABlankTileOfItsOwn)
{
    TilemapFixture f;
    f.h.defaults().foregroundColor = red;
    f.h.stroke(f.tool, {{3, 3}});

    const std::uint32_t v = f.cell(0, 0);
    ASSERT_NE(tilemapCell::tileIndex(v), 0u);
    EXPECT_EQ(f.tile(v).pixelColor(3, 3), red);
    EXPECT_EQ(f.tile(v).pixelColor(4, 3), (PixelColor {}));
    const auto empty = f.tileset().tiles[0].pixels();
    EXPECT_TRUE(std::all_of(empty.begin(), empty.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(TilemapDraw, OneStrokePaintsOneCopyPerCell)
{
    TilemapFixture f;
    const std::uint32_t shared = f.addSolidTile(blue);
    f.fillGrid(shared);
    f.h.defaults().foregroundColor = red;
    const std::int64_t tilesBefore = f.tileset().tileCount();

    // Across cell (0, 0) into (1, 0) and back into (0, 0).
    f.h.press(f.tool, 6, 1);
    EXPECT_EQ(f.tool.helper.claimedCells().size(), 1u);
    f.h.drag(f.tool, 9, 1);
    f.h.drag(f.tool, 5, 1);
    EXPECT_EQ(f.tool.helper.claimedCells().size(), 2u);
    EXPECT_EQ(f.tileset().tileCount(), tilesBefore + 2);
    EXPECT_EQ(f.cell(0, 0), std::uint32_t(f.tool.helper.claimedCells().at(0)));
    EXPECT_EQ(f.tile(f.cell(0, 0)).pixelColor(5, 1), red);
    EXPECT_EQ(f.tile(f.cell(0, 0)).pixelColor(6, 1), red);
    EXPECT_EQ((std::set<std::int64_t> {0, 1}), f.tool.helper.dirtyCells());
}

// Mend: a flipped cell's copy takes the flips into its pixels, so the cell
// looks the same after the first write except for the painted pixel.
TEST(TilemapDraw, FlippedCellsKeepTheirLookWhenFirstPainted)
{
    const std::uint32_t flips[] = {tilemapCell::flipHorizontal, tilemapCell::flipVertical, tilemapCell::flipDiagonal,
        tilemapCell::flipHorizontal | tilemapCell::flipVertical,
        tilemapCell::flipHorizontal | tilemapCell::flipVertical | tilemapCell::flipDiagonal};
    for (const std::uint32_t flip : flips) {
        TilemapFixture f;
        const std::uint32_t marked = f.addMarkedTile(1, 0, red);
        f.setCell(2, 1, marked | flip);
        f.setCell(0, 0, marked); // shown there too, so the stroke does not free it
        const PixelBuffer shownBefore = tileAsShown(f.tile(marked), marked | flip);
        f.h.defaults().foregroundColor = green;

        f.h.stroke(f.tool, {{16 + 4, 8 + 6}});

        const std::uint32_t v = f.cell(2, 1);
        EXPECT_FALSE(hasTileFlips(v));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const PixelColor expected = x == 4 && y == 6 ? green : shownBefore.pixelColor(x, y);
                EXPECT_EQ(f.tile(v).pixelColor(x, y), expected) << std::hex << flip << " at " << x << "," << y;
            }
        EXPECT_EQ(f.tile(marked).pixelColor(1, 0), red); // the original is untouched
    }
}

TEST(TilemapDraw, FlipMappingMatchesTheStampRule)
{
    // Cell pixel (c, r) shows stored (r, c) under the diagonal flip, then mirrored.
    EXPECT_EQ(flippedTileSource(1, 0, 8, 8, tilemapCell::flipDiagonal), (std::pair {0, 1}));
    EXPECT_EQ(flippedTileSource(1, 0, 8, 8, tilemapCell::flipHorizontal), (std::pair {6, 0}));
    EXPECT_EQ(flippedTileSource(1, 0, 8, 8, tilemapCell::flipVertical), (std::pair {1, 7}));
    EXPECT_EQ(flippedTileSource(1, 0, 8, 8, 0xE0000000u), (std::pair {7, 6}));
}

TEST(TilemapDraw, FootprintIsClippedToSelectionCanvasAndGrid)
{
    TilemapFixture f;
    f.h.defaults().foregroundColor = red;
    f.tool.footprint = {{-3, 0}, {-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}};

    // Left of the canvas: only the pixels at x >= 0 land, in cell 0.
    f.h.stroke(f.tool, {{1, 0}});
    EXPECT_EQ(f.tool.helper.dirtyCells().size(), 0u); // committed and idle again
    const std::uint32_t first = f.cell(0, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(f.tile(first).pixelColor(x, 0), red) << x;

    // Past the right edge of the grid: only cell 3 takes pixels.
    f.h.stroke(f.tool, {{31, 4}});
    EXPECT_EQ(f.tile(f.cell(3, 0)).pixelColor(7, 4), red);
    EXPECT_EQ(f.tile(f.cell(3, 0)).pixelColor(5, 4), red);

    // A selection of the left column of cells: cell 1 is neither claimed nor marked.
    f.art().selection = Selection {{{0, 0}, {8, 16}}};
    f.h.press(f.tool, 9, 10);
    EXPECT_EQ(f.tool.helper.claimedCells().size(), 1u);
    EXPECT_TRUE(f.tool.helper.dirtyCells().contains(4));
    EXPECT_FALSE(f.tool.helper.dirtyCells().contains(5));
    EXPECT_EQ(f.cell(1, 1), 0u);
    f.h.release(f.tool, 9, 10);
}

TEST(TilemapDraw, StampAndEraseMarkOnlyChangedCells)
{
    TilemapFixture f;
    const std::uint32_t t = f.addSolidTile(blue);
    f.tool.mode = Mode::stamp;
    f.h.defaults().stampPackedTileID = t | tilemapCell::flipVertical;
    f.tool.footprint = {{0, 0}, {8, 0}, {9, 0}};

    f.h.stroke(f.tool, {{0, 0}});
    EXPECT_EQ(f.cell(0, 0), t | tilemapCell::flipVertical);
    EXPECT_EQ(f.cell(1, 0), t | tilemapCell::flipVertical);
    EXPECT_EQ(f.steps(), 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Pencil Stroke (Tilemap)");

    // The same stamp again changes nothing and records nothing.
    f.h.stroke(f.tool, {{0, 0}});
    EXPECT_EQ(f.steps(), 1);

    f.tool.mode = Mode::erase;
    f.tool.actionName = "Erase (Tilemap)";
    f.h.stroke(f.tool, {{0, 0}, {16, 0}});
    EXPECT_EQ(f.cell(0, 0), 0u);
    EXPECT_EQ(f.cell(1, 0), 0u);
    EXPECT_EQ(f.steps(), 2);
    // Erasing empty cells records nothing.
    f.h.stroke(f.tool, {{0, 0}});
    EXPECT_EQ(f.steps(), 2);
}

TEST(TilemapDraw, WritesNeedATilemapLayerAndGiveItsCelOne)
{
    TilemapFixture f;
    f.h.defaults().foregroundColor = red;
    const auto before = f.state();

    f.h.defaults().activeLayerIndex = 0; // the plain layer
    f.h.stroke(f.tool, {{3, 3}});
    f.h.defaults().activeLayerIndex = 7; // out of range
    f.h.stroke(f.tool, {{3, 3}});
    EXPECT_EQ(f.state(), before);

    // Without a cel the write makes one with the layer's empty grid, and
    // the tile copy it adds is the one the cell names.
    f.h.defaults().activeLayerIndex = 1;
    f.art().frames[0].traces.erase(f.art().layers[1].id);
    const std::int64_t tiles = f.tileset().tileCount();
    f.h.stroke(f.tool, {{3, 3}});
    EXPECT_EQ(f.tileset().tileCount(), tiles + 1);
    EXPECT_EQ(f.cell(0, 0), std::uint32_t(tiles));
    EXPECT_EQ(f.grid().size(), 8u);
    EXPECT_EQ(f.steps(), 1);

    // A cell the cel's own grid lacks gets no tile.
    f.cel().tilemapGridWidth = 1;
    f.cel().tilemapGridHeight = 1;
    f.cel().tilemapGrid = std::vector<std::uint32_t> {0};
    const std::int64_t now = f.tileset().tileCount();
    f.h.stroke(f.tool, {{12, 3}});
    EXPECT_EQ(f.tileset().tileCount(), now);
    EXPECT_EQ(f.steps(), 1);
}

TEST(TilemapDraw, InkThatChangesNothingStillClaimsTheCell)
{
    TilemapFixture f;
    f.h.defaults().inkType = InkType::lockAlpha;
    f.h.defaults().foregroundColor = red;
    f.h.press(f.tool, 3, 3);
    EXPECT_EQ(f.tool.helper.claimedCells().size(), 1u);
    EXPECT_TRUE(f.tool.helper.dirtyCells().contains(0));
    EXPECT_EQ(f.tile(f.cell(0, 0)).pixelColor(3, 3), (PixelColor {}));
    f.h.release(f.tool, 3, 3);
}

TEST(TilemapDraw, OtherFramesKeepTheirCells)
{
    TilemapFixture f;
    const std::uint32_t t = f.addSolidTile(blue);
    f.setCell(0, 0, t);
    f.art().frames.push_back(f.art().frames[0]); // a second frame showing the same cell
    f.h.defaults().foregroundColor = red;
    f.h.stroke(f.tool, {{1, 1}});
    EXPECT_NE(f.cell(0, 0), t);
    EXPECT_EQ(f.art().frames[1].traces.at(f.art().layers[1].id).tilemapCell(0, 0), t);
    EXPECT_EQ(f.tile(t).pixelColor(1, 1), blue);
}

// A stamp picked before its tile was freed, or from another tileset, or past
// the tiles would name a slot the next new tile takes over: it writes no cell.
TEST(TilemapDraw, AStaleStampWritesNoCell)
{
    struct Case {
        const char* name;
        bool freeIt;
        bool otherTileset;
        std::uint32_t pastTheEnd;
        bool writes;
    };
    const Case cases[] = {
        {"a live tile of the layer's tileset", false, false, 0, true},
        {"a tile freed since it was picked", true, false, 0, false},
        {"a tile of another tileset", false, true, 0, false},
        {"an index past the tiles", false, false, 9, false},
    };
    for (const Case& c : cases)
        for (const Mode mode : {Mode::stamp, Mode::stampFill}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::stamp ? ", stamped" : ", stamp-filled"));
            TilemapFixture f;
            const std::uint32_t kept = f.addSolidTile(green);
            const std::uint32_t t = c.pastTheEnd ? c.pastTheEnd : f.addSolidTile(blue);
            f.fillGrid(kept);
            if (c.freeIt) f.tileset().removeTile(t);
            f.h.defaults().stampSourceTilesetID = c.otherTileset ? Uuid::random() : f.tileset().id;
            f.h.defaults().stampPackedTileID = t;
            f.tool.mode = mode;
            const auto before = f.state();
            f.h.stroke(f.tool, {{0, 0}});
            EXPECT_EQ(f.cell(0, 0), c.writes ? t : kept);
            if (!c.writes) {
                EXPECT_EQ(f.state(), before);
                EXPECT_EQ(f.steps(), 0);
            }
        }
}

} // namespace
} // namespace ferno::testing
