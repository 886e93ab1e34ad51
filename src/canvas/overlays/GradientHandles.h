#pragma once

// The two end handles of the gradient effect edited on the canvas: where
// they sit and which one a press grabs.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "model/Artwork.h"

#include <optional>

namespace ferno {

enum class GradientHandleDragTarget { start, end };

// Reach of a press around a gradient handle, in view points at every zoom.
inline constexpr double gradientHandleReach = 8;

struct GradientHandlePoints {
    Point start; // canvas pixels
    Point end;
};

// The end points of the effect on a layer in the active frame, or none when
// the layer or the effect is not there. Without all four explicit end
// coordinates the line runs through the canvas centre at the effect's angle,
// as long as the canvas diagonal.
std::optional<GradientHandlePoints> gradientHandlePoints(const Artwork& artwork, int layerIndex, const Uuid& effectID);

// The handle a view point grabs; the start handle wins when both are in reach.
std::optional<GradientHandleDragTarget> hitGradientHandle(
    const Artwork& artwork, int layerIndex, const Uuid& effectID, const Rect& canvasRect, double zoom, Point p);

// Moves the grabbed end to the pixel (x, y). A line without all four end
// coordinates first takes the default line, rounded half away from zero.
void dragGradientHandle(LayerEffect& effect, GradientHandleDragTarget target, std::int64_t x, std::int64_t y,
    int canvasWidth, int canvasHeight);

} // namespace ferno
