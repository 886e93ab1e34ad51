#pragma once

// The brush outline: under the pointer, the exact footprint the current
// pixel tool would paint, erase or sample, as view-space geometry that the
// canvas strokes two-tone. From 16 pixels up the pencil, brush and eraser
// show one vector shape; below that (and for custom tips) the footprint is
// traced along the pixel edges that face outside it.

#include "base/Geometry.h"
#include "canvas/overlays/OverlayGeometry.h"
#include "model/BrushShape.h"
#include "tools/BrushTip.h"
#include "tools/StrokeGeometry.h"

#include <vector>

namespace ferno {

enum class OutlineToolKind { none, pencil, brush, eraser, swatch, magicWand, fill };

// What the outline needs of the current tool.
struct OutlineTool {
    OutlineToolKind kind = OutlineToolKind::none;
    int size = 1; // pencil, brush and eraser
    BrushShape shape = BrushShape::circle; // pencil and brush
    TipOffsets stampPixels; // brush and eraser: the stamp around the pointer pixel
    int sampleSize = 1; // swatch
};

// What the outline needs of the canvas.
struct OutlineView {
    Point pointer; // view points
    Rect canvasRect; // the artwork's rectangle in view points
    double zoom = 1;
    bool snapToGrid = false; // else centred on the pointer, not the pixel
    bool optionHeld = false; // hides the outline of the pencil, brush and eraser
    bool editingEffectOnCanvas = false; // a gradient or light effect's handles are shown
};

struct BrushOutline {
    enum class Shape { none, rectangle, ellipse, diamond, pixelEdges };
    enum class Fill { none, eraser, pick };

    Shape shape = Shape::none;
    Rect box; // the vector shapes' box
    std::vector<LineSegment> edges; // pixelEdges
    std::vector<Rect> cells; // pixelEdges with a fill: every footprint pixel
    Fill fill = Fill::none;
    Point offset; // translation of everything above (sub-pixel placement)

    bool isEmpty() const { return shape == Shape::none; }
};

// The canvas pixel under a view point (floor, so just left of the canvas is -1).
IntPoint canvasPixelAt(Point view, const Rect& canvasRect, double zoom);

// The outline edges of a pixel set: one segment per member edge without a
// neighbour in the set. origin is the view point of canvas pixel (0, 0),
// cell the zoom.
std::vector<LineSegment> pixelEdgeTrace(const PixelPointSet& pixels, Point origin, double cell);

// The pencil's footprint around (0, 0) for the outline: the tip it stamps
// (a custom pencil shows as a square of its size); empty below size 1.
TipOffsets pencilOutlinePixels(BrushShape shape, int size);

BrushOutline brushOutline(const OutlineTool& tool, const OutlineView& view);

} // namespace ferno
