#include "support/tools/ToolHarness.h"
#include "tools/HandTool.h"
#include "tools/KeyCode.h"
#include "tools/MagicWandTool.h"
#include "tools/PencilSelectTool.h"
#include "tools/SliceTool.h"
#include "tools/ZoomTool.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr std::uint64_t shift = ModifierFlags::shift;
constexpr std::uint64_t option = ModifierFlags::option;

std::vector<std::string> stepNames(ToolHarness& h)
{
    std::vector<std::string> names;
    for (const HistoryEntry& e : h.history().entries()) names.push_back(e.actionName);
    return names;
}

Selection rect(double x, double y, double w, double h)
{
    return {Rect {{x, y}, {w, h}}, SelectionType::rectangle, std::nullopt};
}

// ---- Pencil selection ----

TEST(PencilSelectTool, StampsAlongTheLineWithoutGaps)
{
    ToolHarness h(Artwork::make(16, 16));
    PencilSelectTool tool;
    tool.size = 1;
    h.stroke(tool, {{1, 1}, {9, 5}, {9, 5}}); // one fast drag event
    const Selection& s = *h.artwork().selection;
    EXPECT_EQ(s.bounds, (Rect {{1, 1}, {9, 5}}));
    // Every column of the band holds a pixel: no gap.
    for (int x = 1; x <= 9; ++x) {
        bool any = false;
        for (int y = 1; y <= 5; ++y) any = any || s.contains(x, y);
        EXPECT_TRUE(any) << x;
    }
    EXPECT_EQ(stepNames(h), std::vector<std::string> {"Freehand Selection"});
    h.undo();
    EXPECT_FALSE(h.artwork().selection);
    h.redo();
    EXPECT_TRUE(h.artwork().selection);
}

TEST(PencilSelectTool, ClicksStampASquareAroundTheClampedPixel)
{
    struct Row {
        int size;
        PixelPoint at;
        std::optional<Rect> bounds;
    };
    const Row rows[] = {
        {1, {3, 3}, Rect {{3, 3}, {1, 1}}},
        {3, {3, 3}, Rect {{2, 2}, {3, 3}}},
        {2, {3, 3}, Rect {{2, 2}, {2, 2}}}, // even sizes reach up and left
        {3, {-5, 20}, Rect {{-1, 14}, {3, 3}}}, // clamped to (0, 15), not clipped
        {0, {3, 3}, std::nullopt},
    };
    for (const Row& row : rows) {
        ToolHarness h(Artwork::make(16, 16));
        PencilSelectTool tool;
        tool.size = row.size;
        h.stroke(tool, {row.at});
        ASSERT_EQ(h.artwork().selection.has_value(), row.bounds.has_value()) << row.size;
        if (row.bounds) {
            EXPECT_EQ(h.artwork().selection->bounds, *row.bounds);
            EXPECT_FALSE(h.artwork().selection->alphaMap);
        }
        EXPECT_EQ(stepNames(h), std::vector<std::string> {"Freehand Selection"});
    }
}

TEST(PencilSelectTool, ShiftMidStrokeLocksTo45Degrees)
{
    ToolHarness h(Artwork::make(32, 32));
    PencilSelectTool tool;
    h.press(tool, 4, 4);
    h.defaults().modifierFlags = {shift};
    h.drag(tool, 10, 5); // snapped onto the horizontal
    EXPECT_TRUE(h.artwork().selection->contains(10, 4));
    EXPECT_FALSE(h.artwork().selection->contains(10, 5));
    h.defaults().modifierFlags = {};
    h.drag(tool, 9, 8); // still locked after Shift went up: onto the diagonal
    h.release(tool, 9, 8);
    EXPECT_TRUE(h.artwork().selection->contains(9, 9));

    // Shift at the press adds and never locks.
    h.defaults().modifierFlags = {shift};
    h.press(tool, 20, 20);
    h.drag(tool, 25, 21);
    h.release(tool, 25, 21);
    h.defaults().modifierFlags = {};
    EXPECT_FALSE(tool.angleLocked);
    EXPECT_TRUE(h.artwork().selection->contains(25, 21));
    EXPECT_TRUE(h.artwork().selection->contains(4, 4));
}

