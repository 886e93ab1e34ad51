/*
 * Tests how the line, rectangle and ellipse tools rasterise, preview and record their shapes, and
 * how a list of changed pixels becomes one history step. Most cases stroke a tool on a small
 * fixture canvas, count or list the pixels holding the ink colour, then undo or redo. A drag draws
 * a preview that the next drag or the release has to take back before the final shape is written.
 * The pixel functions of the rectangle and ellipse are also called directly. They treat bounds
 * differently: the rectangle's include both ends, while the ellipse's box stops before its end
 * point.
 */
#include "FreehandFixture.h"
#include "tools/EllipseTool.h"
#include "tools/LineTool.h"
#include "tools/RectangleTool.h"
#include "tools/ShapeChange.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno::testing {
namespace {

// The same colour the fixture draws with, so a pixel counts as painted only on an exact match.
constexpr PixelColor ink = freehandInk;
// An opaque background that differs from both the ink and a transparent pixel, so a failed restore
// shows up.
constexpr PixelColor red {255, 0, 0, 255};

// ---- Shape change recording --------------------------------------------------

// A box of 64 x 64 or less is stored whole; a larger one whole only when at
// least a tenth of it changed (423 of 65 x 65 = 4225), else as tiles.
TEST(ShapeChange, TheBoxOrTilesChoiceFollowsSizeAndDensity)
{
    struct Case {
        int side;
        int changed;
        // True expects the whole bounding box to be stored, false expects tiles.
        bool box;
    };
    for (const Case& c : {Case {64, 2, true}, Case {65, 423, true}, Case {65, 422, false}, Case {1, 1, true}}) {
        ToolHarness h(Artwork::make(100, 100));
        // The pixels below are written directly, so the layer needs a cel first.
        h.artwork().prepareActiveCel(0);
        std::vector<ChangedPixel> changes;
        // The two corners fix the box; the rest fill it row by row.
        changes.push_back({0, 0, {}, ink});
        // A box of side 1 has a single corner; adding it again would list the same pixel twice.
        if (c.side > 1) changes.push_back({c.side - 1, c.side - 1, {}, ink});
        // Starts at 1 because (0, 0) is already listed. For 423 changes at side 65 the index ends
        // at 421, in row 6, so it does not meet the far corner again. A tenth of 4225 is 422.5,
        // which puts 423 and 422 on either side of the limit.
        for (int i = 1; int(changes.size()) < c.changed; ++i) changes.push_back({i % c.side, i / c.side, {}, ink});
        // commitShapeChange is given changes that are already in the artwork, so they are applied
        // before the call; the empty colour in each entry is what undo must bring back.
        for (const ChangedPixel& p : changes) h.artwork().setPixel(0, p.x, p.y, ink);
        commitShapeChange(changes, 0, h.context(), h.artwork(), "Line", "line.diagonal");
        ASSERT_EQ(h.history().entryCount(), 1);
        const HistoryPayload& payload = h.history().serializablePayloads()[0]->payload;
        EXPECT_EQ(payload.is<HistoryPayload::BoundingBox>(), c.box) << c.side << " " << c.changed;
        EXPECT_EQ(payload.is<HistoryPayload::TiledDeltas>(), !c.box) << c.side << " " << c.changed;
        h.undo();
        // The far corner is the pixel most easily lost: at side 65 it sits at (64, 64), beyond the
        // first 64 columns and rows.
        EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, c.side - 1, c.side - 1), PixelColor {});
    }
}

TEST(ShapeChange, NoChangesNoCelOrNoHistoryIsNoStep)
{
    ToolHarness h;
    commitShapeChange({}, 0, h.context(), h.artwork(), "Rectangle", "rectangle"); // no cel yet
    EXPECT_EQ(h.history().entryCount(), 0);
    h.artwork().prepareActiveCel(0);
    commitShapeChange({}, 0, h.context(), h.artwork(), "Rectangle", "rectangle");
    EXPECT_EQ(h.history().entryCount(), 0); // nothing changed: nothing to undo
    // Only this copy of the context loses its history. The change passed next is a real one, so
    // the missing manager is what prevents the step.
    ToolContext noHistory = h.context();
    noHistory.historyManager = nullptr;
    commitShapeChange({{1, 1, {}, ink}}, 0, noHistory, h.artwork(), "Rectangle", "rectangle");
    EXPECT_EQ(h.history().entryCount(), 0);
}

