#include "FreehandFixture.h"
#include "tools/BrushTool.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno::testing {
namespace {

constexpr PixelColor ink = freehandInk;
constexpr PixelColor red {255, 0, 0, 255};

struct BrushFixture : FreehandFixture<BrushTool> {
    BrushTool& brush = tool;
};

// Half opacity over red: overlapping dabs of one stroke give the colour of
// one dab; the next stroke composites over the first.
TEST(BrushTool, HalfOpacityDoesNotBuildUpWithinAStroke)
{
    BrushFixture f;
    f.fill(red);
    f.brush.opacity = 0.5;
    f.brush.size = 3;
    f.brush.shape = BrushShape::square;
    f.h.stroke(f.brush, {{5, 5}, {7, 5}, {7, 5}}); // dabs at x 5 and 7 share column 6
    const PixelColor once = f.at(4, 5); // under the first dab only
    EXPECT_NE(once, red);
    EXPECT_EQ(f.at(6, 5), once);
    EXPECT_EQ(f.at(8, 5), once);
    EXPECT_EQ(f.paintedCount(once), 15);
    // The step holds one change per pixel: undo gives red back everywhere.
    EXPECT_EQ(f.steps(), 1);
    f.h.undo();
    EXPECT_EQ(f.paintedCount(red), 256);
    f.h.redo();
    EXPECT_EQ(f.at(6, 5), once);

    f.h.stroke(f.brush, {{6, 5}});
    EXPECT_NE(f.at(6, 5), once);
}

// Mend: the first stroke into a layer without a cel is undoable and, at half
// opacity, does not build up either.
TEST(BrushTool, TheFirstStrokeIntoANewCelUndoesWithoutBuildUp)
{
    BrushFixture f;
    ASSERT_FALSE(f.h.artwork().activeCelImage(0));
    f.brush.opacity = 0.5;
    f.brush.size = 3;
    f.brush.shape = BrushShape::square;
    f.h.stroke(f.brush, {{5, 5}, {7, 5}, {7, 5}});
    const PixelColor once = f.at(4, 5);
    EXPECT_NE(once, PixelColor {});
    EXPECT_EQ(f.at(6, 5), once);
    f.h.undo();
    EXPECT_EQ(f.paintedCount(once), 0);
}

TEST(BrushTool, SpacingAndSpeedDecideWhereDabsGo)
{
    // Size 4: a move of 1 is ignored and measured again from the same point;
    // a move of 2 paints (2 squared is not below 2 squared).
    BrushFixture f;
    f.brush.size = 4;
    f.h.press(f.brush, 4, 4);
    f.h.drag(f.brush, 5, 4);
    EXPECT_EQ(f.brush.lastPoint(), (PixelPoint {4, 4}));
    f.h.drag(f.brush, 6, 4);
    EXPECT_EQ(f.brush.lastPoint(), (PixelPoint {6, 4}));
    f.h.release(f.brush, 6, 4);

    // A fast pointer spreads the dabs out, but never past the tip's width:
    // a 1-pixel tip paints every pixel of a 9-pixel move at any speed, and
    // an 8-pixel tip's dabs (half its size apart when slow) stay touching.
    struct Case {
        int size;
        double speed;
        int move;
        std::size_t dabs;
    };
    for (const Case& c : {Case {1, 0, 9, 9}, Case {1, 500, 9, 9}, Case {1, 1500, 9, 9}, Case {1, 4000, 9, 9},
             Case {8, 0, 32, 8}, Case {8, 1500, 32, 4}, Case {8, 4000, 32, 4}}) {
        BrushFixture g;
        g.brush.size = c.size;
        g.h.defaults().cursorSpeed = c.speed;
        g.h.press(g.brush, 0, 0);
        g.h.drag(g.brush, c.move, 0);
        EXPECT_EQ(g.brush.strokeCenterPath().size(), c.dabs + 1) << c.size << " " << c.speed;
        g.h.release(g.brush, c.move, 0);
        if (c.size == 1) {
            EXPECT_EQ(g.paintedInRow(0), (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << c.speed;
        }
    }
}

TEST(BrushTool, ShiftDuringADragSnapsTo45Degrees)
{
    struct Case {
        PixelPoint pointer;
        PixelPoint snapped;
    };
    for (const Case& c : {Case {{10, 3}, {10, 0}}, Case {{7, 6}, {7, 7}}}) {
        BrushFixture f;
        f.h.press(f.brush, 0, 0);
        f.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
        f.h.drag(f.brush, c.pointer.x, c.pointer.y);
        EXPECT_EQ(f.brush.lastPoint(), c.snapped);
        EXPECT_EQ(f.at(int(c.snapped.x), int(c.snapped.y)), ink);
        f.h.release(f.brush, c.pointer.x, c.pointer.y);
    }
}

TEST(BrushTool, ShiftClickDrawsALineFromThePreviousReleaseAsOneStep)
{
    BrushFixture f;
    f.h.stroke(f.brush, {{2, 2}});
    f.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
    f.h.stroke(f.brush, {{6, 4}});
    for (const auto& [x, y] : {std::pair {2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}}) EXPECT_EQ(f.at(x, y), ink) << x;
    EXPECT_EQ(f.paintedCount(), 5);
    EXPECT_EQ(f.steps(), 2);
    f.h.undo();
    EXPECT_EQ(f.paintedCount(), 1);
}

TEST(BrushTool, TileModeBothWrapsWithoutALineAcrossTheCanvas)
{
    BrushFixture f;
    f.h.defaults().tileMode = TileMode::both;
    f.h.press(f.brush, 15, 8);
    f.h.drag(f.brush, 17, 8);
    EXPECT_EQ(f.brush.lastPoint(), (PixelPoint {1, 8}));
    f.h.release(f.brush, 17, 8);
    EXPECT_EQ(f.paintedInRow(8), (std::vector<int> {0, 1, 15}));
}

TEST(BrushTool, PenPressureScalesTheDabOnlyWithPenInput)
{
    struct Case {
        bool pen;
        double sensitivity;
        int painted;
    };
    // Pressure 0.2 at sensitivity 1 turns size 10 into size 2 (four pixels).
    for (const Case& c : {Case {true, 1.0, 4}, Case {true, 0.0, 80}, Case {false, 1.0, 80}}) {
        BrushFixture f;
        f.brush.size = 10;
        f.h.defaults().brushPressureEnabled = true;
        f.h.defaults().brushPressureSensitivity = c.sensitivity;
        f.h.defaults().isTabletInput = c.pen;
        f.h.defaults().tabletPressure = 0.2f;
        // A light dab also paints each pixel with probability 0.2: repeated
        // clicks fill its whole footprint.
        for (int i = 0; i < 30; ++i) f.h.stroke(f.brush, {{8, 8}});
        EXPECT_EQ(f.paintedCount(), c.painted) << c.pen << " " << c.sensitivity;
    }
}

TEST(BrushTool, PartialFlowPaintsAShareAndBuildsUpToTheOpacity)
{
    BrushFixture f;
    f.brush.size = 16;
    f.brush.shape = BrushShape::square;
    f.brush.opacity = 0.5;
    f.h.defaults().brushFlow = 0.5;
    f.h.press(f.brush, 8, 8);
    const int painted = f.opaqueCount();
    EXPECT_GT(painted, 90);
    EXPECT_LT(painted, 166);
    // Many dabs over the same place: the colour builds up, never past 127.
    for (int i = 0; i < 40; ++i) f.h.drag(f.brush, 8 + (i % 2) * 8, 8);
    f.h.release(f.brush, 16, 8);
    std::uint8_t maxAlpha = 0;
    int reached = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            maxAlpha = std::max(maxAlpha, f.at(x, y).a);
            reached += f.at(x, y).a == 127;
        }
    EXPECT_EQ(maxAlpha, 127);
    EXPECT_GT(reached, 100);
}

TEST(BrushTool, DitherAndSelectionClipTheDab)
{
    // "bayer4x4" at threshold 0.5 over a 4 x 4 dab covering 0...3.
    BrushFixture f;
    f.brush.size = 4;
    f.brush.shape = BrushShape::square;
    f.h.defaults().brushDitherPattern = "bayer4x4";
    f.h.stroke(f.brush, {{2, 2}});
    EXPECT_EQ(f.at(0, 0), ink);
    EXPECT_EQ(f.at(1, 0), ink);
    EXPECT_EQ(f.at(3, 1), ink);
    EXPECT_EQ(f.at(0, 1), PixelColor {});

    // A selection of the left half: a dab across its edge paints the inner half.
    BrushFixture g;
    g.brush.size = 4;
    g.brush.shape = BrushShape::square;
    g.h.artwork().selection = Selection {Rect {{0, 0}, {8, 16}}};
    g.h.stroke(g.brush, {{8, 8}});
    EXPECT_EQ(g.paintedInRow(8), (std::vector<int> {6, 7}));
    EXPECT_EQ(g.paintedCount(), 8);
}

TEST(BrushTool, CustomTipsRotateAndColourTipsSkipTransparentPixels)
{
    // A one-pixel-high 3-wide tip turned by a fixed 90 degrees stands upright.
    BrushFixture f;
    f.brush.shape = BrushShape::custom;
    f.brush.size = 3;
    f.brush.customPixels = std::vector<std::uint8_t> {1, 1, 1};
    f.brush.customWidth = 3;
    f.brush.customHeight = 1;
    f.h.defaults().brushRotationMin = 90;
    f.h.defaults().brushRotationMax = 90;
    f.h.stroke(f.brush, {{8, 8}, {8, 12}, {8, 12}});
    EXPECT_EQ(f.paintedInRow(8), (std::vector<int> {8}));
    EXPECT_EQ(f.at(8, 7), ink);
    EXPECT_EQ(f.at(8, 13), ink);

    // A colour tip paints its own colours and leaves its transparent pixel alone.
    BrushFixture g;
    g.fill(red);
    g.brush.shape = BrushShape::custom;
    g.brush.size = 2;
    g.brush.customPixels = std::vector<std::uint8_t> {1, 1};
    g.brush.customColorPixels = std::vector<std::uint8_t> {0, 255, 0, 255, 0, 0, 255, 0};
    g.brush.customWidth = 2;
    g.brush.customHeight = 1;
    g.h.stroke(g.brush, {{5, 5}});
    EXPECT_EQ(g.at(4, 5), (PixelColor {0, 255, 0, 255}));
    EXPECT_EQ(g.at(5, 5), red);
}

TEST(BrushTool, AntiJagAndSelectiveAntiAliasingAtRelease)
{
    // The staircase loses its corners, which show their colour from before.
    BrushFixture f;
    f.fill(red);
    f.brush.antiJagMode = true;
    f.h.stroke(f.brush, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 1}});
    EXPECT_EQ(f.at(0, 0), ink);
    EXPECT_EQ(f.at(1, 0), red);
    EXPECT_EQ(f.at(1, 1), red);
    EXPECT_EQ(f.at(2, 1), ink);

