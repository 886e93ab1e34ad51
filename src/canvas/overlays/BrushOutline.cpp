/*
 * Turns tool settings and the pointer into outline geometry in view points. brushOutline finds the
 * pixel under the pointer, then either sets one vector box or hands pixel offsets to traceAround,
 * which stores the edges and, for tools with a fill, the cells. Box, edges and cells are built on
 * the whole pixel; the sub-pixel part goes into offset alone, so they have to be drawn moved by
 * it.
 */
#include "canvas/overlays/BrushOutline.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr int vectorOutlineSize = 16;

// Centres the box on the middle of pixel p, for even sizes too: size 16 at zoom 2 over pixel 10
// starts 2 * (10.5 - 8) = 5 points from the canvas edge and is 32 points wide.
Rect vectorBox(IntPoint p, int s, const OutlineView& v)
{
    const double half = double(s) / 2;
    const double z = v.zoom;
    return {{v.canvasRect.minX() + z * (p.x + 0.5 - half), v.canvasRect.minY() + z * (p.y + 0.5 - half)},
        {z * s, z * s}};
}

BrushOutline::Shape vectorShape(BrushShape shape)
{
    switch (shape) {
    case BrushShape::square:
        return BrushOutline::Shape::rectangle;
    case BrushShape::diamond:
        return BrushOutline::Shape::diamond;
    // brushOutline sends custom tips to traceAround, so of these two only the circle gets here.
    case BrushShape::circle:
    case BrushShape::custom:
        break;
    }
    return BrushOutline::Shape::ellipse;
}

void traceAround(BrushOutline& out, const TipOffsets& offsets, IntPoint p, const OutlineView& v, bool withCells)
{
    PixelPointSet set;
    // Summed in 64 bits, since p can be as far out as 1e9 and an offset on top must not overflow
    // int.
    for (const IntPoint& o : offsets) set.insert({std::int64_t(p.x) + o.x, std::int64_t(p.y) + o.y});
    // An empty footprint leaves the shape at none, which brushOutline checks at its end.
    if (set.empty()) return;
    const Point origin {v.canvasRect.minX(), v.canvasRect.minY()};
    out.shape = BrushOutline::Shape::pixelEdges;
    out.edges = pixelEdgeTrace(set, origin, v.zoom);
    if (withCells)
        for (const PixelPoint& q : set)
            out.cells.push_back({{origin.x + v.zoom * double(q.x), origin.y + v.zoom * double(q.y)}, {v.zoom, v.zoom}});
}

} // namespace

IntPoint canvasPixelAt(Point view, const Rect& canvasRect, double zoom)
{
    // A zoom that is zero, negative or NaN counts as 1, so the division stays defined.
    const double z = zoom > 0 ? zoom : 1;
    auto cell = [z](double d) {
        const double f = std::floor(d / z);
        // Clamped before the cast, because converting a double beyond the range of int is
        // undefined.
        return int(std::clamp(f, -1e9, 1e9));
    };
    return {cell(view.x - canvasRect.minX()), cell(view.y - canvasRect.minY())};
}

std::vector<LineSegment> pixelEdgeTrace(const PixelPointSet& pixels, Point origin, double z)
{
    std::vector<LineSegment> out;
    for (const PixelPoint& p : pixels) {
        const double x = origin.x + z * double(p.x), y = origin.y + z * double(p.y);
        // A side shared by two members is emitted by neither: pixels (0, 0) and (1, 0) give six
        // segments, not eight. Segments stay one pixel long and are not joined.
        if (!pixels.contains({p.x, p.y - 1})) out.push_back({{x, y}, {x + z, y}});
        if (!pixels.contains({p.x, p.y + 1})) out.push_back({{x, y + z}, {x + z, y + z}});
        if (!pixels.contains({p.x - 1, p.y})) out.push_back({{x, y}, {x, y + z}});
        if (!pixels.contains({p.x + 1, p.y})) out.push_back({{x + z, y}, {x + z, y + z}});
    }
    return out;
}

TipOffsets pencilOutlinePixels(BrushShape shape, int size)
{
    if (size < 1) return {};
    // The pencil's own tip, so the outline covers exactly what it paints.
    return shapeTipOffsets(shape, size);
}

BrushOutline brushOutline(const OutlineTool& tool, const OutlineView& v)
{
    BrushOutline out;
    // The negated test also stops a NaN zoom; past this line the zoom can be divided by.
    if (tool.kind == OutlineToolKind::none || v.editingEffectOnCanvas || !(v.zoom > 0)) return out;
    const bool hidesWithOption = tool.kind == OutlineToolKind::pencil || tool.kind == OutlineToolKind::brush
        || tool.kind == OutlineToolKind::eraser;
    if (hidesWithOption && v.optionHeld) return out;

    const IntPoint p = canvasPixelAt(v.pointer, v.canvasRect, v.zoom);
    if (!v.snapToGrid) {
        const double z = v.zoom;
        // The pointer's distance from the middle of its pixel. At zoom 10 a pointer 37 points from
        // the canvas edge is over pixel 3 and gives 10 * (3.7 - 3 - 0.5) = 2.
        out.offset = {z * ((v.pointer.x - v.canvasRect.minX()) / z - p.x - 0.5),
            z * ((v.pointer.y - v.canvasRect.minY()) / z - p.y - 0.5)};
    }

    switch (tool.kind) {
    case OutlineToolKind::brush:
        if (tool.size >= vectorOutlineSize && tool.shape != BrushShape::custom) {
            out.shape = vectorShape(tool.shape);
            out.box = vectorBox(p, tool.size, v);
        } else {
            traceAround(out, tool.stampPixels, p, v, false);
        }
        break;
    case OutlineToolKind::eraser:
        out.fill = BrushOutline::Fill::eraser;
        // The eraser does not look at tool.shape: from the threshold up it is an ellipse, and this
        // form carries no cells.
        if (tool.size >= vectorOutlineSize) {
            out.shape = BrushOutline::Shape::ellipse;
            out.box = vectorBox(p, tool.size, v);
        } else {
            traceAround(out, tool.stampPixels, p, v, true);
        }
        break;
    case OutlineToolKind::pencil:
        if (tool.size >= vectorOutlineSize && tool.shape != BrushShape::custom) {
            out.shape = vectorShape(tool.shape);
            out.box = vectorBox(p, tool.size, v);
        } else {
            traceAround(out, pencilOutlinePixels(tool.shape, tool.size), p, v, false);
        }
        break;
    case OutlineToolKind::swatch: {
        // A sample size below 1 becomes a single pixel, and the upper bound limits the number of
        // offsets built below.
        const int n = std::clamp(tool.sampleSize, 1, 1024);
        TipOffsets square;
        // An even size puts its extra pixel to the left and above: n = 3 runs from -1 to 1, n = 4
        // from -2 to 1.
        for (int j = -(n / 2); j <= n - 1 - n / 2; ++j)
            for (int i = -(n / 2); i <= n - 1 - n / 2; ++i) square.push_back({i, j});
        traceAround(out, square, p, v, false);
        break;
    }
    case OutlineToolKind::magicWand:
    case OutlineToolKind::fill:
        out.fill = BrushOutline::Fill::pick;
        traceAround(out, {{0, 0}}, p, v, true);
        break;
    case OutlineToolKind::none:
        break;
    }
    // The eraser sets its fill before its stamp is traced; when an empty stamp yields no shape,
    // the fill is taken back here.
    if (out.isEmpty()) out.fill = BrushOutline::Fill::none;
    return out;
}

} // namespace ferno