// ---- Line -------------------------------------------------------------------

TEST(LineTool, WidthsDrawSquareStampedLines)
{
    struct Case {
        int width;
        // The line reaches half the width, rounded down, to each side of row 5. Width 2 therefore
        // covers 3 rows, like width 3, and width 4 covers 5. Column 6 is well inside the line from
        // 2 to 10, clear of its ends.
        std::vector<int> rows; // rows holding column 6
    };
    for (const Case& c : {Case {1, {5}}, Case {2, {4, 5, 6}}, Case {3, {4, 5, 6}}, Case {4, {3, 4, 5, 6, 7}}}) {
        FreehandFixture<LineTool> f;
        f.tool.lineWidth = c.width;
        f.h.stroke(f.tool, {{2, 5}, {10, 5}});
        std::vector<int> rows;
        for (int y = 0; y < 16; ++y)
            if (f.at(6, y) == ink) rows.push_back(y);
        EXPECT_EQ(rows, c.rows) << c.width;
        EXPECT_EQ(f.steps(), 1);
        EXPECT_EQ(f.h.history().entries()[0].actionName, "Line");
    }

    // A click is one pixel and one step.
    FreehandFixture<LineTool> click;
    click.h.stroke(click.tool, {{4, 4}});
    // Unlike the marquee tools, a line tool draws on a click without any movement.
    EXPECT_EQ(click.paintedCount(), 1);
    EXPECT_EQ(click.steps(), 1);
}

TEST(LineTool, ShiftSnapsTo45Degrees)
{
    struct Case {
        // The pointer's offset from the press at (3, 12); end is the offset after snapping.
        PixelPoint by;
        PixelPoint end;
    };
    // (7, 4) points about 30 degrees off the axis, nearer to 45 than to 0, so it becomes a
    // diagonal of 6. (10, 3) is about 17 degrees off and goes flat. A straight drag is left as it
    // is.
    for (const Case& c : {Case {{7, 4}, {6, 6}}, Case {{10, 3}, {10, 0}}, Case {{0, -9}, {0, -9}}}) {
        FreehandFixture<LineTool> f;
        f.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
        f.h.press(f.tool, 3, 12);
        f.h.drag(f.tool, 3 + c.by.x, 12 + c.by.y);
        // Read before the release, while the gesture still has an end point to report.
        EXPECT_EQ(f.tool.currentEndPoint(), (PixelPoint {3 + c.end.x, 12 + c.end.y}));
        f.h.release(f.tool, 3 + c.by.x, 12 + c.by.y);
    }
}

TEST(LineTool, PreviewsLeaveNoTraceAndTheReleaseAddsTheMirror)
{
    FreehandFixture<LineTool> f;
    // Undoing to red rather than to transparent proves that the covered pixels were saved and not
    // just erased.
    f.fill(red);
    f.h.defaults().symmetryState.enabled = true;
    f.h.defaults().symmetryState.mode = SymmetryMode {SymmetryMode::vertical};
    f.h.press(f.tool, 1, 1);
    f.h.drag(f.tool, 5, 9);
    // The first preview ran down to (5, 9). Had it not been taken back, more than the five pixels
    // of row 1 would be ink.
    f.h.drag(f.tool, 5, 1);
    // The preview is the line alone, and the earlier preview is gone.
    EXPECT_EQ(f.paintedCount(), 5);
    EXPECT_EQ(f.paintedInRow(1), (std::vector<int> {1, 2, 3, 4, 5}));
    f.h.release(f.tool, 5, 1);
    // On the 16-pixel canvas column x mirrors to 15 - x, so 1 to 5 gains 14 down to 10.
    EXPECT_EQ(f.paintedInRow(1), (std::vector<int> {1, 2, 3, 4, 5, 10, 11, 12, 13, 14}));
    EXPECT_EQ(f.steps(), 1);
    f.h.undo();
    // 256 is the whole 16 x 16 canvas: one undo removes both the line and its mirror.
    EXPECT_EQ(f.paintedCount(red), 256);
    f.h.redo();
    EXPECT_EQ(f.paintedCount(), 10);
}

