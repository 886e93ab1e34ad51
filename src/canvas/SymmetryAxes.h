#pragma once

// Where the canvas draws the drawing-symmetry axes and the round handle by
// which the user moves them, in view points. Canvas input hit-tests the
// same handle.

#include "base/Geometry.h"
#include "canvas/OverlayGeometry.h"
#include "model/SymmetryState.h"

#include <vector>

namespace ferno {

struct SymmetryAxesGeometry {
    std::vector<LineSegment> axes; // vertical, horizontal, then the diagonal
    Point axisPoint; // where the axes cross, in view points
    Point handleCentre;
    double handleRadius = 5;
};

// The axis point in canvas pixels: a negative axis position means the
// canvas centre (size - 1) / 2.
Point symmetryAxisPoint(const SymmetryState& state, int width, int height);

// The handle's radius at a zoom: 5 up to zoom 8, then 40 / zoom, never below 3.
double symmetryHandleRadius(double zoom);

// Axes through the axis point across the canvas rectangle (the diagonal
// runs beyond it); the handle 14 points left of the canvas for the
// horizontal axis alone, else 14 points above it. No axes when symmetry is
// off or its mode is empty.
SymmetryAxesGeometry symmetryAxesGeometry(
    const SymmetryState& state, int width, int height, const Rect& canvasRect, double zoom);

} // namespace ferno