TEST(PencilSelectTool, OptionWithoutASelectionLeavesNone)
{
    for (std::uint64_t keys : {option, shift | option}) {
        ToolHarness h(Artwork::make(16, 16));
        PencilSelectTool tool;
        h.defaults().modifierFlags = {keys};
        h.stroke(tool, {{2, 2}, {6, 6}, {6, 6}});
        EXPECT_FALSE(h.artwork().selection) << keys;
    }
    // Subtracting all that was selected leaves none.
    ToolHarness h(Artwork::make(16, 16));
    h.artwork().selection = rect(2, 2, 1, 1);
    PencilSelectTool tool;
    h.defaults().modifierFlags = {option};
    h.stroke(tool, {{2, 2}});
    EXPECT_FALSE(h.artwork().selection);
}

// Inverse turns over the combination of the existing selection and the stroke,
// so every mode ends with the complement of what the stroke and base make.
TEST(PencilSelectTool, InverseTurnsOverTheCombinedSelection)
{
    struct Row {
        std::uint64_t keys;
        std::vector<PixelPoint> inside; // pixels the inverse holds
        std::vector<PixelPoint> outside; // pixels it leaves out
    };
    // Base: the 4 x 4 square at (2, 2); the stroke: one pixel at (4, 4) inside
    // it and one at (10, 10) outside it (size 1, two clicks in one stroke).
    const Row rows[] = {
        {0, {{3, 3}, {0, 0}}, {{4, 4}, {10, 10}}}, // replace: all but the stroke
        {shift, {{0, 0}}, {{3, 3}, {4, 4}, {10, 10}}}, // add: all but base and stroke
        {option, {{4, 4}, {10, 10}, {0, 0}}, {{3, 3}}}, // subtract: all but base less stroke
        {shift | option, {{3, 3}, {10, 10}, {0, 0}}, {{4, 4}}}, // intersect: all but the shared pixel
    };
    for (const Row& row : rows) {
        ToolHarness h(Artwork::make(16, 16));
        h.artwork().selection = rect(2, 2, 4, 4);
        h.defaults().inverseSelection = true;
        h.defaults().modifierFlags = {row.keys};
        PencilSelectTool tool;
        h.press(tool, 4, 4);
        h.drag(tool, 10, 10);
        h.release(tool, 10, 10);
        // The drag is a line: test only pixels off the diagonal band.
        ASSERT_TRUE(h.artwork().selection) << row.keys;
        const Selection& s = *h.artwork().selection;
        for (const PixelPoint p : row.inside) EXPECT_TRUE(s.contains(p.x, p.y)) << row.keys << " " << p.x << "," << p.y;
        for (const PixelPoint p : row.outside)
            EXPECT_FALSE(s.contains(p.x, p.y)) << row.keys << " " << p.x << "," << p.y;
        h.undo();
        EXPECT_EQ(h.artwork().selection->bounds, (Rect {{2, 2}, {4, 4}}));
    }
}

// ---- Magic wand ----

struct WandFixture {
    ToolHarness h {Artwork::make(6, 4)};
    MagicWandTool tool;

    WandFixture()
    {
        tool.tolerance = 0;
        tool.contiguous = true;
    }
    void paint(int x, int y, PixelColor c) { h.artwork().setPixel(0, x, y, c); }
    void click(PixelPoint p, std::uint64_t keys = 0)
    {
        h.defaults().modifierFlags = {keys};
        h.stroke(tool, {p});
        h.defaults().modifierFlags = {};
    }
};