TEST(LineTool, TileModeWrapsAndColoursAreWrittenUnblended)
{
    ToolHarness h(Artwork::make(32, 8));
    h.defaults().tileMode = TileMode::horizontal;
    h.defaults().foregroundColor = {10, 20, 30, 128};
    h.artwork().prepareActiveCel(0);
    // The row is opaque red so that blending the half-transparent colour over it would give some
    // other value and fail the exact comparison below.
    for (int x = 0; x < 32; ++x) h.artwork().setPixel(0, x, 3, red);
    LineTool line;
    h.stroke(line, {{30, 3}, {33, 3}});
    std::vector<int> drawn;
    for (int x = 0; x < 32; ++x)
        if (h.artwork().pixel(h.artwork().layers[0].id, x, 3) == PixelColor {10, 20, 30, 128}) drawn.push_back(x);
    // Columns 32 and 33 wrap to 0 and 1 on the 32-pixel canvas.
    EXPECT_EQ(drawn, (std::vector<int> {0, 1, 30, 31}));
}

// ---- Rectangle --------------------------------------------------------------

// The spans of each row of a rasterised rectangle, as (first, last) pairs.
std::vector<std::vector<std::pair<int, int>>> spans(const std::vector<PixelPoint>& pixels, int rows)
{
    std::vector<std::vector<std::pair<int, int>>> out(static_cast<std::size_t>(rows));
    for (const PixelPoint& p : pixels) {
        // Each pixel's y indexes the result directly, so it must lie between 0 and rows - 1.
        auto& row = out[std::size_t(p.y)];
        // A pixel extends the last span only when it is directly to its right. Pixels out of order
        // or repeated would start a new span, so the comparison checks the order within a row too.
        if (!row.empty() && row.back().second == p.x - 1) row.back().second = int(p.x);
        else row.push_back({int(p.x), int(p.x)});
    }
    return out;
}

TEST(RectangleTool, RasterisesFilledBordersAndRoundedCorners)
{
    using Spans = std::vector<std::vector<std::pair<int, int>>>;
    // The bounds are inclusive, first and last column, then first and last row, so 0 to 9 is 10
    // pixels. A row of the filled shape is a single span; a hollow one splits in two where the
    // inside shows.
    EXPECT_EQ(spans(roundedRectanglePixels(0, 9, 0, 9, true, 1, 3), 10),
        (Spans {{{3, 6}}, {{1, 8}}, {{1, 8}}, {{0, 9}}, {{0, 9}}, {{0, 9}}, {{0, 9}}, {{1, 8}}, {{1, 8}}, {{3, 6}}}));
    EXPECT_EQ(spans(roundedRectanglePixels(0, 9, 0, 9, false, 2, 4), 10),
        (Spans {{{4, 5}}, {{2, 7}}, {{1, 3}, {6, 8}}, {{1, 2}, {7, 8}}, {{0, 1}, {8, 9}}, {{0, 1}, {8, 9}},
            {{1, 2}, {7, 8}}, {{1, 3}, {6, 8}}, {{2, 7}}, {{4, 5}}}));
    // 5 x 5 of width 2 leaves its centre; width 3 fills it.
    EXPECT_EQ(roundedRectanglePixels(0, 4, 0, 4, false, 2, 0).size(), 24u);
    // Sides of width 3 from left and right need 6 columns and there are 5, so no hole remains.
    // With width 2, columns 0, 1, 3 and 4 are taken and one pixel stays open.
    EXPECT_EQ(roundedRectanglePixels(0, 4, 0, 4, false, 3, 0).size(), 25u);
    // A radius of 20 on a 6 x 6 rectangle is 2.
    EXPECT_EQ(roundedRectanglePixels(0, 5, 0, 5, true, 1, 20), roundedRectanglePixels(0, 5, 0, 5, true, 1, 2));
    // A last column before the first gives no pixels instead of a swapped or one-pixel rectangle.
    EXPECT_TRUE(roundedRectanglePixels(3, 2, 0, 0, true, 1, 0).empty());
}

