#pragma once

// Where the canvas draws the drawing-symmetry axes and the round handle by
// which the user moves them, in view points. Canvas input hit-tests the
// same handle.

#include "base/Geometry.h"
#include "canvas/overlays/OverlayGeometry.h"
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

// Reach around the handle (a press there moves the axes) and beside an
// axis (resting there shows the handle; the right button opens the
// symmetry menu), in view points at every zoom.
inline constexpr double symmetryHandleReach = 14;
inline constexpr double symmetryAxisReach = 8;

// The press is on the handle (within its reach of the centre).
bool hitSymmetryHandle(
    const SymmetryState& state, int width, int height, const Rect& canvasRect, double zoom, Point p);
// The press is beside an axis: the straight axes only along the canvas,
// the diagonal along its whole length.
bool hitSymmetryAxis(const SymmetryState& state, int width, int height, const Rect& canvasRect, double zoom, Point p);

// The state with its axes moved to a view point. Plain moves land on pixel
// edges and centres; with snap (Shift) they settle on the nearest simple
// fraction of the canvas within reach, the diagonal axis point on the
// canvas diagonal. Only the axes of the mode move; they stay on the canvas.
SymmetryState movedSymmetryAxis(
    SymmetryState state, int width, int height, const Rect& canvasRect, double zoom, Point p, bool snap);

// The symmetry menu's actions. Centre and reset put the axes back at the
// canvas centre; reset also unflips the diagonal.
SymmetryState centeredSymmetry(SymmetryState state);
SymmetryState resetSymmetry(SymmetryState state);
SymmetryState flippedDiagonalSymmetry(SymmetryState state);
// The menu offers the flip only with a diagonal in the mode.
bool symmetryHasDiagonal(const SymmetryState& state);

} // namespace ferno