TEST(MagicWandTool, ColourDistanceTable)
{
    struct Row {
        std::uint32_t c, t;
        int tolerance;
        bool match;
    };
    const Row rows[] = {
        {0x00FFFFFF, 0x00000000, 0, true}, // both transparent
        {0x00FFFFFF, 0x00000000, -1, false},
        {0xFF000000, 0x00000000, 254, false}, // one transparent
        {0xFF000000, 0x00000000, 255, true},
        {0xFF0000FF, 0xFF0000FF, 0, true},
        {0xFE0000FF, 0xFF0000FF, 0, false}, // alpha counts like a colour
        {0xFF0000FF, 0xFF0003FE, 3, true}, // sqrt(10) truncates to 3
        {0xFF0000FF, 0xFF0003FE, 2, false},
        {0x01000000, 0xFFFFFFFF, 508, false}, // the widest pair: sqrt(259591) truncates to 509
        {0x01000000, 0xFFFFFFFF, 509, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MagicWandTool::colorsMatch(r.c, r.t, r.tolerance), r.match) << std::hex << r.c << " " << r.t;
}

TEST(MagicWandTool, ContiguousRegionsDoNotJoinAtCorners)
{
    WandFixture f;
    const PixelColor red {255, 0, 0, 255};
    f.paint(0, 0, red);
    f.paint(1, 0, red);
    f.paint(2, 1, red); // touches (1, 0) only at a corner
    f.click({0, 0});
    const Selection& s = *f.h.artwork().selection;
    EXPECT_EQ(s.type, SelectionType::magicWand);
    EXPECT_EQ(s.bounds, (Rect {{0, 0}, {2, 1}}));
    EXPECT_FALSE(s.alphaMap);
    EXPECT_EQ(stepNames(f.h), std::vector<std::string> {"Magic Wand"});

    // Global mode takes every match.
    f.tool.contiguous = false;
    f.click({0, 0});
    EXPECT_EQ(f.h.artwork().selection->bounds, (Rect {{0, 0}, {3, 2}}));
    EXPECT_TRUE(f.h.artwork().selection->contains(2, 1));
    EXPECT_FALSE(f.h.artwork().selection->contains(0, 1));
}

TEST(MagicWandTool, OutsideTheCanvasAndCombining)
{
    WandFixture f;
    f.paint(0, 0, {255, 0, 0, 255});
    f.click({10, 10}); // contiguous: nothing, no step
    EXPECT_FALSE(f.h.artwork().selection);
    EXPECT_TRUE(stepNames(f.h).empty());
    // Global: the transparent target takes every transparent pixel.
    f.tool.contiguous = false;
    f.click({10, 10});
    EXPECT_EQ(f.h.artwork().selection->pixelCount(), 6 * 4 - 1);

    // Option on a selection the region covers leaves none; undo brings it back.
    f.tool.contiguous = true;
    f.h.artwork().selection = rect(0, 0, 1, 1);
    f.click({0, 0}, option);
    EXPECT_FALSE(f.h.artwork().selection);
    f.h.undo();
    EXPECT_EQ(f.h.artwork().selection->bounds, (Rect {{0, 0}, {1, 1}}));
    // Without a selection the keys are ignored: the region replaces.
    f.h.artwork().selection.reset();
    f.click({0, 0}, option);
    EXPECT_EQ(f.h.artwork().selection->bounds, (Rect {{0, 0}, {1, 1}}));
    // Inverse: the canvas minus the region.
    f.h.defaults().inverseSelection = true;
    f.click({0, 0});
    EXPECT_FALSE(f.h.artwork().selection->contains(0, 0));
    EXPECT_TRUE(f.h.artwork().selection->contains(5, 3));
}

TEST(MagicWandTool, ReadsTheCelThroughItsPosition)
{
    WandFixture f;
    Artwork& art = f.h.artwork();
    art.setPixel(0, 0, 0, {0, 0, 255, 255});
    Trace cel = art.activeCel(art.layers[0].id);
    cel.position = {3, 2};
    art.setActiveCel(cel, art.layers[0].id);
    f.click({3, 2}); // canvas (3, 2) is cel pixel (0, 0)
    EXPECT_EQ(f.h.artwork().selection->bounds, (Rect {{3, 2}, {1, 1}}));
}

TEST(MagicWandTool, TilemapCellsMatchWholeTilesWhateverTheirFlips)
{
    Artwork art = Artwork::make(16, 8);
    art.addTilemapLayer(std::nullopt, 4, 4, std::nullopt);
    const int layer = int(art.layers.size()) - 1;
    Trace cel = art.activeCel(art.layers[std::size_t(layer)].id);
    // 4 x 2 cells: tile 5 at (0, 0), (1, 0) flipped, (3, 1); tile 2 elsewhere.
    cel.tilemapGrid = std::vector<std::uint32_t> {5, 5u | (1u << 29), 2, 2, 2, 2, 2, 5};
    cel.tilemapGridWidth = 4;
    cel.tilemapGridHeight = 2;
    art.setActiveCel(cel, art.layers[std::size_t(layer)].id);
    ToolHarness h(art);
    h.defaults().activeLayerIndex = layer;
    MagicWandTool tool;
    tool.contiguous = true;
    h.stroke(tool, {{1, 1}});
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{0, 0}, {8, 4}}));
    tool.contiguous = false;
    h.stroke(tool, {{1, 1}});
    EXPECT_EQ(h.artwork().selection->bounds, (Rect {{0, 0}, {16, 8}}));
    EXPECT_FALSE(h.artwork().selection->contains(9, 1));
    EXPECT_TRUE(h.artwork().selection->contains(13, 5));
}

