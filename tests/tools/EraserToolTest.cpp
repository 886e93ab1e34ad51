/*
 * Runs whole eraser strokes through a tool harness on a 16 x 16 canvas and checks the pixels, the
 * undo steps and the warnings they leave. The fixture starts from a red canvas, so erased pixels
 * show up as clear ones. Modifiers, tile mode and symmetry are set on the harness defaults between
 * events, and where they are set relative to the press matters. The last test works on tilemap
 * cells instead of pixels.
 */
#include "FreehandFixture.h"
#include "tools/EraserTool.h"
#include "tools/PencilTool.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr PixelColor red {255, 0, 0, 255};
// A full erase must give this default colour, not red with alpha 0.
constexpr PixelColor clear {};

struct EraserFixture : FreehandFixture<EraserTool> {
    EraserTool& eraser = tool;
    EraserFixture() { fill(red); }
};

TEST(EraserTool, OpacityLowersAlphaFromTheStrokeStartOnly)
{
    struct Case {
        double opacity;
        PixelColor once;
        PixelColor nextStroke;
    };
    // Alpha is cut down to a whole number: 255 x 0.5 gives 127, and the next stroke starts from
    // that and gives 63. The colour channels stay.
    for (const Case& c : {Case {1.0, clear, clear}, Case {0.5, {255, 0, 0, 127}, {255, 0, 0, 63}},
             Case {0.0, red, red}}) {
        EraserFixture f;
        f.eraser.opacity = c.opacity;
        // The stroke passes (5, 5) twice: it erases no further the second time.
        f.h.stroke(f.eraser, {{4, 5}, {6, 5}, {4, 5}, {4, 5}});
        EXPECT_EQ(f.at(5, 5), c.once) << c.opacity;
        f.h.stroke(f.eraser, {{5, 5}});
        EXPECT_EQ(f.at(5, 5), c.nextStroke) << c.opacity;
        // A stroke that erases nothing more (opacity 0, or over what the
        // first stroke cleared) has nothing to undo: no step.
        const int steps = c.opacity == 0 ? 0 : c.once == c.nextStroke ? 1 : 2;
        // Expected steps are 1 at opacity 1, 2 at 0.5 and 0 at 0. The assert ends the test before
        // entries()[0] is read from a history that is too short.
        ASSERT_EQ(f.steps(), steps);
        if (steps == 0) continue;
        EXPECT_EQ(f.h.history().entries()[0].actionName, "Erase");
        EXPECT_EQ(f.h.history().entries()[0].iconName, "eraser");
        for (int i = 0; i < steps; ++i) f.h.undo();
        EXPECT_EQ(f.paintedCount(red), 256);
    }
}

TEST(EraserTool, AClickOnTransparentPixelsRecordsNoStep)
{
    // The plain fixture is used because EraserFixture would fill the canvas with red.
    FreehandFixture<EraserTool> f;
    f.h.stroke(f.tool, {{3, 3}});
    EXPECT_EQ(f.steps(), 0);
}

TEST(EraserTool, StampsAreRoundAndCentredBySize)
{
    struct Case {
        int size;
        std::vector<std::vector<int>> rows; // erased columns of rows 6...9
    };
    // Even sizes reach one pixel further to the left and top: size 2 at (8, 8) covers 7 and 8.
    // Only size 4 loses its corners here.
    const std::vector<Case> cases {
        {2, {{}, {7, 8}, {7, 8}, {}}},
        {3, {{}, {7, 8, 9}, {7, 8, 9}, {7, 8, 9}}},
        {4, {{7, 8}, {6, 7, 8, 9}, {6, 7, 8, 9}, {7, 8}}},
    };
    for (const Case& c : cases) {
        EraserFixture f;
        f.eraser.size = c.size;
        f.h.stroke(f.eraser, {{8, 8}});
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.paintedInRow(6 + i, clear), c.rows[std::size_t(i)]) << c.size << " " << i;
    }
}

TEST(EraserTool, DragsAreSpacedByHalfTheSize)
{
    EraserTool eraser;
    ToolHarness h;
    eraser.size = 8;
    // Half of 8 is a spacing of 4, so 10 pixels take 3 steps of 3.33, rounded to 3, 7 and 10. The
    // start is left out of the result.
    EXPECT_EQ(eraser.dragDabs({0, 0}, {10, 0}, h.context()), (std::vector<PixelPoint> {{3, 0}, {7, 0}, {10, 0}}));
    eraser.size = 1;
    // The spacing does not drop below one pixel: half of size 1 would give 20 dabs.
    EXPECT_EQ(eraser.dragDabs({0, 0}, {10, 0}, h.context()).size(), 10u);
}

