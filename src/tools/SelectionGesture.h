#pragma once

// What every selection tool shares: the operation a gesture takes from the
// keys held at its press, the one rule that combines a new shape with the
// selection already there, the undo step of a selection change, and the
// coordinate conversions of the shape tools.

#include "model/SelectionMasks.h"
#include "tools/ModifierFlags.h"
#include "tools/SelectionOperation.h"

#include <optional>
#include <string>

namespace ferno {

struct ToolContext;

// Shift and Option intersect, Shift adds, Option subtracts, neither takes
// the tool options' mode. Without a selection a gesture replaces, unless the
// tool applies the keys anyway (`keysWithoutSelection`).
SelectionOperation selectionOperationFor(
    ModifierFlags modifiers, SelectionOperation mode, bool hasSelection, bool keysWithoutSelection = false);

// The selection after a gesture. With `inverse` the shape is first inverted
// within the canvas. Replace gives the shape; add the union (kept even when
// empty); subtract the existing selection without the shape, and intersect
// what both hold, each none when nothing is left or nothing existed.
std::optional<Selection> combineSelection(SelectionOperation operation, const std::optional<Selection>& existing,
    Selection shape, bool inverse, int canvasWidth, int canvasHeight);

// One undo step in `general` that swaps the artwork's selection between the
// two values; nothing without a history in the context.
void recordSelectionStep(const ToolContext& context, const std::string& name, const std::string& icon,
    std::optional<Selection> oldSelection, std::optional<Selection> newSelection);

// A copy of the artwork's selection with its bounds moved to start + delta
// (whole pixels, neither clamped nor snapped), handed to updateArtwork.
// False when the artwork has no selection.
bool moveSelection(const ToolContext& context, const Rect& startBounds, std::int64_t dx, std::int64_t dy);

// The canvas point of a view point, unrounded and without grid snapping.
Point canvasPointOf(const ToolContext& context, double x, double y);
// The nearest pixel corner (halves away from zero).
Point pixelCornerOf(const ToolContext& context, double x, double y);

// The canvas of the context as a pixel clip for polygon masks.
PixelRect canvasClip(const ToolContext& context);

// Whole-pixel selection bounds.
bool sameBounds(const std::optional<Selection>& a, const std::optional<Selection>& b);

} // namespace ferno