// ---- Slice tool ----

TEST(SliceTool, HitSizeFollowsTheZoom)
{
    struct Row {
        double zoom, size;
    };
    for (const Row row : {Row {1, 6}, Row {4, 3}, Row {0.25, 12}, Row {0.5, 12}, Row {2, 3}})
        EXPECT_DOUBLE_EQ(SliceTool::handleHitSize(row.zoom), row.size) << row.zoom;
}

TEST(SliceTool, DrawingKeepsThePreviewOutOfTheArtwork)
{
    ToolHarness h(Artwork::make(32, 32));
    for (int i = 0; i < 3; ++i)
        h.artwork().slices.mutableItems().push_back(Slice {Uuid::random(), "s", {}, Rect {{30, 30}, {1, 1}}});
    SliceTool tool;
    tool.pointerDown(h.context(), 9.5, 7.5);
    tool.pointerDragged(h.context(), 2.2, 3.6); // up and to the left
    EXPECT_EQ(tool.previewBounds, (Rect {{2, 3}, {8, 5}}));
    EXPECT_EQ(h.artwork().slices.size(), 3u);
    tool.pointerUp(h.context(), 2.2, 3.6);
    ASSERT_EQ(h.artwork().slices.size(), 4u);
    const Slice& made = h.artwork().slices.back();
    EXPECT_EQ(made.name, "Slice 4");
    EXPECT_EQ(made.color, SliceTool::sliceColors[3]);
    EXPECT_EQ(made.bounds, (Rect {{2, 3}, {8, 5}}));
    EXPECT_EQ(tool.selectedSliceID, made.id);
    EXPECT_FALSE(tool.previewBounds);
    ASSERT_EQ(h.history().entries().size(), 1u);
    EXPECT_EQ(h.history().entries()[0].actionName, "Add Slice");

    // Undo takes back the slices only: another change made since stays.
    h.artwork().selection = rect(0, 0, 1, 1);
    h.undo();
    EXPECT_EQ(h.artwork().slices.size(), 3u);
    EXPECT_TRUE(h.artwork().selection);

    // Switching tools mid-drag drops the preview.
    tool.pointerDown(h.context(), 1.5, 1.5);
    tool.pointerDragged(h.context(), 4.5, 4.5);
    tool.deactivate(h.context());
    EXPECT_FALSE(tool.previewBounds);
}

TEST(SliceTool, MovesResizesAndDeletes)
{
    ToolHarness h(Artwork::make(20, 20));
    h.defaults().zoomLevel = 4; // handles reach 3 pixels
    h.artwork().slices.mutableItems().push_back(Slice {Uuid::random(), "Slice 1", {}, Rect {{4, 4}, {8, 8}}});
    SliceTool tool;
    // Gestures in canvas points.
    auto gesture = [&](Point from, std::optional<Point> to) {
        tool.pointerDown(h.context(), 4 * from.x, 4 * from.y);
        const Point end = to.value_or(from);
        if (to) tool.pointerDragged(h.context(), 4 * end.x, 4 * end.y);
        tool.pointerUp(h.context(), 4 * end.x, 4 * end.y);
    };
    gesture({6, 6}, Point {6.25, 8});
    EXPECT_EQ(h.artwork().slices[0].bounds, (Rect {{4.25, 6}, {8, 8}})); // not rounded
    EXPECT_EQ(stepNames(h), std::vector<std::string> {"Move Slice"});
    gesture({8.25, 10}, std::nullopt); // a press and release in place records nothing
    EXPECT_EQ(stepNames(h).size(), 1u);

    // Far to the left it stops one canvas width off the canvas.
    gesture({8.25, 10}, Point {-500, 10});
    EXPECT_EQ(h.artwork().slices[0].bounds, (Rect {{-20, 6}, {8, 8}}));
    // The left handle dragged past the right edge turns the slice over.
    gesture({-20, 10}, Point {-8, 10});
    EXPECT_EQ(h.artwork().slices[0].bounds, (Rect {{-12, 6}, {4, 8}}));
    EXPECT_EQ(stepNames(h).back(), "Resize Slice");

    EXPECT_TRUE(tool.handleKeyDown(keyCode::deleteBackward, {}, h.context()));
    EXPECT_TRUE(h.artwork().slices.empty());
    EXPECT_EQ(stepNames(h).back(), "Delete Slice");
    EXPECT_FALSE(tool.handleKeyDown(keyCode::deleteBackward, {}, h.context()));
    EXPECT_TRUE(tool.handleKeyDown(keyCode::escape, {}, h.context()));
}

