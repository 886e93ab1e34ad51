/*
 * Turns a press, drag and release into either a new rubber-band selection or a move of the
 * existing one. The press decides which of the two it is and fixes the operation for the whole
 * gesture; drags then update the band or shift the selection, and the release publishes and
 * records the result. The subclasses supply only the shape made from the band, the selection type
 * that can be moved and the step name. The band stays a preview until release, whereas a move goes
 * to the artwork while dragging.
 */
#include "tools/MarqueeSelectTool.h"

#include "tools/SelectionGesture.h"
#include "tools/SelectionPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ferno {

void MarqueeSelectTool::pointerDown(ToolContext context, double x, double y)
{
    startPoint = context.pixelPoint(x, y);
    hasDragged = false;
    const std::optional<Selection>& selection = context.artwork.selection;
    previousSelection = selection;
    operation = selectionOperationFor(context.modifierFlags, context.selectionMode, selection.has_value());
    // Shift and Option can choose the operation as well as constrain the band, so their state at
    // the press is kept to tell the two uses apart.
    shiftPressedAtMouseDown = lastShiftState = context.modifierFlags.hasShift();
    optionPressedAtMouseDown = lastOptionState = context.modifierFlags.hasOption();
    shiftReleasedDuringDrag = optionReleasedDuringDrag = false;

    // All four conditions are needed for a move. A press with the rectangle tool inside an ellipse
    // starts a new band instead.
    if (selection && operation == SelectionOperation::replace && selection->type == movableType()
        && selection->contains(startPoint->x, startPoint->y)) {
        // The bounds at the press are the fixed base of the move: each drag applies the full
        // offset from the press, so offsets do not add up from event to event.
        selectionStartBounds = selection->bounds;
        isMovingSelection = true;
        isDragging = false;
        return;
    }
    isDragging = true;
    isMovingSelection = false;
    // With the band cleared, a click without a drag reaches the release with no shape to combine.
    currentRect.reset();
    previewRect.reset();
    selectionStartBounds.reset();
}

void MarqueeSelectTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!startPoint) return;
    hasDragged = true;
    const PixelPoint p = context.pixelPoint(x, y);
    if (isMovingSelection && selectionStartBounds && context.artwork.selection) {
        moveSelection(context, *selectionStartBounds, p.x - startPoint->x, p.y - startPoint->y);
        return;
    }
    if (!isDragging) return;

    const bool shift = context.modifierFlags.hasShift(), option = context.modifierFlags.hasOption();
    // The flag is raised once the key held at the press is seen up, and stays raised for the rest
    // of the gesture. Pressing the key again then constrains the band.
    if (shiftPressedAtMouseDown && !shift && lastShiftState) shiftReleasedDuringDrag = true;
    if (optionPressedAtMouseDown && !option && lastOptionState) optionReleasedDuringDrag = true;
    lastShiftState = shift;
    lastOptionState = option;

    bool square = shift, centred = option;
    // Only the key tied to the operation has to be let go first: Shift for add, Option for
    // subtract, both for intersect. In add mode Option centres at once, and in subtract mode Shift
    // squares at once.
    switch (operation) {
    case SelectionOperation::replace:
        break;
    case SelectionOperation::add:
        square = shift && shiftReleasedDuringDrag;
        break;
    case SelectionOperation::subtract:
        centred = option && optionReleasedDuringDrag;
        break;
    case SelectionOperation::intersect:
        square = shift && shiftReleasedDuringDrag;
        centred = option && optionReleasedDuringDrag;
        break;
    }

    const std::int64_t sx = startPoint->x, sy = startPoint->y;
    std::int64_t dx = p.x - sx, dy = p.y - sy;
    if (square) {
        // The longer side wins and each direction is kept: an offset of -3, 7 becomes -7, 7. A
        // zero offset counts as positive.
        const std::int64_t m = std::max(std::abs(dx), std::abs(dy));
        dx = dx < 0 ? -m : m;
        dy = dy < 0 ? -m : m;
    }
    Rect rect;
    // Both ends are included, hence the + 1. From press pixel 10 with an offset of 3, a centred
    // band starts at 7 and is 7 wide (7 to 13); an uncentred one starts at 10 and is 4 wide.
    if (centred)
        rect = {{double(sx - std::abs(dx)), double(sy - std::abs(dy))},
            {double(2 * std::abs(dx) + 1), double(2 * std::abs(dy) + 1)}};
    else
        rect = {{double(std::min(sx, sx + dx)), double(std::min(sy, sy + dy))},
            {double(std::abs(dx) + 1), double(std::abs(dy) + 1)}};

    const ArtworkLayer* layer = context.activeLayer();
    if (layer && layer->isTilemap)
        if (const auto tile = context.activeLayerTileSize()) {
            // Floor and ceiling push the edges outward to multiples of the tile size, counted from
            // the canvas origin. With 16-pixel tiles a band from 5 to 20 becomes 0 to 32. The
            // sizes are doubles so that the division keeps its fraction.
            const double tw = tile->first, th = tile->second;
            const double x0 = std::floor(rect.minX() / tw) * tw, y0 = std::floor(rect.minY() / th) * th;
            const double x1 = std::ceil(rect.maxX() / tw) * tw, y1 = std::ceil(rect.maxY() / th) * th;
            rect = {{x0, y0}, {x1 - x0, y1 - y0}};
        }
    currentRect = rect;
    previewRect = rect;
}