TEST(RectangleTool, SpansThePressAndPointerAndShiftMakesASquare)
{
    FreehandFixture<RectangleTool> f;
    f.tool.filled = true;
    // The drag goes down and to the left, so the corners must be put in order: columns 2 to 5 by
    // rows 5 to 8, 16 pixels.
    f.h.stroke(f.tool, {{5, 5}, {2, 8}});
    EXPECT_EQ(f.paintedInRow(5), (std::vector<int> {2, 3, 4, 5}));
    EXPECT_EQ(f.paintedCount(), 16);
    EXPECT_EQ(f.h.history().entries().back().actionName, "Rectangle");

    FreehandFixture<RectangleTool> g;
    g.tool.filled = true;
    g.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
    g.h.stroke(g.tool, {{2, 9}, {9, 6}}); // by (7, -3): a square up to (9, 2)
    // The longer offset, 7, sets both sides and each axis keeps its direction, which makes 8 x 8
    // pixels. The corner (9, 2) would stay blank if the upward direction were lost.
    EXPECT_EQ(g.paintedCount(), 64);
    EXPECT_EQ(g.at(9, 2), ink);
}

TEST(RectangleTool, MirroredPreviewUndoesWithItsCopyAndOwnColourIsNoStep)
{
    FreehandFixture<RectangleTool> f;
    f.fill(red);
    f.h.defaults().symmetryState.enabled = true;
    f.h.defaults().symmetryState.mode = SymmetryMode {SymmetryMode::vertical};
    f.h.press(f.tool, 1, 1);
    f.h.drag(f.tool, 3, 3);
    // The outline of a 3 x 3 square is 8 pixels, and its mirror in columns 12 to 14 adds 8 more
    // without overlap.
    EXPECT_EQ(f.paintedCount(), 16); // the preview shows the mirror too
    f.h.release(f.tool, 3, 3);
    f.h.undo();
    EXPECT_EQ(f.paintedCount(red), 256);
    f.h.redo();
    EXPECT_EQ(f.paintedCount(), 16);

    // Over its own colour: written, not listed, no step.
    FreehandFixture<RectangleTool> g;
    // With the canvas already in ink the stroke changes no pixel, and an empty change list records
    // no step.
    g.fill(ink);
    g.h.stroke(g.tool, {{1, 1}, {6, 6}});
    EXPECT_EQ(g.steps(), 0);
}

// ---- Ellipse ----------------------------------------------------------------

TEST(EllipseTool, OutlinesAndDiscsOfTheBox)
{
    EllipseTool ellipse;
    // Order is not part of what is checked for the ellipse, so both sides are sorted and compared
    // as sets.
    auto sorted = [](std::vector<PixelPoint> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(ellipse.ellipsePixels({0, 0}, {4, 4})),
        sorted({{1, 0}, {2, 0}, {0, 1}, {3, 1}, {0, 2}, {3, 2}, {1, 3}, {2, 3}}));
    ellipse.filled = true;
    // The 4 x 4 box without its four corners.
    EXPECT_EQ(ellipse.ellipsePixels({0, 0}, {4, 4}).size(), 12u);
    // A box with no height is empty, yet equal start and end points, as in the next check, give
    // one pixel so that a click still draws.
    EXPECT_TRUE(ellipse.ellipsePixels({0, 0}, {10, 0}).empty());
    EXPECT_EQ(ellipse.ellipsePixels({3, 3}, {3, 3}), (std::vector<PixelPoint> {{3, 3}}));
    // A line width of half the box or more draws the disc.
    ellipse.filled = false;
    // Half of the 6-pixel box, the smallest width at which the ring closes up.
    ellipse.lineWidth = 3;
    EllipseTool disc;
    disc.filled = true;
    EXPECT_EQ(sorted(ellipse.ellipsePixels({0, 0}, {6, 6})), sorted(disc.ellipsePixels({0, 0}, {6, 6})));
}

