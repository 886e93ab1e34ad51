/*
 * Collects pixel corners from pointer events into an outline and combines the polygon's inside
 * with the selection found at the press. That press fixes previousSelection, used for undo and
 * restoring, and baseSelection, the operand of the combination; both stay fixed while the outline
 * grows. A press can instead start a move of the selection, which has its own state and is handled
 * first in drag and release.
 */
#include "tools/LassoTool.h"

#include "tools/KeyCode.h"
#include "tools/SelectionGesture.h"

#include <cmath>

namespace ferno {

namespace {

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

void LassoTool::applyLasso(const ToolContext& context, bool commit)
{
    const Selection mask = selectionFromPolygon(points, canvasClip(context));
    std::optional<Selection> result;
    // An outline that covers nothing leaves the selection as it was. In replace mode the base is
    // empty, so the previous selection has to be used or it would be lost.
    if (mask.isEmpty())
        result = booleanMode == SelectionOperation::replace ? previousSelection : baseSelection;
    else
        result = combineSelection(booleanMode, baseSelection, mask, context.inverseSelection, context.artwork.width,
            context.artwork.height);
    if (context.updateArtwork) {
        Artwork copy = context.artwork;
        copy.selection = result;
        context.updateArtwork(std::move(copy));
    }
    // The step starts from the selection at the press, since live updates have already changed the
    // one in the artwork.
    if (commit) recordSelectionStep(context, "Lasso Selection", iconName(), previousSelection, result);
}

// With fewer than three points there is no area: the path is dropped and nothing is written or
// recorded.
void LassoTool::closeFreePath(const ToolContext& context)
{
    if (points.size() >= 3) applyLasso(context, true);
    points.clear();
    isDragging = false;
    isFreePathPending = false;
}

void LassoTool::restoreAndDrop(const ToolContext& context)
{
    if (context.updateArtwork) {
        Artwork copy = context.artwork;
        copy.selection = previousSelection;
        context.updateArtwork(std::move(copy));
    }
    points.clear();
    isDragging = false;
    isFreePathPending = false;
}

void LassoTool::pointerDown(ToolContext context, double x, double y)
{
    const Point q = pixelCornerOf(context, x, y);
    if (isFree() && isFreePathPending) {
        // A press within 2 of the last corner closes the path; one farther away adds a corner,
        // joined to the last by a straight edge.
        if (points.size() >= 3 && distance(q, points.back()) <= 2) {
            closeFreePath(context);
        } else {
            points.push_back(q);
            isDragging = true;
        }
        return;
    }
    const std::optional<Selection>& selection = context.artwork.selection;
    const ModifierFlags keys = context.modifierFlags;
    if (selection && !keys.hasShift() && !keys.hasOption()) {
        const PixelPoint p = context.pixelPoint(x, y);
        if (selection->contains(p.x, p.y)) {
            isMovingSelection = true;
            moveStartPoint = p;
            selectionStartBounds = selection->bounds;
            previousSelection = selection;
            return;
        }
    }
    previousSelection = selection;
    // The keys apply even without a selection: Option then leaves none.
    booleanMode = selectionOperationFor(keys, context.selectionMode, selection.has_value(), true);
    baseSelection = booleanMode == SelectionOperation::replace ? std::nullopt : selection;
    points = {q};
    isDragging = true;
    if (isFree()) isFreePathPending = true;
}

void LassoTool::pointerDragged(ToolContext context, double x, double y)
{
    if (isMovingSelection && moveStartPoint && selectionStartBounds && context.artwork.selection) {
        const PixelPoint p = context.pixelPoint(x, y);
        // The offset is taken from the press and goes with the bounds saved there, not with the
        // last event: a press at (10, 10) and a pointer at (13, 8) give (3, -2).
        moveSelection(context, *selectionStartBounds, p.x - moveStartPoint->x, p.y - moveStartPoint->y);
        return;
    }
    if (!isDragging || points.empty()) return;
    const Point q = pixelCornerOf(context, x, y);
    if (distance(q, points.back()) < 1) return;
    points.push_back(q);
    if (isFree()) {
        // A new path is still near its start and would close at once, so closing by distance waits
        // for 16 points, the first included.
        if (points.size() >= 16 && distance(q, points.front()) <= closeTolerance) closeFreePath(context);
    } else if (points.size() >= 3) {
        applyLasso(context, false);
    }
}

void LassoTool::pointerUp(ToolContext context, double, double)
{
    if (isMovingSelection) {
        recordSelectionStep(context, "Move Selection", iconName(), previousSelection, context.artwork.selection);
        isMovingSelection = false;
        moveStartPoint.reset();
        selectionStartBounds.reset();
        return;
    }
    if (!isDragging) return;
    isDragging = false;
    // In free mode a release ends only this stretch; the points and the pending flag stay for the
    // next press.
    if (isFree()) return;
    if (points.size() >= 3) {
        applyLasso(context, true);
        points.clear();
        isFreePathPending = false;
    } else {
        restoreAndDrop(context);
    }
}

bool LassoTool::handleKeyDown(std::uint16_t code, ModifierFlags, ToolContext context)
{
    switch (code) {
    case keyCode::returnKey:
    case keyCode::keypadEnter:
        // Return counts only for a pending free path with an area; otherwise the key is reported
        // as not handled.
        if (!isFree() || !isFreePathPending || points.size() < 3) return false;
        closeFreePath(context);
        return true;
    case keyCode::escape:
        if (!isDragging && !isFreePathPending) return false;
        restoreAndDrop(context);
        return true;
    default:
        return false;
    }
}

// Clears the tool's own state only. Without a context it can't write to the artwork, unlike
// restoreAndDrop.
void LassoTool::reset()
{
    points.clear();
    isDragging = false;
    isFreePathPending = false;
    isMovingSelection = false;
    moveStartPoint.reset();
    selectionStartBounds.reset();
    baseSelection.reset();
}

} // namespace ferno
