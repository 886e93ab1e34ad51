#pragma once

#include <cstdint>
#include <optional>

#include "base/Uuid.h"

namespace ferno {

// The place of one cel and the size of its image and of its layer.
struct CelGeometry {
    double x = 0;
    double y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t layerWidth = 0;
    std::int64_t layerHeight = 0;

    // The side of a cel that was not there.
    bool isMissing() const { return width == 0 && height == 0; }

    friend bool operator==(const CelGeometry&, const CelGeometry&) = default;
};

// A cel grown (or moved and grown) so that a step's pixels fit in it: which
// cel, by position, and its geometry before and after. The step's deltas
// address the cel as it is after; its undo gives the cel back its geometry
// before, and its redo grows it again before the deltas are written.
// A `before` of no width and no height is a cel the step made where the
// frame had none: its undo takes the cel away again.
struct CelGrowth {
    std::int64_t layerIndex = 0;
    std::int64_t frameIndex = 0;
    CelGeometry before;
    CelGeometry after;
    // The id of the cel the step made, so that a redo rebuilt from a saved
    // history makes it again as the same cel; none in histories of earlier
    // versions, whose redo makes a cel of a fresh id.
    std::optional<Uuid> madeCelID;

    friend bool operator==(const CelGrowth&, const CelGrowth&) = default;
};

} // namespace ferno
