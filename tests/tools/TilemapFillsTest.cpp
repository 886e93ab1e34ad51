/*
 * Drives the probe tool's stampFill and paintFill modes over a 4 x 2 grid and compares the cells,
 * the tile count and the number of history steps with hand-worked results. A test first adds
 * tiles, because the values it lays out in the grid come from addTile, and then sets the stamp or
 * the foreground colour. A stroke then fills from the clicked cell at press and commits at
 * release. Both modes share one rule for the region: it spreads through side neighbours whose
 * whole cell value, flip bits included, equals the clicked one.
 */
#include "TilemapTestSupport.h"

namespace ferno::testing {
namespace {

using Mode = TilemapProbeTool::Mode;

struct FillFixture : TilemapFixture {
    // The mode has to be set before the first press, since that is when the fill runs; the action
    // name is read later, at release.
    FillFixture(Mode mode)
    {
        tool.mode = mode;
        tool.actionName = mode == Mode::stampFill ? "Stamp Fill" : "Fill (Tilemap)";
    }
    // Cells given row by row (4 per row).
    void setGrid(const std::vector<std::uint32_t>& cells)
    {
        // Index 5 lands in column 5 % 4 = 1, row 5 / 4 = 1. A list shorter than eight leaves the
        // remaining cells as they were.
        for (std::size_t i = 0; i < cells.size(); ++i) setCell(int(i % 4), int(i / 4), cells[i]);
    }
};

TEST(TilemapFills, StampFillWritesTheExactValueOverTheRegion)
{
    FillFixture f(Mode::stampFill);
    const std::uint32_t one = f.addSolidTile(blue);
    const std::uint32_t two = f.addSolidTile(green);
    const std::uint32_t three = f.addSolidTile(red);
    const std::uint32_t y = tilemapCell::flipVertical;
    // The same tile with another flip is a border, and so is a diagonal neighbour.
    f.setGrid({one, one, one | y, one, //
        two, one, two, one});
    f.h.defaults().stampPackedTileID = three | y;

    f.h.stroke(f.tool, {{0, 0}});

    // The fill goes from (0, 0) right to (1, 0) and down to (1, 1). Cells (3, 0) and (3, 1) also
    // hold tile one but stay, because (2, 0) and (2, 1) cut them off.
    EXPECT_EQ(f.grid(), (std::vector<std::uint32_t> {three | y, three | y, one | y, one, two, three | y, two, one}));
    EXPECT_EQ(f.steps(), 1);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Stamp Fill");

    // The clicked cell already holds the stamp: nothing changes, nothing is recorded.
    f.h.stroke(f.tool, {{0, 0}});
    EXPECT_EQ(f.steps(), 1);
}

TEST(TilemapFills, DiagonalNeighboursDoNotConnect)
{
    FillFixture f(Mode::stampFill);
    const std::uint32_t one = f.addSolidTile(blue);
    const std::uint32_t two = f.addSolidTile(green);
    f.setGrid({one, two, one, two, two, one, two, one});
    f.h.defaults().stampPackedTileID = two;
    f.h.stroke(f.tool, {{9, 9}}); // cell (1, 1), a tile-1 cell
    // Only index 5 changes. Cells (0, 0) and (2, 0) hold the same value as the clicked cell but
    // touch it only at a corner.
    EXPECT_EQ(f.grid(), (std::vector<std::uint32_t> {one, two, one, two, two, two, two, one}));
}

TEST(TilemapFills, PaintFillGivesConnectedEmptyCellsOneSolidTile)
{
    FillFixture f(Mode::paintFill);
    const std::uint32_t wall = f.addSolidTile(blue);
    // The walls leave two empty regions: (0, 0), (1, 0), (1, 1) on the left and (3, 0), (3, 1) on
    // the right.
    f.setGrid({0, 0, wall, 0, wall, 0, wall, 0});
    f.h.defaults().foregroundColor = red;
    const std::int64_t tiles = f.tileset().tileCount();

    f.h.stroke(f.tool, {{1, 1}});

    const std::uint32_t solid = f.cell(0, 0);
    EXPECT_EQ(f.tileset().tileCount(), tiles + 1);
    EXPECT_TRUE(std::ranges::equal(f.tile(solid).pixels(), PixelBuffer::filled(8, 8, red.packed()).pixels()));
    EXPECT_EQ(f.grid(), (std::vector<std::uint32_t> {solid, solid, wall, 0, wall, solid, wall, 0}));

    // The other empty region reuses the identical tile.
    f.h.stroke(f.tool, {{31, 15}});
    // Pixel (31, 15) is in cell (3, 1). The count stays at one more than at the start although
    // this is a second fill with its own history step.
    EXPECT_EQ(f.tileset().tileCount(), tiles + 1);
    EXPECT_EQ(f.cell(3, 0), solid);
    EXPECT_EQ(f.cell(3, 1), solid);
    EXPECT_EQ(f.steps(), 2);
}

TEST(TilemapFills, PaintFillThatChangesNothingKeepsCellsUnlessFlipped)
{
    FillFixture f(Mode::paintFill);
    const std::uint32_t solid = f.addSolidTile(red);
    f.h.defaults().foregroundColor = red;
    f.setGrid({solid, solid, 0, 0, 0, 0, 0, 0});
    f.h.stroke(f.tool, {{0, 0}});
    EXPECT_EQ(f.steps(), 0);
    EXPECT_EQ(f.cell(0, 0), solid);

    // With flip bits the region is rewritten with the bare index.
    const std::uint32_t flipped = solid | tilemapCell::flipHorizontal;
    // A solid tile looks the same mirrored, so no pixel changes here; the step is recorded because
    // the cell values do.
    f.setGrid({flipped, flipped, 0, 0, 0, 0, 0, 0});
    f.h.stroke(f.tool, {{0, 0}});
    EXPECT_EQ(f.cell(0, 0), solid);
    EXPECT_EQ(f.cell(1, 0), solid);
    EXPECT_EQ(f.steps(), 1);
}

// Mend: a flipped region's new tile is painted as the cells showed it.
TEST(TilemapFills, PaintFillKeepsTheLookOfAFlippedRegion)
{
    FillFixture f(Mode::paintFill);
    const std::uint32_t marked = f.addMarkedTile(1, 0, green);
    f.setGrid({marked | tilemapCell::flipHorizontal, 0, 0, 0, 0, 0, 0, 0});
    f.h.defaults().foregroundColor = {255, 0, 0, 0}; // transparent paint: normal ink leaves the pixels
    f.h.defaults().inkType = InkType::alphaCompositing;
    f.h.stroke(f.tool, {{0, 0}});
    const std::uint32_t v = f.cell(0, 0);
    // The marked pixel is stored at x = 1 and shown at 7 - 1 = 6 under the horizontal flip. The
    // new cell value must therefore name a tile with the mark at 6, and nothing at 1.
    EXPECT_EQ(f.tile(v).pixelColor(6, 0), green);
    EXPECT_EQ(f.tile(v).pixelColor(1, 0), (PixelColor {}));
}

TEST(TilemapFills, FillsIgnoreSelectionAndOutsidePresses)
{
    FillFixture f(Mode::stampFill);
    const std::uint32_t t = f.addSolidTile(blue);
    f.h.defaults().stampPackedTileID = t;
    f.art().selection = Selection {{{0, 0}, {2, 2}}};

    // These presses are left of the canvas and past its width of 32, so neither has a cell to
    // start from.
    f.h.stroke(f.tool, {{-1, 3}});
    f.h.stroke(f.tool, {{40, 3}});
    EXPECT_EQ(f.steps(), 0);

    // Pixel (5, 5) is outside the 2 x 2 selection, yet the fill starts there and reaches all eight
    // cells.
    f.h.stroke(f.tool, {{5, 5}});
    EXPECT_EQ(f.grid(), std::vector<std::uint32_t>(8, t));
}

TEST(TilemapFills, CellsBeyondASmallerCelGridReadAsEmpty)
{
    FillFixture f(Mode::stampFill);
    const std::uint32_t t = f.addSolidTile(blue);
    Trace& cel = f.cel();
    cel.tilemapGridWidth = 2;
    cel.tilemapGridHeight = 1;
    // The vector needs width x height entries, here 2 x 1. The layer's grid stays 4 x 2.
    cel.tilemapGrid = std::vector<std::uint32_t>(2, 0);
    f.h.defaults().stampPackedTileID = t;

    // Press and release are sent separately because the dirty cells have to be read before the
    // commit clears them.
    f.h.press(f.tool, 0, 0);
    EXPECT_EQ(f.tool.helper.dirtyCells().size(), 8u); // walked into the cells the cel lacks
    f.h.release(f.tool, 0, 0);
    EXPECT_EQ(*f.cel().tilemapGrid, (std::vector<std::uint32_t> {t, t}));
}

} // namespace
} // namespace ferno::testing