TEST(EraserTool, PixelPerfectPutsTheCornerBack)
{
    EraserFixture f;
    f.eraser.pixelPerfectMode = true;
    f.h.stroke(f.eraser, {{0, 0}, {1, 0}, {1, 1}, {1, 1}});
    // (1, 0) joins a horizontal and a vertical move, so it is the corner and gets its red back.
    EXPECT_EQ(f.at(1, 0), red);
    EXPECT_EQ(f.at(0, 0), clear);
    EXPECT_EQ(f.at(1, 1), clear);

    // Mend: with symmetry each copy is checked on its own path, so the
    // mirrored stroke loses its corner too.
    EraserFixture g;
    g.eraser.pixelPerfectMode = true;
    g.h.defaults().symmetryState.enabled = true;
    g.h.defaults().symmetryState.mode = SymmetryMode {SymmetryMode::vertical};
    g.h.stroke(g.eraser, {{0, 0}, {1, 0}, {1, 1}, {1, 1}});
    // The mirror maps x to 15 - x; the corners at 1 and 14 are both red again.
    EXPECT_EQ(g.paintedInRow(0, clear), (std::vector<int> {0, 15}));
    EXPECT_EQ(g.paintedInRow(1, clear), (std::vector<int> {1, 14}));
}

TEST(EraserTool, ShiftOnlyMattersAtThePress)
{
    EraserFixture f;
    f.h.stroke(f.eraser, {{2, 2}});
    f.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
    f.h.stroke(f.eraser, {{10, 5}});
    for (const PixelPoint& p : strokeLinePixels({2, 2}, {10, 5})) EXPECT_EQ(f.at(int(p.x), int(p.y)), clear);
    // The joining line belongs to the second stroke's step.
    EXPECT_EQ(f.steps(), 2);

    // Shift during a drag does not snap the angle.
    EraserFixture g;
    g.h.press(g.eraser, 0, 0);
    g.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
    g.h.drag(g.eraser, 10, 3);
    // The brush, given the same drag with shift, ends at (10, 0).
    EXPECT_EQ(g.eraser.lastPoint(), (PixelPoint {10, 3}));
    g.h.release(g.eraser, 10, 3);
}

TEST(EraserTool, TileModeAndSelection)
{
    EraserFixture f;
    f.h.defaults().tileMode = TileMode::horizontal;
    f.h.press(f.eraser, 15, 4);
    f.h.drag(f.eraser, 17, 4);
    EXPECT_EQ(f.eraser.lastPoint(), (PixelPoint {1, 4}));
    f.h.release(f.eraser, 17, 4);
    // Pointer 17 wraps to column 1. The stroke crosses the edge through 15, 0 and 1 and leaves
    // columns 2 to 14 alone.
    EXPECT_EQ(f.paintedInRow(4, clear), (std::vector<int> {0, 1, 15}));

    EraserFixture g;
    g.eraser.size = 4;
    g.h.artwork().selection = Selection {Rect {{0, 0}, {8, 16}}};
    g.h.stroke(g.eraser, {{8, 8}});
    // The dab spans columns 6 to 9, but the selection ends before column 8.
    EXPECT_EQ(g.paintedInRow(8, clear), (std::vector<int> {6, 7}));
}

TEST(EraserTool, LockedLayersAreRefused)
{
    EraserFixture f;
    f.h.artwork().layers[0].isLocked = true;
    f.h.stroke(f.eraser, {{2, 2}, {6, 2}, {6, 2}});
    // One warning for the whole stroke, although it has several points.
    EXPECT_EQ(f.h.warnings, (std::vector<std::string> {"Layer is locked."}));
    EXPECT_EQ(f.steps(), 0);
    f.h.artwork().layers[0].isLocked = false;
    EXPECT_EQ(f.paintedCount(red), 256);
}

TEST(EraserTool, TilemapLayersClearCells)
{
    for (const bool stampMode : {false, true}) {
        auto [art, tile] = tilemapDocument();
        ToolHarness h(art);
        h.defaults().activeLayerIndex = 1;
        // Stamp mode must be on here so that the pencil places the tile, whichever mode the eraser
        // is tested in.
        h.defaults().tilemapStampMode = true;
        h.defaults().stampPackedTileID = tile;
        PencilTool pencil; // places the tile in cell (0, 0)
        h.stroke(pencil, {{1, 1}});
        // Each call looks the cel up again, so it reads the state after the latest stroke.
        const auto cell = [&] { return h.artwork().frames[0].traces.at(h.artwork().layers[1].id).tilemapCell(0, 0); };
        // Without a tile in place, the check for 0 below would pass even if the eraser did
        // nothing.
        ASSERT_EQ(cell(), tile);
        h.defaults().tilemapStampMode = stampMode;
        EraserTool eraser;
        h.stroke(eraser, {{1, 1}});
        // One click empties the cell in both modes; only the name of the step differs.
        EXPECT_EQ(cell(), 0u);
        EXPECT_EQ(h.history().entries().back().actionName, stampMode ? "Erase Tile" : "Erase (Tilemap)");
    }
}

} // namespace
} // namespace ferno::testing
