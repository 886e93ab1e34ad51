/*
 * Builds a selection from clicked vertices and later lets it be dragged. A press first decides
 * between moving a closed selection, continuing the open polygon and starting a new one; then it
 * tries vertices, edges and finally empty space. Vertex changes rasterise the polygon into a copy
 * of the artwork, hand that to the context's callback and record the selection change for undo.
 * `isActive` marks an open polygon and `isFinalized` a closed one, while `previousSelection` holds
 * what cancelling brings back.
 */
#include "tools/PolygonalSelectTool.h"

#include "tools/KeyCode.h"
#include "tools/SelectionGesture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ferno {

namespace {

constexpr const char* addVertexStep = "Add Selection Vertex";
constexpr const char* removeVertexStep = "Remove Selection Vertex";

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Option-click, or a right-click where a desktop takes Alt-drags for itself.
bool alternateClick(const ToolContext& context)
{
    return context.modifierFlags.hasOption() || context.isRightClick;
}

} // namespace

// The radius shrinks as the zoom grows, so the target stays about 8 screen pixels wide between the
// limits: zoom 1 gives 5 (8 capped), zoom 2 gives 4, zoom 8 gives 2 (1 raised). The negated test
// also catches NaN.
double PolygonalSelectTool::vertexRadius(double zoom)
{
    if (!(zoom > 0)) return 5;
    return std::min(std::max(8 / zoom, 2.0), 5.0);
}

// Rounds the angle to a multiple of 45 degrees and the result to whole coordinates, so a snapped
// vertex stays on a pixel corner. From (0, 0), the point (10, 6) lies 11.66 away at 31 degrees; it
// turns to 45 degrees and lands on (8, 8).
Point PolygonalSelectTool::snapTo45Degrees(Point a, Point p)
{
    const double d = distance(a, p);
    // Coincident points have no direction to snap.
    if (!(d > 0)) return p;
    const double step = std::numbers::pi / 4;
    const double theta = std::round(std::atan2(p.y - a.y, p.x - a.x) / step) * step;
    return {std::round(a.x + d * std::cos(theta)), std::round(a.y + d * std::sin(theta))};
}

// Leaves `previousSelection` alone; pointerDown overwrites it when the next polygon starts.
void PolygonalSelectTool::clearPolygon()
{
    vertices.clear();
    selectedVertexIndex.reset();
    draggingVertexIndex.reset();
    isActive = false;
    isFinalized = false;
    isMovingSelection = false;
    moveStartPoint.reset();
    selectionStartBounds.reset();
}

void PolygonalSelectTool::reset()
{
    clearPolygon();
}

void PolygonalSelectTool::previewUpdate(const ToolContext& context)
{
    if (vertices.size() < 2 || !context.updateArtwork) return;
    Artwork copy = context.artwork;
    copy.selection = selectionFromPolygon(vertices, canvasClip(context));
    context.updateArtwork(std::move(copy));
}

// `context.artwork` is the snapshot from before the preview, so the new selection has to be read
// back through getArtwork. The snapshot serves only when that callback is absent.
void PolygonalSelectTool::recordVertexStep(
    const ToolContext& context, const std::string& name, const std::string& icon, std::optional<Selection> old)
{
    std::optional<Selection> now = context.getArtwork ? context.getArtwork().selection : context.artwork.selection;
    recordSelectionStep(context, name, icon, std::move(old), std::move(now));
}

void PolygonalSelectTool::pointerDown(ToolContext context, double x, double y)
{
    const std::optional<Selection>& selection = context.artwork.selection;
    bool continuing = false;
    if (isFinalized) {
        const PixelPoint p = context.pixelPoint(x, y);
        if (selection && selection->contains(p.x, p.y)) {
            isMovingSelection = true;
            moveStartPoint = p;
            // The bounds and position at the press stay fixed during the drag, so each move is
            // computed from the start and rounding cannot add up.
            selectionStartBounds = selection->bounds;
            previousSelection = selection;
            return;
        }
        // A press outside the closed selection ends it and goes on below to place the first vertex
        // of a new polygon.
        clearPolygon();
    } else if (isActive && vertices.size() >= 3 && !selection) {
        // The preview was deselected or undone meanwhile: start afresh.
        clearPolygon();
    } else if (isActive) {
        continuing = true;
    }
    // Taken only at a polygon's first press. Later presses see the polygon's own preview in
    // `selection`, and storing that would make Escape restore the preview.
    if (!continuing) previousSelection = selection;

    // Hits are measured from the exact pointer position, while new vertices go on the pixel
    // corner.
    const Point f = canvasPointOf(context, x, y);
    const Point corner = pixelCornerOf(context, x, y);
    const double radius = vertexRadius(context.zoomLevel);
    // Vertices are tested before edges, because a point near a vertex is also near the edges that
    // meet there. With several in reach the lowest index wins.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (distance(vertices[i], f) < radius) {
            if (alternateClick(context)) {
                removeVertex(int(i), context);
            } else {
                draggingVertexIndex = int(i);
                selectedVertexIndex = int(i);
            }
            return;
        }
    if (vertices.size() >= 2 && alternateClick(context))
        if (const auto edge = nearestEdge(f, radius)) {
            // The new vertex follows the edge's first one. On a triangle's closing edge, index 2,
            // it goes in at 3, the end of the list, which lies between the last vertex and the
            // first.
            insertVertex(*edge + 1, corner, context);
            return;
        }
    // A right-click away from the polygon places nothing.
    if (context.isRightClick) return;
    Point q = corner;
    if (context.modifierFlags.hasShift() && !vertices.empty()) q = snapTo45Degrees(vertices.back(), q);
    const std::optional<Selection> old = selection;
    vertices.push_back(q);
    selectedVertexIndex = int(vertices.size()) - 1;
    isActive = true;
    previewUpdate(context);
    recordVertexStep(context, addVertexStep, "plus.circle", old);
}

