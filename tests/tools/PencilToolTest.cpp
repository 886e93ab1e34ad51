/*
 * Checks what PencilTool paints and what it records, using a shared freehand fixture. Each test
 * sets modes on the tool or in the harness defaults, sends a stroke, and compares the painted
 * pixels or tilemap cells with an exact list. Finished strokes reach the history through queues,
 * so the order of steps is tested as well as their content. Undo and redo then show whether later
 * changes to a stroke, such as cleaning or anti-aliasing, belong to its step.
 */
#include "FreehandFixture.h"
#include "tools/PencilTool.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr PixelColor ink = freehandInk;

struct PencilFixture : FreehandFixture<PencilTool> {
    // Another name for the tool in the base, which is built first, so the reference binds to a
    // finished object.
    PencilTool& pencil = tool;
};

// Mend: the first stroke into a layer without a cel is undoable.
TEST(PencilTool, TheFirstStrokeIntoANewCelUndoes)
{
    PencilFixture f;
    // The case depends on the layer having no cel yet; with one, undo would not have to deal with
    // a cel made by the stroke.
    ASSERT_FALSE(f.h.artwork().activeCelImage(0));
    f.h.stroke(f.pencil, {{1, 1}, {6, 1}, {6, 1}});
    EXPECT_EQ(f.paintedInRow(1), (std::vector<int> {1, 2, 3, 4, 5, 6}));
    f.h.undo();
    EXPECT_EQ(f.paintedCount(), 0);
    f.h.redo();
    EXPECT_EQ(f.paintedInRow(1), (std::vector<int> {1, 2, 3, 4, 5, 6}));
}

TEST(PencilTool, TileModeContinuesAcrossTheEdge)
{
    PencilFixture f;
    f.h.defaults().tileMode = TileMode::both;
    f.h.stroke(f.pencil, {{14, 5}, {18, 5}, {18, 5}});
    // The canvas is 16 wide, so x 16, 17 and 18 come back in as 0, 1 and 2. The list is in order
    // of x, not of painting.
    EXPECT_EQ(f.paintedInRow(5), (std::vector<int> {0, 1, 2, 14, 15}));
}

TEST(PencilTool, ShiftClickDrawsALineFromThePreviousRelease)
{
    PencilFixture f;
    f.h.stroke(f.pencil, {{2, 2}});
    // Set only after the first click, so that one leaves a plain dot and the place the line starts
    // from.
    f.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
    f.h.stroke(f.pencil, {{6, 2}});
    EXPECT_EQ(f.paintedInRow(2), (std::vector<int> {2, 3, 4, 5, 6}));
    EXPECT_EQ(f.steps(), 2);
}

TEST(PencilTool, ShiftDuringADragConstrainsTheAngle)
{
    PencilFixture f;
    f.h.press(f.pencil, 0, 0);
    // Shift goes down after the press, which is what makes it constrain the drag; the second half
    // of the test shows the other order. The line keeps to the diagonal and covers (0, 0) to (8,
    // 8), nine pixels.
    f.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
    f.h.drag(f.pencil, 10, 6); // towards (8, 8)
    f.h.release(f.pencil, 10, 6);
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(f.at(i, i), ink) << i;
    EXPECT_EQ(f.paintedCount(), 9);

    // Shift held from the press does not constrain.
    PencilFixture g;
    g.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
    g.h.press(g.pencil, 0, 0);
    g.h.drag(g.pencil, 10, 6);
    g.h.release(g.pencil, 10, 6);
    EXPECT_EQ(g.at(10, 6), ink);
}