void MarqueeSelectTool::pointerUp(ToolContext context, double, double)
{
    const std::optional<Selection>& current = context.artwork.selection;
    if (isMovingSelection) {
        // Presence and bounds are enough to compare for a move. A press inside the selection
        // without movement records no step.
        const bool changed = (previousSelection.has_value() != current.has_value())
            || (previousSelection && current && previousSelection->bounds != current->bounds);
        if (changed) recordSelectionStep(context, "Move Selection", iconName(), previousSelection, current);
        isMovingSelection = false;
        startPoint.reset();
        selectionStartBounds.reset();
        hasDragged = false;
        return;
    }
    if (!isDragging) return;

    // Only a plain click in replace mode deselects. A click inside a selection of another type
    // fails this test, has no band either, and leaves the selection as it was.
    if (!hasDragged && operation == SelectionOperation::replace && current && startPoint
        && !current->contains(startPoint->x, startPoint->y)) {
        Artwork copy = context.artwork;
        copy.selection.reset();
        if (context.updateArtwork) context.updateArtwork(std::move(copy));
        recordSelectionStep(context, "Deselect", iconName(), previousSelection, std::nullopt);
        fullReset();
        return;
    }

    if (currentRect && currentRect->size.width > 0 && currentRect->size.height > 0) {
        const int W = context.artwork.width, H = context.artwork.height;
        // The shape is clipped to the canvas before it is combined, and the same result is both
        // published and recorded.
        std::optional<Selection> result = combineSelection(
            operation, current, shape(*currentRect, W, H), context.inverseSelection, W, H);
        Artwork copy = context.artwork;
        copy.selection = result;
        if (context.updateArtwork) context.updateArtwork(std::move(copy));
        recordSelectionStep(context, stepName(), iconName(), previousSelection, result);
    }
    fullReset();
}

// Leaves the move state alone; reset clears that as well, and the move branch of the release does
// so by itself.
void MarqueeSelectTool::fullReset()
{
    startPoint.reset();
    currentRect.reset();
    previewRect.reset();
    isDragging = false;
    operation = SelectionOperation::replace;
    hasDragged = false;
    shiftPressedAtMouseDown = optionPressedAtMouseDown = false;
    shiftReleasedDuringDrag = optionReleasedDuringDrag = false;
    lastShiftState = lastOptionState = false;
}

void MarqueeSelectTool::reset()
{
    fullReset();
    selectionStartBounds.reset();
    isMovingSelection = false;
}

SelectionOperation MarqueeSelectTool::cursorOperation(ModifierFlags modifiers) const
{
    // While idle, the keys are read as if a selection existed and replace were the chosen mode.
    if (!isDragging && !isMovingSelection)
        return selectionOperationFor(modifiers, SelectionOperation::replace, true);
    return operation;
}

Selection RectangleSelectTool::shape(const Rect& rect, int canvasWidth, int canvasHeight) const
{
    const double x0 = std::max(rect.minX(), 0.0), y0 = std::max(rect.minY(), 0.0);
    const double x1 = std::min(rect.maxX(), double(canvasWidth)), y1 = std::min(rect.maxY(), double(canvasHeight));
    // A band wholly off the canvas crosses over when clipped: 70 to 80 on a canvas 64 wide gives
    // x0 = 70 and x1 = 64. It yields empty bounds instead of a negative size.
    if (x1 <= x0 || y1 <= y0) return {Rect {}, SelectionType::rectangle, std::nullopt};
    return {Rect {{x0, y0}, {x1 - x0, y1 - y0}}, SelectionType::rectangle, std::nullopt};
}

Selection EllipticalSelectTool::shape(const Rect& r, int canvasWidth, int canvasHeight) const
{
    // The probe is there only to give the band's whole-pixel edges and size.
    Selection probe {r, SelectionType::ellipse, std::nullopt};
    const std::int64_t w = probe.integerWidth(), h = probe.integerHeight();
    if (w < 1 || h < 1) return emptySelection(SelectionType::ellipse);
    // Centre and radii come from the unclipped band, so an ellipse reaching over the canvas edge
    // is cut off, not squeezed. Its pixels outside the canvas simply stay 0.
    const double cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    const double rx = r.size.width / 2, ry = r.size.height / 2;
    std::vector<std::uint8_t> mask(std::size_t(w * h), 0);
    if (rx > 0 && ry > 0)
        for (std::int64_t j = 0; j < h; ++j) {
            const std::int64_t py = probe.top() + j;
            if (py < 0 || py >= canvasHeight) continue;
            const double ny = double(py) + 0.5 - cy;
            for (std::int64_t i = 0; i < w; ++i) {
                const std::int64_t px = probe.left() + i;
                if (px < 0 || px >= canvasWidth) continue;
                const double nx = double(px) + 0.5 - cx;
                // Tests the pixel's centre. In a 4 x 4 band the corner pixel is 1.5 off on both
                // axes and gives 1.125, so it is out; its neighbour gives 0.625 and is in.
                if (ny * ny / (ry * ry) + nx * nx / (rx * rx) <= 1) mask[std::size_t(j * w + i)] = 255;
            }
        }
    return {r, SelectionType::ellipse, std::move(mask)};
}

std::optional<std::vector<std::uint8_t>> RectangleSelectTool::copySelectedPixels(const ToolContext& context) const
{
    // The namespace qualifier is required: the bare name would find this member and call itself
    // without end.
    return ferno::copySelectedPixels(context);
}

void RectangleSelectTool::clearSelectedPixels(const ToolContext& context) const
{
    ferno::clearSelectedPixels(context);
}

} // namespace ferno
