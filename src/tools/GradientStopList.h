#pragma once

// The list operations both gradient stop strips share (the gradient tool's
// and a gradient effect's): a drag step that moves the dragged stop or, with
// Shift, spreads copies of it, and where the selection goes when a stop is
// removed.

#include "model/PixelColor.h"

#include <optional>
#include <vector>

namespace ferno {

inline constexpr int gradientStopCellCount = 16;

// A stop drag: where the dragged stop is now, where it started, and the
// list at the start.
struct GradientStopDrag {
    int dragged = 0;
    int origin = 0;
    std::vector<PixelColor> initial;
    bool hasDoneWork = false;
};

struct GradientStopDragStep {
    std::vector<PixelColor> stops;
    int landed = 0; // the dragged stop's cell now
};

// The pointer of the drag entered `cell`. A move takes the dragged stop out
// of the current list and puts it at the cell (appended past the end); a
// spread fills the run from the start cell to `cell` with copies of the
// stop, computed from the list at the start and shortened so the list never
// passes 16 stops. None when the step changes nothing.
std::optional<GradientStopDragStep> gradientStopDragStep(
    const GradientStopDrag& drag, const std::vector<PixelColor>& current, int cell, bool spread);

// The selection once the stop at `removed` is gone and `remaining` stops are
// left: a stop after it moves down by one; the removed one itself is
// deselected, or with `keepSelection` the selection stays at its index
// (the new last stop when it was the last).
std::optional<int> selectionAfterRemoval(
    std::optional<int> selected, int removed, int remaining, bool keepSelection);

} // namespace ferno