// ---- Hand and zoom ----

class FakeView final : public ViewNavigation {
public:
    double zoom = 1;
    Size pan {10, -4};
    std::vector<double> levels {0.5, 1, 2, 4};
    std::optional<Point> anchorView, anchorCanvas;
    std::optional<double> animatedTo;
    int viewportChanges = 0;

    double zoomLevel() const override { return zoom; }
    Size panOffset() const override { return pan; }
    void setPanOffset(Size offset) override { pan = offset; }
    void setZoomAnchors(Point view, Point canvas) override
    {
        anchorView = view;
        anchorCanvas = canvas;
    }
    std::vector<double> snapLevels() override { return levels; }
    void animateZoom(double target, double) override { animatedTo = target; }
    void syncDisplayState() override { }
    void viewportChanged() override { ++viewportChanges; }
};

TEST(HandTool, DragPansByThePointersMovement)
{
    ToolHarness h;
    FakeView view;
    HandTool tool;
    tool.viewModel = &view;
    tool.pointerDragged(h.context(), 50, 50); // before a press: nothing
    EXPECT_EQ(view.viewportChanges, 0);
    tool.pointerDown(h.context(), 100, 100);
    tool.pointerDragged(h.context(), 120, 95);
    tool.pointerDragged(h.context(), 130, 90);
    EXPECT_EQ(view.pan, (Size {40, -14}));
    EXPECT_EQ(view.viewportChanges, 2);
    tool.pointerUp(h.context(), 130, 90);
    tool.pointerDragged(h.context(), 200, 200);
    EXPECT_EQ(view.pan, (Size {40, -14}));
}

TEST(ZoomTool, ClicksStepAboutTheViewCentre)
{
    struct Row {
        std::vector<double> levels;
        double zoom;
        std::string mode;
        std::uint64_t keys;
        double expected;
    };
    const std::vector<double> levels {0.5, 1, 2, 4};
    const Row rows[] = {
        {levels, 1, "In", 0, 2},
        {levels, 1, "In", option, 0.5},
        {levels, 1, "Out", 0, 0.5},
        {levels, 1, "Out", option, 2},
        {levels, 1.0005, "In", 0, 2},
        {levels, 1.0005, "Out", 0, 0.5},
        {levels, 4, "In", 0, 4},
        {levels, 0.5, "Out", 0, 0.5},
        {{}, 1, "In", 0, 128},
        {{}, 1, "Out", 0, 0.1},
    };
    for (const Row& row : rows) {
        ToolHarness h;
        FakeView view;
        view.levels = row.levels;
        view.zoom = row.zoom;
        ZoomTool tool;
        tool.viewModel = &view;
        tool.mode = row.mode;
        h.defaults().modifierFlags = {row.keys};
        tool.pointerDown(h.context(), 3, 400); // the point does not matter
        EXPECT_EQ(view.animatedTo, row.expected) << row.zoom << " " << row.mode;
        // The canvas point under the view centre stays there.
        EXPECT_EQ(view.anchorView, (Point {0, 0}));
        EXPECT_EQ(view.anchorCanvas, (Point {-10 / row.zoom, 4 / row.zoom}));
    }
}

} // namespace
} // namespace ferno::testing
