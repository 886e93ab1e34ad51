// The view-space geometry of the brush outline, symmetry axes, grids,
// guides and measurement labels.

#include "canvas/overlays/BrushOutline.h"
#include "canvas/overlays/GridOverlay.h"
#include "canvas/overlays/MeasurementLabels.h"
#include "canvas/overlays/SymmetryAxes.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ferno {
namespace {

// ---- Brush outline -------------------------------------------------------------

// A 32 x 32 canvas at zoom 8 whose rectangle starts at (100, 50).
OutlineView viewAt(Point pointer, bool snap = true)
{
    // Canvas pixel (x, y) starts at (100 + 8x, 50 + 8y) in the view, so pixel (5, 6) starts at
    // (140, 98).
    OutlineView v;
    v.pointer = pointer;
    v.canvasRect = {{100, 50}, {256, 256}};
    v.zoom = 8;
    v.snapToGrid = snap;
    return v;
}
// The centre of canvas pixel (5, 6).
constexpr Point pixel56 {144, 102};

Rect boundsOf(const std::vector<LineSegment>& edges)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const LineSegment& e : edges)
        for (Point p : {e.from, e.to}) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Offsets of an n x n block round (0, 0), row by row. Odd sizes are symmetric, 3 giving -1...1;
// even sizes reach one further to the negative side, 4 giving -2...1.
TipOffsets square(int n)
{
    TipOffsets out;
    for (int y = -(n / 2); y < n - n / 2; ++y)
        for (int x = -(n / 2); x < n - n / 2; ++x) out.push_back({x, y});
    return out;
}

