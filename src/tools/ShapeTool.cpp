/*
 * Carries a dragged shape from press to undo step. The press stores the start pixel, each drag
 * puts back the last preview and draws a new one, and the release puts it back once more, draws
 * the final points and commits. The drags and the release share saved_, the colours under the
 * current preview in cel coordinates, which must be written back before place reads the artwork
 * again. Without a stored start, drags and releases do nothing.
 */
#include "tools/ShapeTool.h"

#include "tools/CelOrigin.h"
#include "tools/ShapeChange.h"

#include <cstdlib>
#include <unordered_set>

namespace ferno {

namespace {

bool hasLayer(const Artwork& artwork, int layer)
{
    return layer >= 0 && std::size_t(layer) < artwork.layers.size();
}

} // namespace

PixelPoint ShapeTool::endPixel(const ToolContext& context, PixelPoint start, double x, double y) const
{
    PixelPoint e = context.pixelPoint(x, y);
    if (context.modifierFlags.hasShift()) {
        const std::int64_t dx = e.x - start.x;
        const std::int64_t dy = e.y - start.y;
        // The longer side wins. From (10, 10) with the pointer at (13, 4), dx is 3, dy is -6 and m
        // is 6, so the end becomes (16, 4).
        const std::int64_t m = std::max(std::llabs(dx), std::llabs(dy));
        e = {dx >= 0 ? start.x + m : start.x - m, dy >= 0 ? start.y + m : start.y - m};
    }
    return e;
}

std::vector<PixelPoint> ShapeTool::withMirrors(
    const std::vector<PixelPoint>& points, const ToolContext& context, const Artwork& artwork)
{
    if (!context.symmetryState.isActive()) return points;
    // Repeated points are not removed here; for pixel layers place does that.
    std::vector<PixelPoint> all;
    all.reserve(points.size() * 2);
    for (const PixelPoint& p : points) {
        all.push_back(p);
        for (const IntPoint& m :
            context.symmetryState.mirroredPoints(int(p.x), int(p.y), artwork.width, artwork.height))
            all.push_back({m.x, m.y});
    }
    return all;
}

void ShapeTool::drawOnTilemap(PixelPoint start, PixelPoint end, Artwork& artwork, const ToolContext& context)
{
    static const std::vector<IntPoint> onePixel {{0, 0}};
    for (const PixelPoint& p : shapePoints(start, end, context, artwork, true))
        tilemapHelper_.drawPixels(p.x, p.y, onePixel, artwork, context);
}

std::vector<ShapeTool::PlacedPixel> ShapeTool::place(
    const std::vector<PixelPoint>& points, const Artwork& artwork, const ToolContext& context, int layerIndex) const
{
    std::vector<PlacedPixel> placed;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const CelOrigin origin = CelOrigin::of(artwork, layerIndex);
    const std::int64_t ox = origin.x;
    const std::int64_t oy = origin.y;
    std::unordered_set<std::int64_t> written;
    for (PixelPoint p : points) {
        // Wrapping comes first, so the layer and selection tests below judge the position where
        // the pixel really lands.
        if (wrapsPoints()) p = context.wrapForTileMode(p);
        const std::int64_t cx = p.x - ox;
        const std::int64_t cy = p.y - oy;
        if (cx < 0 || cy < 0 || cx >= layer.width || cy >= layer.height) continue;
        // The selection is asked in canvas coordinates, while the layer test above uses cel
        // coordinates.
        if (artwork.selection && !artwork.selection->contains(p.x, p.y)) continue;
        // A mirrored or wrapped point can hit a position twice. A second entry would list the same
        // change twice, and commitShapeChange expects each position once.
        if (!written.insert(cy * layer.width + cx).second) continue;
        placed.push_back({int(cx), int(cy), artwork.pixel(layer.id, int(cx), int(cy))});
    }
    return placed;
}

void ShapeTool::pointerDown(ToolContext context, double x, double y)
{
    const int layerIndex = context.activeLayerIndex;
    // The index check must come first, since the lock test needs an existing layer; a missing
    // layer gets the same warning.
    if (!hasLayer(context.artwork, layerIndex) || context.artwork.isLayerEffectivelyLocked(layerIndex)) {
        context.warn("Layer is locked.");
        return;
    }
    startPoint_ = pressPixel(context, x, y);
    currentEndPoint_ = startPoint_;
    // Saved colours belong to one gesture; leftovers would be painted into this shape's layer by
    // its first drag.
    saved_.clear();
    if (context.artwork.layers[std::size_t(layerIndex)].isTilemap)
        tilemapHelper_.beginStroke(context.artwork, layerIndex);
}

void ShapeTool::pointerDragged(ToolContext context, double x, double y)
{
    const int layerIndex = context.activeLayerIndex;
    if (!startPoint_ || !hasLayer(context.artwork, layerIndex)) return;
    const PixelPoint end = endPixel(context, *startPoint_, x, y);
    currentEndPoint_ = end;
    // A tilemap draws its tiles, not the cel's pixels: a preview written
    // there would show nowhere, and would reach the linked frames' cels
    // with no step to take it back.
    if (context.artwork.layers[std::size_t(layerIndex)].isTilemap) return;
    const PixelColor color = context.effectiveForegroundColor();
    Artwork work = context.takeWorkingArtwork();
    // The direct writePixel calls below sit between this call and commitActiveCelChange, which
    // takes the linked flag returned here.
    const bool linked = work.prepareActiveCel(layerIndex);
    // The old preview goes before place samples the layer. Otherwise a red preview over white
    // would save red as the old colour, and the white could not be restored.
    for (const PlacedPixel& s : saved_) work.writePixel(layerIndex, s.x, s.y, s.old);
    // All old colours are collected before the first new pixel is written, so saved_ holds none of
    // this preview's own colour.
    saved_ = place(shapePoints(*startPoint_, end, context, work, false), work, context, layerIndex);
    for (const PlacedPixel& p : saved_) work.writePixel(layerIndex, p.x, p.y, color);
    work.commitActiveCelChange(layerIndex, linked);
    context.updateArtwork(std::move(work));
}

void ShapeTool::pointerUp(ToolContext context, double x, double y)
{
    const int layerIndex = context.activeLayerIndex;
    if (!startPoint_ || !hasLayer(context.artwork, layerIndex)) return;
    // Worked out afresh instead of taken from currentEndPoint_, so the pointer position and Shift
    // state at the release decide the shape.
    const PixelPoint end = endPixel(context, *startPoint_, x, y);
    const PixelColor color = context.effectiveForegroundColor();
    Artwork work = context.takeWorkingArtwork();
    if (work.layers[std::size_t(layerIndex)].isTilemap) {
        // The preview went into the cel's own pixels; it does not stay there
        // under the tiles.
        for (const PlacedPixel& s : saved_) work.writePixel(layerIndex, s.x, s.y, s.old);
        drawOnTilemap(*startPoint_, end, work, context);
        context.updateArtwork(std::move(work));
        // Committed after the artwork is handed over, the same order as on a pixel layer.
        tilemapHelper_.commitStroke(context, tilemapStepName(), iconName());
        endShape();
        return;
    }
    // Put back first so that the old colours in the step are those from before the gesture, not
    // the preview's.
    for (const PlacedPixel& s : saved_) work.setPixel(layerIndex, s.x, s.y, s.old);
    std::vector<ChangedPixel> changes;
    for (const PlacedPixel& p : place(shapePoints(*startPoint_, end, context, work, true), work, context, layerIndex)) {
        // A pixel that already had the colour is normally left out of the step: of 10 placed
        // pixels with 4 already in that colour, 6 are listed.
        if (listsUnchangedPixels() || p.old != color) changes.push_back({p.x, p.y, p.old, color});
        work.setPixel(layerIndex, p.x, p.y, color);
    }
    // This copy is needed because work is moved away on the next line, while commitShapeChange
    // still reads the drawn cel.
    const Artwork drawn = work;
    context.updateArtwork(std::move(work));
    commitShapeChange(changes, layerIndex, context, drawn, stepName(), iconName());
    endShape();
}

void ShapeTool::endShape()
{
    // An empty start is the idle state that pointerDragged and pointerUp test for, so a late drag
    // after the release changes nothing.
    startPoint_.reset();
    currentEndPoint_.reset();
    saved_.clear();
}

void ShapeTool::reset()
{
    endShape();
    tilemapHelper_.reset();
}

} // namespace ferno