TEST(PencilTool, PixelPerfectRestoresTheCornerPixel)
{
    PencilFixture f;
    f.h.artwork().prepareActiveCel(0);
    f.h.artwork().setPixel(0, 1, 0, {9, 9, 9, 255}); // the corner pixel had a colour before the stroke
    f.pencil.pixelPerfectMode = true;
    // (1, 0) is the corner between (0, 0) and (1, 1), so it is taken out again. It must get its
    // earlier colour back, not turn transparent.
    f.h.stroke(f.pencil, {{0, 0}, {1, 0}, {1, 1}, {1, 1}});
    EXPECT_EQ(f.at(1, 0), (PixelColor {9, 9, 9, 255}));
    EXPECT_EQ(f.at(0, 0), ink);
    EXPECT_EQ(f.at(1, 1), ink);

    PencilFixture straight;
    straight.pencil.pixelPerfectMode = true;
    // Without a turn there is no corner, so the middle pixel stays.
    straight.h.stroke(straight.pencil, {{0, 0}, {1, 0}, {2, 0}, {2, 0}});
    EXPECT_EQ(straight.paintedInRow(0), (std::vector<int> {0, 1, 2}));
}

TEST(PencilTool, AntiJagCleansTheFinishedStroke)
{
    PencilFixture f;
    f.pencil.antiJagMode = true;
    // A staircase: the stroke turns down at (1, 0) and sideways at (1, 1), so both are corners and
    // both go. Only the two ends remain, hence the count of 2 after redo.
    f.h.stroke(f.pencil, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 1}});
    EXPECT_EQ(f.at(0, 0), ink);
    EXPECT_EQ(f.at(1, 0), PixelColor {});
    EXPECT_EQ(f.at(1, 1), PixelColor {});
    EXPECT_EQ(f.at(2, 1), ink);
    // The undo step holds the cleaned stroke.
    f.h.undo();
    EXPECT_EQ(f.paintedCount(), 0);
    f.h.redo();
    EXPECT_EQ(f.paintedCount(), 2);

    PencilFixture wide;
    wide.pencil.antiJagMode = true;
    wide.pencil.size = 2;
    wide.pencil.shape = BrushShape::square;
    wide.h.stroke(wide.pencil, {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 2}});
    EXPECT_EQ(wide.at(2, 1), ink); // the pass does not run for size 2
}

TEST(PencilTool, StrokesEnterTheHistoryInTheOrderTheyEnded)
{
    PencilFixture f;
    f.h.stroke(f.pencil, {{0, 3}, {15, 3}, {15, 3}});
    f.h.stroke(f.pencil, {{0, 9}, {3, 9}, {3, 9}});
    // Ending a stroke only queues its step, so both are still waiting here.
    EXPECT_EQ(f.h.history().pendingStrokeCount(), 2u);
    // The second stroke's data is ready first; it still lands second.
    f.h.backgroundQueue().run(1);
    f.h.mainQueue().runPending();
    // The second stroke's work is done, but it is held back until the first one's is. The steps()
    // call below gets the rest finished, and undo then removes row 9 first.
    EXPECT_EQ(f.h.history().entryCount(), 0);
    EXPECT_EQ(f.steps(), 2);
    f.h.undo();
    EXPECT_TRUE(f.paintedInRow(9).empty());
    EXPECT_EQ(f.paintedInRow(3).size(), 16u);
}

TEST(PencilTool, TipsFollowSizeAndShape)
{
    PencilFixture f;
    f.pencil.size = 4;
    f.pencil.shape = BrushShape::diamond;
    f.h.stroke(f.pencil, {{8, 8}});
    EXPECT_EQ(f.paintedInRow(6), (std::vector<int> {8}));
    EXPECT_EQ(f.paintedInRow(7), (std::vector<int> {7, 8, 9}));
    EXPECT_EQ(f.paintedInRow(8), (std::vector<int> {6, 7, 8, 9, 10}));
    EXPECT_EQ(f.paintedInRow(9), (std::vector<int> {7, 8, 9}));
    // The rows add up to 1 + 3 + 5 + 3 = 12, so row 10 is empty: at size 4 the diamond reaches two
    // pixels up and one down.
    EXPECT_EQ(f.paintedCount(), 12);
}