    // Both on: the anti-aliasing is worked out on the cleaned stroke, and one
    // undo takes back the stroke with it. The path (0,1), (1,1), (2,1),
    // (2,2), (1,2) loses its corners (2,1) and (2,2); what is left is an L
    // whose outer diagonals (0,0) and (2,2) get the anti-aliasing colour.
    BrushFixture g;
    g.brush.antiJagMode = true;
    g.h.defaults().brushSelectiveAAEnabled = true;
    g.h.defaults().brushSelectiveAAFactor = 1.0;
    g.h.defaults().backgroundColor = {255, 255, 255, 255};
    g.h.stroke(g.brush, {{0, 1}, {1, 1}, {2, 1}, {1, 2}, {1, 2}});
    EXPECT_EQ(g.paintedCount(), 3);
    EXPECT_EQ(g.at(2, 1), PixelColor {});
    const PixelColor aa {uint8_t(0.8 * 255 + 0.2 * 20), uint8_t(0.8 * 255 + 0.2 * 30), uint8_t(0.8 * 255 + 0.2 * 200),
        255};
    EXPECT_EQ(g.at(0, 0), aa);
    EXPECT_EQ(g.at(2, 2), aa);
    EXPECT_EQ(g.steps(), 1);
    g.h.undo();
    EXPECT_EQ(g.opaqueCount(), 0);
}

