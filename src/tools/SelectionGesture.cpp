/*
 * Turns gestures into selection changes without keeping state: everything comes from the arguments
 * and the ToolContext. The operation is chosen from the keys, the shape is combined with the
 * existing selection, and the old and new values become one undo step. Moving a selection hands
 * over a changed artwork but records nothing, so its step needs a separate call.
 */
#include "tools/SelectionGesture.h"

#include "history/HistoryManager.h"
#include "tools/ToolContext.h"

#include <algorithm>
#include <cmath>

namespace ferno {

SelectionOperation selectionOperationFor(
    ModifierFlags modifiers, SelectionOperation mode, bool hasSelection, bool keysWithoutSelection)
{
    // Decided before the keys are read: without a selection even a held Shift gives replace,
    // unless keysWithoutSelection is set.
    if (!hasSelection && !keysWithoutSelection) return SelectionOperation::replace;
    const bool shift = modifiers.hasShift(), option = modifiers.hasOption();
    // Both keys are tested first; otherwise the Shift test below would turn an intersect into an
    // add.
    if (shift && option) return SelectionOperation::intersect;
    if (shift) return SelectionOperation::add;
    if (option) return SelectionOperation::subtract;
    return mode;
}

std::optional<Selection> combineSelection(SelectionOperation operation, const std::optional<Selection>& existing,
    Selection shape, bool inverse, int canvasWidth, int canvasHeight)
{
    // Inverting comes before combining, so within the canvas an inverse subtract keeps just the
    // part of the existing selection that the shape covers.
    if (inverse) shape = selectionInvertedInCanvas(shape, canvasWidth, canvasHeight);
    switch (operation) {
    case SelectionOperation::replace:
        return shape;
    case SelectionOperation::add:
        if (!existing) return shape;
        return selectionUnion(*existing, shape);
    case SelectionOperation::subtract: {
        if (!existing) return std::nullopt;
        Selection rest = selectionSubtracting(*existing, shape);
        // An empty remainder becomes no selection at all; replace and add make no such check.
        if (rest.isEmpty()) return std::nullopt;
        return rest;
    }
    case SelectionOperation::intersect: {
        // Nothing existed: what both hold is nothing.
        if (!existing) return std::nullopt;
        std::optional<Selection> both = selectionIntersection(*existing, shape);
        if (!both || both->isEmpty()) return std::nullopt;
        return both;
    }
    }
    return shape;
}

void recordSelectionStep(const ToolContext& context, const std::string& name, const std::string& icon,
    std::optional<Selection> oldSelection, std::optional<Selection> newSelection)
{
    HistoryManager* history = context.historyManager;
    if (!history || !context.getArtwork || !context.updateArtwork) return;
    // The callbacks are copied into the undo and redo closures, because the context is only
    // borrowed for this call and may be gone when they run.
    auto get = context.getArtwork;
    auto update = context.updateArtwork;
    HistoryPayload payload {HistoryPayload::SelectionChange {oldSelection, newSelection}};
    history->record(
        name, icon, HistoryActionCategory::general, std::nullopt, std::move(payload),
        [get, update, oldSelection] { HistoryManager::applySelection(get, oldSelection, update); },
        [get, update, newSelection] { HistoryManager::applySelection(get, newSelection, update); });
}

bool moveSelection(const ToolContext& context, const Rect& startBounds, std::int64_t dx, std::int64_t dy)
{
    if (!context.artwork.selection || !context.updateArtwork) return false;
    Artwork copy = context.artwork;
    // Counted from the bounds at the start, not the current ones, so repeated drags don't add up:
    // from x 10, a dx of 3 and then 5 gives 13 and then 15.
    copy.selection->bounds.origin = {startBounds.origin.x + double(dx), startBounds.origin.y + double(dy)};
    copy.selection->bounds.size = startBounds.size;
    context.updateArtwork(std::move(copy));
    return true;
}

Point canvasPointOf(const ToolContext& context, double x, double y)
{
    // A zoom of zero or less counts as 1, which keeps the divisions below defined.
    const double z = context.zoomLevel > 0 ? context.zoomLevel : 1;
    return {(x - context.canvasOffset.x) / z, (y - context.canvasOffset.y) / z};
}

Point pixelCornerOf(const ToolContext& context, double x, double y)
{
    const Point p = canvasPointOf(context, x, y);
    static constexpr double limit = double(std::int64_t(1) << 30);
    // Non-finite values become 0 and the rest are limited to 2^30 either way, so a later
    // conversion to an integer stays in range. 2.5 gives 3 and -2.5 gives -3.
    auto r = [](double v) { return std::isfinite(v) ? std::round(std::clamp(v, -limit, limit)) : 0.0; };
    return {r(p.x), r(p.y)};
}

PixelRect canvasClip(const ToolContext& context)
{
    if (context.artwork.width < 1 || context.artwork.height < 1) return PixelRect::empty();
    return {0, 0, context.artwork.width - 1, context.artwork.height - 1};
}

bool sameBounds(const std::optional<Selection>& a, const std::optional<Selection>& b)
{
    // Two missing selections are the same, one missing is not. Beyond that only the boxes count,
    // so different shapes with equal boxes compare as the same.
    if (!a || !b) return !a && !b;
    return a->left() == b->left() && a->top() == b->top() && a->integerWidth() == b->integerWidth()
        && a->integerHeight() == b->integerHeight();
}

} // namespace ferno