TEST(PencilTool, TilemapStampModeStampsCells)
{
    const auto [art, tile] = tilemapDocument();
    ToolHarness h(art);
    h.defaults().activeLayerIndex = 1;
    h.defaults().tilemapStampMode = true;
    h.defaults().stampPackedTileID = tile;
    PencilTool pencil;
    // The two points lie in neighbouring cells, and each cell takes the tile's id.
    h.stroke(pencil, {{1, 1}, {9, 1}, {9, 1}});
    const Trace& cel = h.artwork().frames[0].traces.at(h.artwork().layers[1].id);
    EXPECT_EQ(cel.tilemapCell(0, 0), tile);
    EXPECT_EQ(cel.tilemapCell(1, 0), tile);
    EXPECT_EQ(h.history().entries().back().actionName, "Stamp Tile");
}

// Mend: tiles placed on an ordinary layer are part of the stroke's undo step.
TEST(PencilTool, TileStampsOnOrdinaryLayersUndo)
{
    Artwork art = Artwork::make(16, 16);
    Tileset set = Tileset::make("Tiles", 4, 4);
    // The tile has to be added before the set goes into the artwork, because push_back stores a
    // copy.
    const auto tile = std::uint32_t(set.addTile(PixelBuffer::filled(4, 4, ink.packed())));
    const Uuid setId = set.id;
    art.tilesets.push_back(set);
    ToolHarness h(art);
    h.defaults().tilemapStampMode = true;
    h.defaults().stampPackedTileID = tile;
    // An ordinary layer has no tileset of its own, so the stamp is told which one the tile id
    // belongs to.
    h.defaults().stampSourceTilesetID = setId;
    PencilTool pencil;
    h.stroke(pencil, {{1, 1}, {5, 1}, {5, 1}});
    // (5, 1) lies in the 4 by 4 cell from (4, 0) to (7, 3), so its far corner is filled: tiles
    // follow the grid, not the pointer. One undo then has to clear both stamps.
    EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, 7, 3), ink);
    h.undo();
    EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, 7, 3), PixelColor {});
    EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, 0, 0), PixelColor {});
}

} // namespace
} // namespace ferno::testing

namespace ferno::testing {
namespace {

TEST(PencilTool, SelectiveAntiAliasingFillsTheStepsOfAStroke)
{
    PencilFixture f;
    f.h.defaults().brushSelectiveAAEnabled = true;
    f.h.defaults().brushSelectiveAAFactor = 1.0; // t = 0.8
    f.h.defaults().backgroundColor = {255, 255, 255, 255};
    // An L: (2,2), (3,2), (3,3). Corner (3,2) has a neighbour beside and
    // below; its diagonals with exactly one stroke pixel between them are
    // (2,1) and (4,3); (2,3) lies between two and (4,1) between none.
    f.h.stroke(f.pencil, {{2, 2}, {3, 2}, {3, 3}, {3, 3}});
    // The background weighs 0.8 and the ink 0.2: 204 + 4, 204 + 6 and 204 + 40 give (208, 210,
    // 244).
    const PixelColor aa {uint8_t(0.8 * 255 + 0.2 * 20), uint8_t(0.8 * 255 + 0.2 * 30), uint8_t(0.8 * 255 + 0.2 * 200),
        255};
    EXPECT_EQ(f.at(2, 1), aa);
    EXPECT_EQ(f.at(4, 3), aa);
    EXPECT_EQ(f.at(2, 3), PixelColor {});
    EXPECT_EQ(f.at(4, 1), PixelColor {});
    // Counts the stroke's own three pixels; the two blended ones are not in the ink colour.
    EXPECT_EQ(f.paintedCount(), 3);
    // The anti-aliasing is part of the stroke's undo step.
    f.h.undo();
    EXPECT_EQ(f.at(2, 1), PixelColor {});

    PencilFixture off;
    // The factor alone does nothing while the switch is left at its default.
    off.h.defaults().brushSelectiveAAFactor = 1.0;
    off.h.stroke(off.pencil, {{2, 2}, {3, 2}, {3, 3}, {3, 3}});
    EXPECT_EQ(off.at(2, 1), PixelColor {});
}

} // namespace
} // namespace ferno::testing