void PolygonalSelectTool::pointerDragged(ToolContext context, double x, double y)
{
    if (isMovingSelection && moveStartPoint && selectionStartBounds && context.artwork.selection) {
        const PixelPoint p = context.pixelPoint(x, y);
        // The offset is the whole distance from the press, to be applied to the starting bounds,
        // not the step since the last event.
        moveSelection(context, *selectionStartBounds, p.x - moveStartPoint->x, p.y - moveStartPoint->y);
        return;
    }
    if (!draggingVertexIndex || *draggingVertexIndex < 0 || std::size_t(*draggingVertexIndex) >= vertices.size())
        return;
    const std::size_t i = std::size_t(*draggingVertexIndex);
    Point q = pixelCornerOf(context, x, y);
    // Shift snaps against the preceding vertex; the first one wraps round to the last, its
    // neighbour on the closing edge.
    if (vertices.size() >= 2 && context.modifierFlags.hasShift())
        q = snapTo45Degrees(vertices[i == 0 ? vertices.size() - 1 : i - 1], q);
    vertices[i] = q;
    previewUpdate(context);
}

void PolygonalSelectTool::pointerUp(ToolContext context, double, double)
{
    if (isMovingSelection) {
        // One step covers the whole drag, from the selection saved at the press to the one in
        // place at release.
        recordSelectionStep(context, "Move Selection", iconName(), previousSelection, context.artwork.selection);
        isMovingSelection = false;
        moveStartPoint.reset();
        selectionStartBounds.reset();
    }
    draggingVertexIndex.reset();
}

