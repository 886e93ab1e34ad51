#pragma once

// View-space shapes the canvas overlays are made of.

#include "base/Geometry.h"

namespace ferno {

struct LineSegment {
    Point from;
    Point to;
    friend bool operator==(const LineSegment&, const LineSegment&) = default;
};

} // namespace ferno