TEST(BrushTool, TilemapLayersGoThroughTheHelperWithoutSymmetry)
{
    const auto [art, tile] = tilemapDocument();
    ToolHarness h(art);
    h.defaults().activeLayerIndex = 1;
    h.defaults().foregroundColor = ink;
    h.defaults().symmetryState.enabled = true;
    h.defaults().symmetryState.mode = SymmetryMode {SymmetryMode::vertical};
    BrushTool brush;
    h.stroke(brush, {{1, 1}});
    EXPECT_EQ(h.history().entries().back().actionName, "Brush Stroke (Tilemap)");
    const Trace& cel = h.artwork().frames[0].traces.at(h.artwork().layers[1].id);
    EXPECT_NE(cel.tilemapCell(0, 0), 0u);
    EXPECT_EQ(cel.tilemapCell(1, 0), 0u); // no mirrored dab at x 14

    h.defaults().tilemapStampMode = true;
    h.defaults().stampPackedTileID = tile;
    h.stroke(brush, {{9, 9}});
    EXPECT_EQ(h.history().entries().back().actionName, "Stamp Tile");
    EXPECT_EQ(h.artwork().frames[0].traces.at(h.artwork().layers[1].id).tilemapCell(1, 1), tile);
}

} // namespace
} // namespace ferno::testing