TEST(EllipseTool, ShiftMakesACircleAndAFlatBoxRecordsNoStep)
{
    struct Case {
        PixelPoint pointer;
        PixelPoint end;
    };
    // The longer offset sets both axes, each keeping its own sign: (-6, 2) becomes (-6, 6).
    for (const Case& c : {Case {{7, 3}, {7, 7}}, Case {{-6, 2}, {-6, 6}}}) {
        FreehandFixture<EllipseTool> f;
        f.h.defaults().modifierFlags = ModifierFlags {ModifierFlags::shift};
        f.h.press(f.tool, 8, 8);
        f.h.drag(f.tool, 8 + c.pointer.x, 8 + c.pointer.y);
        EXPECT_EQ(f.tool.currentEndPoint(), (PixelPoint {8 + c.end.x, 8 + c.end.y}));
        f.h.release(f.tool, 8 + c.pointer.x, 8 + c.pointer.y);
    }

    FreehandFixture<EllipseTool> flat;
    flat.h.artwork().prepareActiveCel(0);
    // Ten wide but zero high, so the ellipse has no pixels and there is nothing to record.
    flat.h.stroke(flat.tool, {{0, 0}, {10, 0}});
    EXPECT_EQ(flat.opaqueCount(), 0);
    EXPECT_EQ(flat.steps(), 0);
}

TEST(ShapeTools, TilemapLayersRecordTheirOwnStepAndKeepNoPreview)
{
    struct Case {
        std::string step;
        Tool* tool;
        PixelPoint previewOnly; // a pixel of the preview that the final shape does not cover
    };
    LineTool line;
    RectangleTool rectangle;
    EllipseTool ellipse;
    // The drag goes to (12, 12) but the release is at (6, 6), so the final shape is smaller than
    // the preview. The line and the rectangle's corner pass through (12, 12). The ellipse's
    // preview box spans columns 1 to 11, so its top is at column 6; the final one ends at column
    // 5.
    for (const Case& c : {Case {"Line (Tilemap)", &line, {12, 12}}, Case {"Rectangle (Tilemap)", &rectangle, {12, 12}},
             Case {"Ellipse (Tilemap)", &ellipse, {6, 1}}}) {
        auto [art, tile] = tilemapDocument();
        (void)tile;
        ToolHarness h(art);
        // Layer 1 is the tilemap layer of this document.
        h.defaults().activeLayerIndex = 1;
        h.defaults().foregroundColor = ink;
        h.press(*c.tool, 1, 1);
        h.drag(*c.tool, 12, 12);
        h.release(*c.tool, 6, 6);
        EXPECT_EQ(h.history().entries().back().actionName, c.step);
        // Mend: the preview written into the cel's own pixels is taken back.
        const Uuid layer = h.artwork().layers[1].id;
        EXPECT_EQ(h.artwork().pixel(layer, int(c.previewOnly.x), int(c.previewOnly.y)), PixelColor {}) << c.step;
    }
}

TEST(ShapeTools, LockedLayersAreRefused)
{
    LineTool line;
    RectangleTool rectangle;
    EllipseTool ellipse;
    for (Tool* tool : std::vector<Tool*> {&line, &rectangle, &ellipse}) {
        // Only the harness of this fixture is used; the stroke goes to the tool from the list, not
        // to the fixture's own.
        FreehandFixture<LineTool> f;
        f.h.artwork().layers[0].isLocked = true;
        f.h.stroke(*tool, {{1, 1}, {5, 5}});
        // A single warning for a whole stroke of several events: the refusal is reported once, not
        // repeated on the drag and release.
        EXPECT_EQ(f.h.warnings, (std::vector<std::string> {"Layer is locked."}));
        EXPECT_EQ(f.steps(), 0);
    }
}

} // namespace
} // namespace ferno::testing