// Measures the distance to each edge as a segment and keeps the smallest. `bestDistance` starts at
// the radius and the comparison is strict, so an edge exactly at the radius does not count and a
// tie keeps the earlier edge.
std::optional<int> PolygonalSelectTool::nearestEdge(Point p, double radius) const
{
    const std::size_t n = vertices.size();
    if (n < 2) return std::nullopt;
    // Two vertices share a single edge; the closing edge exists only from three on.
    const std::size_t edges = n >= 3 ? n : 1;
    std::optional<int> best;
    double bestDistance = radius;
    for (std::size_t i = 0; i < edges; ++i) {
        const Point a = vertices[i], b = vertices[(i + 1) % n];
        const double lx = b.x - a.x, ly = b.y - a.y;
        const double length2 = lx * lx + ly * ly;
        double d;
        // Two vertices on the same spot give an edge of length zero, which would divide by zero
        // below.
        if (length2 <= 0) {
            d = distance(p, a);
        } else {
            // `t` is the position of the closest point along the edge, clamped to its ends. For an
            // edge from (0, 0) to (10, 0), the point (4, 3) gives t = 0.4 and distance 3, while
            // (13, 4) gives 1.3, clamped to 1, and distance 5.
            const double t = std::clamp(((p.x - a.x) * lx + (p.y - a.y) * ly) / length2, 0.0, 1.0);
            d = distance(p, {a.x + t * lx, a.y + t * ly});
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

void PolygonalSelectTool::insertVertex(int index, Point point, const ToolContext& context)
{
    const std::optional<Selection> old = context.artwork.selection;
    // An index out of range is clamped, so a negative one inserts at the front and a large one
    // appends.
    const std::size_t at = std::min(std::size_t(std::max(index, 0)), vertices.size());
    vertices.insert(vertices.begin() + std::ptrdiff_t(at), point);
    selectedVertexIndex = int(at);
    // Marking the vertex as dragged lets the same press carry on by moving it into place.
    draggingVertexIndex = int(at);
    previewUpdate(context);
    recordVertexStep(context, addVertexStep, "plus.circle", old);
}

void PolygonalSelectTool::removeVertex(int index, const ToolContext& context)
{
    if (index < 0 || std::size_t(index) >= vertices.size()) return;
    const std::optional<Selection> old = context.artwork.selection;
    vertices.erase(vertices.begin() + index);
    // Without vertices there is no outline to draw, so the selection from before the polygon
    // returns and the tool goes back to idle.
    if (vertices.empty()) {
        if (context.updateArtwork) {
            Artwork copy = context.artwork;
            copy.selection = previousSelection;
            context.updateArtwork(std::move(copy));
        }
        recordSelectionStep(context, removeVertexStep, "minus.circle", old, previousSelection);
        clearPolygon();
        return;
    }
    // The selection moves to the vertex that took the removed one's place, or to the new last one:
    // removing index 2 of three selects index 1.
    selectedVertexIndex = std::min(index, int(vertices.size()) - 1);
    previewUpdate(context);
    recordVertexStep(context, removeVertexStep, "minus.circle", old);
}

void PolygonalSelectTool::closePolygon(const ToolContext& context)
{
    if (vertices.size() < 3) return;
    Selection mask = selectionFromPolygon(vertices, canvasClip(context));
    // Tested before the inversion, since inverting an empty mask would select the whole canvas.
    // The early return keeps the vertices, so the polygon stays open for adjusting.
    if (mask.isEmpty()) {
        Point centroid;
        for (const Point& v : vertices) {
            centroid.x += v.x;
            centroid.y += v.y;
        }
        centroid.x /= double(vertices.size());
        centroid.y /= double(vertices.size());
        // The window's warning when it installed one, else the canvas's own.
        if (onEmptySelection)
            onEmptySelection(centroid);
        else
            context.warn("No pixels selected.");
        return;
    }
    if (context.inverseSelection) mask = selectionInvertedInCanvas(mask, context.artwork.width, context.artwork.height);
    // From the outline its corners' steps left: undone, it goes back to them.
    const std::optional<Selection> shown
        = context.getArtwork ? context.getArtwork().selection : context.artwork.selection;
    if (context.updateArtwork) {
        Artwork copy = context.artwork;
        copy.selection = mask;
        context.updateArtwork(std::move(copy));
    }
    recordSelectionStep(context, "Polygonal Selection", iconName(), shown, mask);
    // From here the tool holds only the finished selection, and the next press either moves it or
    // starts a new polygon.
    isActive = false;
    isFinalized = true;
    vertices.clear();
    selectedVertexIndex.reset();
    draggingVertexIndex.reset();
}

// Cancelling is itself recorded as a step, from the current outline back to the selection before
// the polygon.
void PolygonalSelectTool::cancelPolygon(const ToolContext& context)
{
    const std::optional<Selection> old = context.artwork.selection;
    if (context.updateArtwork) {
        Artwork copy = context.artwork;
        copy.selection = previousSelection;
        context.updateArtwork(std::move(copy));
    }
    recordSelectionStep(context, "Cancel Polygon Select", iconName(), old, previousSelection);
    clearPolygon();
}

// Takes keys only while a polygon is open. Return and Delete report true even when they change
// nothing, such as Return with two vertices.
bool PolygonalSelectTool::handleKeyDown(std::uint16_t code, ModifierFlags modifiers, ToolContext context)
{
    if (!isActive) return false;
    switch (code) {
    case keyCode::returnKey:
    case keyCode::keypadEnter:
        if (vertices.size() >= 3) closePolygon(context);
        return true;
    case keyCode::deleteBackward:
    case keyCode::deleteForward:
        if (selectedVertexIndex && *selectedVertexIndex >= 0 && std::size_t(*selectedVertexIndex) < vertices.size())
            removeVertex(*selectedVertexIndex, context);
        return true;
    case keyCode::escape:
        cancelPolygon(context);
        return true;
    case keyCode::z: {
        // A plain Z is left unhandled.
        if (!modifiers.hasCommand()) return false;
        if (vertices.size() >= 2) {
            // Removes the selected vertex, which is the last one unless another was picked; a
            // missing or stale index falls back to the last.
            int index = selectedVertexIndex.value_or(int(vertices.size()) - 1);
            if (index < 0 || std::size_t(index) >= vertices.size()) index = int(vertices.size()) - 1;
            const std::optional<Selection> old = context.artwork.selection;
            vertices.erase(vertices.begin() + index);
            selectedVertexIndex = std::max(0, std::min(index, int(vertices.size()) - 1));
            previewUpdate(context);
            recordVertexStep(context, removeVertexStep, "minus.circle", old);
        } else if (vertices.size() == 1) {
            // Removing the only vertex restores the earlier selection, as removeVertex does.
            const std::optional<Selection> old = context.artwork.selection;
            if (context.updateArtwork) {
                Artwork copy = context.artwork;
                copy.selection = previousSelection;
                context.updateArtwork(std::move(copy));
            }
            recordSelectionStep(context, removeVertexStep, "minus.circle", old, previousSelection);
            reset();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace ferno