// From size 16 circle, square and diamond tips come back as a shape with a box; smaller ones, and
// the custom tips of size 40, come back as traced pixel sides.
TEST(BrushOutline, VectorFormFromSixteenPixelsTracedEdgesBelowPerToolFootprint)
{
    using S = BrushOutline::Shape;
    using F = BrushOutline::Fill;
    using K = OutlineToolKind;
    struct Case {
        const char* what;
        OutlineTool tool;
        S shape;
        F fill;
        // One segment for each exposed pixel side, straight runs not joined: the L has 12 sides
        // less 2 shared pairs, 12 - 4 = 8, and the 40 square has 4 x 40 = 160.
        std::size_t edges; // pixel traces: outer edge count
        std::size_t cells; // filled pixels
        // Vector boxes are centred on the pointer: size 16 is 128 points wide, from 144 - 64 = 80.
        // Traced boxes start on a pixel border: size 5 begins two pixels left of column 5, at 100
        // + 3 x 8 = 124.
        Rect bounds; // box of the vector form, or of the traced edges
    };
    // A brush tip of three pixels in an L.
    const TipOffsets ell {{0, 0}, {0, 1}, {1, 1}};
    const std::vector<Case> cases {
        {"pencil 16 circle", {K::pencil, 16, BrushShape::circle, {}, 1}, S::ellipse, F::none, 0, 0,
            {{80, 38}, {128, 128}}},
        {"pencil 16 square", {K::pencil, 16, BrushShape::square, {}, 1}, S::rectangle, F::none, 0, 0,
            {{80, 38}, {128, 128}}},
        {"pencil 17 diamond", {K::pencil, 17, BrushShape::diamond, {}, 1}, S::diamond, F::none, 0, 0,
            {{76, 34}, {136, 136}}},
        // 5 x 5 less the corners: 21 pixels, 20 outer edges, pixels -2...2 around (5, 6).
        {"pencil 5 circle", {K::pencil, 5, BrushShape::circle, {}, 1}, S::pixelEdges, F::none, 20, 0,
            {{124, 82}, {40, 40}}},
        {"pencil 5 diamond", {K::pencil, 5, BrushShape::diamond, {}, 1}, S::pixelEdges, F::none, 20, 0,
            {{124, 82}, {40, 40}}},
        {"pencil 1", {K::pencil, 1, BrushShape::circle, {}, 1}, S::pixelEdges, F::none, 4, 0, {{140, 98}, {8, 8}}},
        {"pencil 40 custom shows its square", {K::pencil, 40, BrushShape::custom, {}, 1}, S::pixelEdges, F::none,
            160, 0, {{-20, -62}, {320, 320}}},
        {"pencil 0 shows nothing", {K::pencil, 0, BrushShape::square, {}, 1}, S::none, F::none, 0, 0, {}},
        {"brush 16 circle", {K::brush, 16, BrushShape::circle, {}, 1}, S::ellipse, F::none, 0, 0,
            {{80, 38}, {128, 128}}},
        {"brush 40 custom traces its tip", {K::brush, 40, BrushShape::custom, ell, 1}, S::pixelEdges, F::none, 8, 0,
            {{140, 98}, {16, 16}}},
        {"brush 5 traces its stamp", {K::brush, 5, BrushShape::circle, square(3), 1}, S::pixelEdges, F::none, 12, 0,
            {{132, 90}, {24, 24}}},
        {"eraser 20 is a filled circle", {K::eraser, 20, BrushShape::square, {}, 1}, S::ellipse, F::eraser, 0, 0,
            {{64, 22}, {160, 160}}},
        {"eraser 3 fills its stamp", {K::eraser, 3, BrushShape::square, square(3), 1}, S::pixelEdges, F::eraser, 12,
            9, {{132, 90}, {24, 24}}},
        {"swatch 1", {K::swatch, 1, BrushShape::square, {}, 1}, S::pixelEdges, F::none, 4, 0, {{140, 98}, {8, 8}}},
        {"swatch 4 spans -2...1", {K::swatch, 1, BrushShape::square, {}, 4}, S::pixelEdges, F::none, 16, 0,
            {{124, 82}, {32, 32}}},
        {"magic wand", {K::magicWand, 1, BrushShape::square, {}, 1}, S::pixelEdges, F::pick, 4, 1,
            {{140, 98}, {8, 8}}},
        {"fill", {K::fill, 1, BrushShape::square, {}, 1}, S::pixelEdges, F::pick, 4, 1, {{140, 98}, {8, 8}}},
        {"other tools", {K::none, 16, BrushShape::circle, {}, 1}, S::none, F::none, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const BrushOutline o = brushOutline(c.tool, viewAt(pixel56));
        EXPECT_EQ(o.shape, c.shape) << c.what;
        EXPECT_EQ(o.fill, c.fill) << c.what;
        EXPECT_EQ(o.edges.size(), c.edges) << c.what;
        EXPECT_EQ(o.cells.size(), c.cells) << c.what;
        EXPECT_EQ(o.offset, (Point {0, 0})) << c.what;
        if (c.shape == S::pixelEdges) {
            EXPECT_EQ(boundsOf(o.edges), c.bounds) << c.what;
        } else if (c.shape != S::none) {
            EXPECT_EQ(o.box, c.bounds) << c.what;
        }
    }
}

TEST(BrushOutline, TracesTheSameDiscThePencilPaints)
{
    // Size 15: still traced; its pixel set is the pencil's own tip, so every
    // edge lies between a tip pixel and a non-tip pixel.
    const OutlineTool pencil {OutlineToolKind::pencil, 15, BrushShape::circle, {}, 1};
    const BrushOutline o = brushOutline(pencil, viewAt(pixel56));
    ASSERT_EQ(o.shape, BrushOutline::Shape::pixelEdges);
    PixelPointSet tip;
    for (IntPoint p : shapeTipOffsets(BrushShape::circle, 15)) tip.insert({p.x + 5, p.y + 6});
    // Undoes viewAt's mapping to find the canvas pixel at a view point. A tip 15 wide round column
    // 5 reaches negative columns, where floor keeps -1 apart from 0 and truncation would merge
    // them.
    auto inTip = [&](double vx, double vy) { return tip.contains({std::int64_t(std::floor((vx - 100) / 8)), std::int64_t(std::floor((vy - 50) / 8))}); };
    for (const LineSegment& e : o.edges) {
        const bool vertical = e.from.x == e.to.x;
        const double mx = (e.from.x + e.to.x) / 2, my = (e.from.y + e.to.y) / 2;
        const bool a = vertical ? inTip(mx - 4, my) : inTip(mx, my - 4);
        const bool b = vertical ? inTip(mx + 4, my) : inTip(mx, my + 4);
        EXPECT_NE(a, b);
    }
}

TEST(BrushOutline, PlacementOptionAndEffectEditing)
{
    const OutlineTool pencil {OutlineToolKind::pencil, 1, BrushShape::circle, {}, 1};
    // Unsnapped, at the pixel's top-left corner: the square is centred on the pointer.
    const BrushOutline corner = brushOutline(pencil, viewAt({140, 98}, false));
    // The edges stay on the pixel grid and the offset is kept apart from them: the square's centre
    // (144, 102) moved by (-4, -4) lands on the pointer at (140, 98).
    EXPECT_EQ(corner.offset, (Point {-4, -4}));
    EXPECT_EQ(boundsOf(corner.edges), (Rect {{140, 98}, {8, 8}}));

    OutlineView option = viewAt(pixel56);
    // Option hides the outlines of pencil and eraser but not of the swatch.
    option.optionHeld = true;
    EXPECT_TRUE(brushOutline(pencil, option).isEmpty());
    EXPECT_TRUE(brushOutline({OutlineToolKind::eraser, 3, BrushShape::square, square(3), 1}, option).isEmpty());
    EXPECT_FALSE(brushOutline({OutlineToolKind::swatch, 1, BrushShape::square, {}, 2}, option).isEmpty());

    OutlineView effect = viewAt(pixel56);
    effect.editingEffectOnCanvas = true;
    EXPECT_TRUE(brushOutline({OutlineToolKind::magicWand, 1, BrushShape::square, {}, 1}, effect).isEmpty());

    // Less than a pixel left of the canvas is column -1 (floor, not truncation).
    EXPECT_EQ(canvasPixelAt({99.5, 60}, {{100, 50}, {256, 256}}, 8), (IntPoint {-1, 1}));
}

// ---- Symmetry axes -------------------------------------------------------------------

TEST(SymmetryAxes, AxesThroughTheAxisPointAndTheHandleBesideTheCanvas)
{
    // The default axis of 16 pixels lies at 7.5, hence 10 + 7.5 x 8 = 70 across and 20 + 60 = 80
    // down. Diagonals run 128 points either way from there, past the canvas: 70 - 128 = -58.
    const Rect r {{10, 20}, {128, 128}}; // 16 x 16 at zoom 8
    struct Case {
        // Bits that combine: 1 is the vertical axis, 2 the horizontal, 4 and 8 the diagonals. With
        // 4 and 8 both set one diagonal is still returned, here the falling one as diagonalFlipped
        // is false.
        std::uint8_t mode;
        bool flipped;
        std::vector<LineSegment> axes;
        // The handle sits 14 points outside the canvas: above the top edge, 20 - 14 = 6, or, when
        // the horizontal axis is the only one, to the left at 10 - 14 = -4.
        Point handle;
    };
    const std::vector<Case> cases {
        {1, false, {{{70, 20}, {70, 148}}}, {70, 6}},
        {2, false, {{{10, 80}, {138, 80}}}, {-4, 80}},
        {3, false, {{{70, 20}, {70, 148}}, {{10, 80}, {138, 80}}}, {70, 6}},
        {4, false, {{{-58, -48}, {198, 208}}}, {70, 6}},
        {8, true, {{{-58, 208}, {198, -48}}}, {70, 6}},
        {12, false, {{{-58, -48}, {198, 208}}}, {70, 6}},
    };
    for (const Case& c : cases) {
        SymmetryState s;
        s.enabled = true;
        s.mode.rawValue = c.mode;
        s.diagonalFlipped = c.flipped;
        const SymmetryAxesGeometry g = symmetryAxesGeometry(s, 16, 16, r, 8);
        EXPECT_EQ(g.axisPoint, (Point {70, 80})) << int(c.mode); // canvas position 7.5
        EXPECT_EQ(g.axes, c.axes) << int(c.mode);
        EXPECT_EQ(g.handleCentre, c.handle) << int(c.mode);
    }
    SymmetryState placed;
    placed.enabled = true;
    placed.mode.rawValue = 1;
    // An explicit position takes the place of the centre: 10 + 3 x 8 = 34, with no half pixel
    // added.
    placed.axisX = 3;
    EXPECT_EQ(symmetryAxesGeometry(placed, 16, 16, r, 8).axes[0].from.x, 34);
    placed.mode.rawValue = 0;
    EXPECT_TRUE(symmetryAxesGeometry(placed, 16, 16, r, 8).axes.empty());
    // The mode is put back so that only the cleared enabled flag can empty the axes.
    placed.mode.rawValue = 1;
    placed.enabled = false;
    EXPECT_TRUE(symmetryAxesGeometry(placed, 16, 16, r, 8).axes.empty());

    for (auto [zoom, radius] : {std::pair {1.0, 5.0}, {4.0, 5.0}, {8.0, 5.0}, {10.0, 4.0}, {16.0, 3.0}, {64.0, 3.0}})
        EXPECT_EQ(symmetryHandleRadius(zoom), radius) << zoom;
}

// ---- Grid, tile grid, guides ------------------------------------------------------------

TEST(GridOverlay, ShownFromTheThresholdZoomOfItsStep)
{
    // The rows fit a threshold of 4 / size, never below 1: size 3 needs 4/3, while size 16 at 0.9
    // stays hidden though 4/16 is only 0.25. Sizes 0 and -3 count as 1.
    struct Case {
        bool show;
        int size;
        double zoom;
        bool shown;
    };
    for (const Case& c : std::vector<Case> {{true, 1, 4, true}, {true, 1, 3.9, false}, {true, 0, 4, true},
             {true, -3, 3.9, false}, {true, 2, 2, true}, {true, 2, 1.9, false}, {true, 3, 4.0 / 3.0, true},
             {true, 4, 1, true}, {true, 16, 0.9, false}, {false, 4, 32, false}})
        EXPECT_EQ(isGridShown(c.show, c.size, c.zoom), c.shown) << c.size << " at " << c.zoom;
    EXPECT_TRUE(isTileGridShown(true, 2));
    EXPECT_FALSE(isTileGridShown(true, 1.9));
}

TEST(GridOverlay, LinesOnlyAcrossTheVisiblePart)
{
    struct Case {
        const char* what;
        Rect canvas;
        Rect view;
        int w, h, step;
        // Lines fall on each step, plus one at the far edge: 10 columns with step 4 give 0, 4, 8
        // and 10, and 6 rows give 0, 4 and 6.
        std::size_t vertical, horizontal;
        LineSegment firstVertical, lastHorizontal;
    };
    // In the huge canvas columns 500 to 525 span x = 0 to 200, so 26 verticals. Rows run from 500
    // to 513, at y = 104: the range is rounded outwards to a whole line, past the view's 100.
    const std::vector<Case> cases {
        {"every pixel, whole canvas in view", {{0, 0}, {40, 24}}, {{0, 0}, {100, 100}}, 10, 6, 1, 11, 7,
            {{0, 0}, {0, 24}}, {{0, 24}, {40, 24}}},
        {"a step that does not divide still ends at the edge", {{0, 0}, {40, 24}}, {{0, 0}, {100, 100}}, 10, 6, 4, 4,
            3, {{0, 0}, {0, 24}}, {{0, 24}, {40, 24}}},
        {"panned half out of the view", {{-20, 0}, {40, 24}}, {{0, 0}, {30, 30}}, 10, 6, 1, 6, 7, {{0, 0}, {0, 24}},
            {{0, 24}, {20, 24}}},
        {"a huge canvas at zoom 8 costs only the view", {{-4000, -4000}, {8000, 8000}}, {{0, 0}, {200, 100}}, 1000,
            1000, 1, 26, 14, {{0, 0}, {0, 100}}, {{0, 104}, {200, 104}}},
        {"canvas out of view", {{300, 0}, {40, 24}}, {{0, 0}, {100, 100}}, 10, 6, 1, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const auto lines = visibleGridLines(c.canvas, c.view, c.w, c.h, c.step, c.step);
        const auto vertical = std::size_t(std::count_if(lines.begin(), lines.end(), [](const LineSegment& l) { return l.from.x == l.to.x; }));
        EXPECT_EQ(vertical, c.vertical) << c.what;
        EXPECT_EQ(lines.size() - vertical, c.horizontal) << c.what;
        // Front and back need at least one line. Verticals come first in the list, so the two
        // checks look at different directions.
        if (lines.empty()) continue;
        EXPECT_EQ(lines.front(), c.firstVertical) << c.what;
        EXPECT_EQ(lines.back(), c.lastHorizontal) << c.what;
    }
}

TEST(GridOverlay, DefaultColourAdaptsToTheCheckerboardAndAlphaGrowsWithZoom)
{
    // Mid grey acts as the default colour, swapped for black or white by the mean brightness of
    // the two checks: 0.9 and 0.7 average 0.8 and give black, 0.3 and 0.2 average 0.25 and give
    // white.
    const DisplayColor grey = DisplayColor::white(0.5);
    struct Case {
        const char* what;
        DisplayColor grid, light, dark;
        // The opacity replaces the grid colour's own alpha, 0.2 becoming 0.4 in the chosen
        // colour's row. Zoom adds to it: nothing at 4, 0.15 at 14, 0.3 at 48, and the sum stops at
        // 1.
        double opacity, zoom;
        DisplayColor expected;
    };
    const std::vector<Case> cases {
        {"light checks give black", grey, DisplayColor::white(0.9), DisplayColor::white(0.7), 0.5, 4,
            DisplayColor::white(0, 0.5)},
        {"dark checks give white", grey, DisplayColor::white(0.3), DisplayColor::white(0.2), 0.5, 4,
            DisplayColor::white(1, 0.5)},
        {"a mean of exactly 0.5 is dark", grey, {0.6, 0.1, 0.1, 1}, DisplayColor::white(0.4), 0.5, 4,
            DisplayColor::white(1, 0.5)},
        {"a chosen colour keeps its colour", {1, 0, 0, 0.2}, DisplayColor::white(0.3), DisplayColor::white(0.2),
            0.4, 2, {1, 0, 0, 0.4}},
        {"half the boost at zoom 14", grey, DisplayColor::white(0.9), DisplayColor::white(0.7), 0.4, 14,
            DisplayColor::white(0, 0.55)},
        {"full boost from zoom 24", grey, DisplayColor::white(0.9), DisplayColor::white(0.7), 0.4, 48,
            DisplayColor::white(0, 0.7)},
        {"never above 1", grey, DisplayColor::white(0.9), DisplayColor::white(0.7), 0.9, 30,
            DisplayColor::white(0, 1)},
    };
    for (const Case& c : cases) {
        const DisplayColor got = gridLineColor(c.grid, c.opacity, c.zoom, c.light, c.dark);
        EXPECT_EQ((std::array {got.red, got.green, got.blue}), (std::array {c.expected.red, c.expected.green, c.expected.blue}))
            << c.what;
        EXPECT_NEAR(got.alpha, c.expected.alpha, 1e-12) << c.what;
    }
}

TEST(GridOverlay, TileGridNeedsATilemapWithTileSizesAndGuidesSpanTheCanvas)
{
    Artwork art = Artwork::make(16, 16);
    EXPECT_FALSE(activeTileGridSteps(art));
    // Conditions are met one at a time: the tilemap flag without sizes, then a width with zero
    // height, still give nothing.
    art.layers[0].isTilemap = true;
    EXPECT_FALSE(activeTileGridSteps(art));
    art.layers[0].tileWidth = 8;
    art.layers[0].tileHeight = 0;
    EXPECT_FALSE(activeTileGridSteps(art));
    art.layers[0].tileHeight = 4;
    EXPECT_EQ(activeTileGridSteps(art), (IntPoint {8, 4}));
    art.activeLayerIndex = 3;
    EXPECT_FALSE(activeTileGridSteps(art));

    CanvasGuide v, h, beyond;
    v.orientation = GuideOrientation::vertical;
    v.position = 0;
    h.orientation = GuideOrientation::horizontal;
    h.position = 2.5;
    beyond.orientation = GuideOrientation::vertical;
    // Guides are not clipped: at zoom 4 position 100 gives x = 10 + 400 = 410, far past the canvas
    // edge at 74. Fractional positions are kept, 20 + 2.5 x 4 = 30.
    beyond.position = 100;
    const Rect r {{10, 20}, {64, 32}};
    EXPECT_EQ(guideLines({v, h, beyond}, r, 4),
        (std::vector<LineSegment> {{{10, 20}, {10, 52}}, {{10, 30}, {74, 30}}, {{410, 20}, {410, 52}}}));
}

// ---- Measurement labels ----------------------------------------------------------------------

TEST(MeasurementLabels, TextsAndPointerLabelPlacement)
{
    EXPECT_EQ(selectionSizeLabel({{3, 4}, {12.9, 3.2}}), (std::vector<std::string> {"W : 12 px", "H : 3 px"}));
    EXPECT_EQ(moveOffsetLabel(0, -2), (std::vector<std::string> {"\u2194 : +0 px", "\u2195 : -2 px"}));

    const Size view {400, 300};
    // The box is the text width plus 8, placed 12 points right of and below the pointer. Flipped,
    // it ends 6 points before the pointer: 326 + 58 = 384 = 390 - 6.
    EXPECT_EQ(infoLabelBox({10, 10}, 50, 2, view), (Rect {{22, 22}, {58, 33}}));
    // Near the bottom-right corner the label flips above and left of the pointer.
    EXPECT_EQ(infoLabelBox({390, 290}, 50, 2, view), (Rect {{326, 251}, {58, 33}}));
    EXPECT_EQ(infoLabelLineOrigin({{22, 22}, {58, 33}}, 1), (Point {26, 39}));
}

TEST(MeasurementLabels, MoveEdgeDistances)
{
    Artwork art = Artwork::make(20, 10);
    // At (3, 2) a 5 x 4 layer on a 20 x 10 canvas leaves 3 left, 20 - 8 = 12 right, 2 above and 10
    // - 6 = 4 below; the list keeps that order.
    art.layers[0].width = 5;
    art.layers[0].height = 4;
    Trace cel;
    cel.image = PixelBuffer(5, 4);
    cel.position = {3, 2};
    art.frames[0].traces.emplace(art.layers[0].id, cel);
    const Rect r {{0, 0}, {40, 20}};

    auto texts = [&] {
        std::vector<std::string> out;
        for (const EdgeDistance& d : moveEdgeDistances(art, 0, r, 2)) out.push_back(d.text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string> {"3px", "12px", "2px", "4px"}));
    const auto d = moveEdgeDistances(art, 0, r, 2);
    // Lines join canvas edge and layer edge through the layer's middle: y = (2 + 2) x 2 = 8 for
    // the left one, x = (3 + 2.5) x 2 = 11 for the bottom one.
    EXPECT_EQ(d[0].line, (LineSegment {{0, 8}, {6, 8}}));
    EXPECT_EQ(d[3].line, (LineSegment {{11, 12}, {11, 20}}));

    // Flush with the left edge, or partly outside it: no left distance, and the
    // other lines stay on the canvas.
    art.frames[0].traces.begin()->second.position = {0, 2};
    EXPECT_EQ(texts(), (std::vector<std::string> {"15px", "2px", "4px"}));
    art.frames[0].traces.begin()->second.position = {-2, 2};
    const auto outside = moveEdgeDistances(art, 0, r, 2);
    ASSERT_EQ(outside.size(), 3u);
    // With the left distance dropped the list is right, top, bottom. The layer spans -2 to 3
    // across, with its middle at 0.5, which is x = 1 at zoom 2.
    EXPECT_EQ(outside[1].line.from.x, 1); // the top line, at the middle of the layer's visible part

    EXPECT_TRUE(moveEdgeDistances(art, 4, r, 2).empty());
    EXPECT_TRUE(moveEdgeDistances(art, std::nullopt, r, 2).empty());
    art.layers[0].isGroup = true;
    EXPECT_TRUE(moveEdgeDistances(art, 0, r, 2).empty());

    // On a canvas narrower than the label it keeps 2 points from the left edge.
    const Rect narrow {{0, 0}, {10, 40}};
    // Centred on the line the box would start at 5 - 15 = -10; x is raised to 2, and the label
    // then runs past the right edge. y stays centred, 20 - 7 = 13.
    EXPECT_EQ(edgeDistanceLabelBox({{5, 0}, {5, 40}}, {30, 14}, narrow), (Rect {{2, 13}, {30, 14}}));
}

} // namespace
} // namespace ferno
