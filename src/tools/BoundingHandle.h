#pragma once

// The parts of a transform box (possibly rotated about its centre) that the
// pointer can grab: eight scale handles, the interior, four rotate zones
// just outside the corners, and the pivot. "Top" is the smaller y.

#include "base/Geometry.h"

#include <optional>

namespace ferno {

enum class BoundingHandle {
    topLeft,
    top,
    topRight,
    left,
    right,
    bottomLeft,
    bottom,
    bottomRight,
    interior,
    rotateTopLeft,
    rotateTopRight,
    rotateBottomLeft,
    rotateBottomRight,
    pivot,
};

struct TransformBoxGeometry {
    Rect rect; // the unrotated box, canvas pixels
    double rotation = 0; // radians, about the centre of rect
    bool showScaleHandles = true;
    bool showRotateHandles = true;
};

// Which part of the box lies under (x, y) (canvas pixels) at that zoom
// (view points per canvas pixel). Rotate zones are tried first, then the
// scale handles in order, then the interior; never the pivot.
std::optional<BoundingHandle> hitTestBoundingHandle(const TransformBoxGeometry& box, double x, double y, double zoom);

} // namespace ferno
