/*
 * Computes new stop lists and selections from the state passed in and leaves the writing to the
 * caller. A move edits the current list step by step. A spread is rebuilt from the list at the
 * drag's start each time, so going back towards the start cell takes copies away again.
 */
#include "tools/GradientStopList.h"

#include <algorithm>

namespace ferno {

std::optional<GradientStopDragStep> gradientStopDragStep(
    const GradientStopDrag& drag, const std::vector<PixelColor>& current, int cell, bool spread)
{
    if (drag.dragged == cell || cell < 0 || cell >= gradientStopCellCount) return std::nullopt;
    const auto& initial = drag.initial;
    GradientStopDragStep step;
    step.landed = cell;
    if (!spread) {
        // The first empty slot is the furthest target: with 3 stops at the start, cell 3 is
        // accepted and cell 4 is not.
        if (std::size_t(cell) > initial.size()) return std::nullopt;
        step.stops = current;
        if (drag.dragged < 0 || std::size_t(drag.dragged) >= step.stops.size()) return std::nullopt;
        const PixelColor moved = step.stops[std::size_t(drag.dragged)];
        step.stops.erase(step.stops.begin() + drag.dragged);
        if (std::size_t(cell) < step.stops.size()) {
            // `cell` counts in the list without the moved stop: A taken from A B C D to cell 2
            // gives B C A D. Taken to cell 4 it is appended instead and lands at 3.
            step.stops.insert(step.stops.begin() + cell, moved);
        } else {
            step.stops.push_back(moved);
            step.landed = int(step.stops.size()) - 1;
        }
        return step;
    }
    if (drag.origin < 0 || std::size_t(drag.origin) >= initial.size()) return std::nullopt;
    std::vector<PixelColor> rest = initial;
    const PixelColor copy = rest[std::size_t(drag.origin)];
    rest.erase(rest.begin() + drag.origin);
    const int lo = std::min(cell, drag.origin);
    const int hi = std::max(cell, drag.origin);
    const int start = std::min(lo, int(rest.size()));
    // The run shrinks rather than push the other stops past the 16 cells.
    const int copies = std::max(0, std::min(hi - lo + 1, gradientStopCellCount - int(rest.size())));
    // With A B C, spreading B from cell 1 to cell 4 leaves A C as the rest and a run of 4: A B B B
    // B C, landed at 4.
    step.stops.assign(rest.begin(), rest.begin() + start);
    step.stops.insert(step.stops.end(), std::size_t(copies), copy);
    step.stops.insert(step.stops.end(), rest.begin() + start, rest.end());
    // The pointer's end of the run.
    step.landed = cell > drag.origin ? start + copies - 1 : start;
    return step;
}

std::optional<int> selectionAfterRemoval(std::optional<int> selected, int removed, int remaining, bool keepSelection)
{
    if (!selected) return selected;
    if (*selected == removed) {
        if (!keepSelection) return std::nullopt;
        // Removing the selected stop 3 of 4 leaves 3 stops, so the selection becomes 2. The outer
        // max gives 0 when no stop remains.
        return std::max(0, std::min(removed, remaining - 1));
    }
    if (*selected > removed) return *selected - 1;
    return selected;
}

} // namespace ferno
