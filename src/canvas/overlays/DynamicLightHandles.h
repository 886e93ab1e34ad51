#pragma once

// The handles of the dynamic light edited on the canvas: where they sit (in
// canvas pixels), which one a press grabs, and what dragging one writes into
// the effect.

#include "base/Geometry.h"
#include "model/Artwork.h"
#include "model/LayerEffect.h"

#include <optional>
#include <string>

namespace ferno {

enum class DynamicLightHandleDragTarget { origin, intensityDot, crosshair, ring };

// Reaches of a press, in view points at every zoom.
inline constexpr double dynamicLightDotReach = 10;
inline constexpr double dynamicLightOriginReach = 14;
inline constexpr double dynamicLightRingBand = 6;

struct DynamicLightHandleGeometry {
    bool diffuse = false;
    Point origin;
    Point coneTip; // 8 pixels along the direction; the origin when diffuse
    Point intensityDot;
    Point crosshair; // the end of the direction line
    double angleRadians = 0; // 0 to the right, growing downward
    Point ringAnchor; // the origin moved right by the magnitude (diffuse)
    double ringRadius = 0; // the magnitude (diffuse), else 0
    int magnitude = 32; // 1...100
};

// Where a light stands: in diffuse mode its origin, else its anchor, each
// coordinate falling back on its own to the default (truncated).
Point dynamicLightAnchor(bool diffuse, const LayerEffect& effect, double defaultX, double defaultY);

// The handles of a light on a layer; the default position is the centre of
// the layer's cel in the active frame. The layer index must name a layer.
DynamicLightHandleGeometry dynamicLightHandleGeometry(const LayerEffect& effect, const Artwork& artwork, int layerIndex);

// The handle a view point grabs, first match winning (intensity dot,
// crosshair, origin; or ring anchor, ring outline, origin when diffuse).
std::optional<DynamicLightHandleDragTarget> hitDynamicLightHandle(
    const DynamicLightHandleGeometry& geometry, const Rect& canvasRect, double zoom, Point p);

// The light at the layer's cel in the active frame with that id (the cel's
// own list when it has one), or none.
std::optional<LayerEffect> effectOnCanvas(const Artwork& artwork, int layerIndex, const Uuid& effectID);

// Drags a handle of `effect` to the canvas position (cx, cy) (unrounded
// canvas pixels) on a canvas of w × h. Absent position, angle, magnitude and
// falloff are filled in first; the position is floored and kept within
// −w…2w, −h…2h.
void dragDynamicLightHandle(LayerEffect& effect, const DynamicLightHandleGeometry& before,
    DynamicLightHandleDragTarget target, double cx, double cy, int w, int h);

// The value label shown while a handle is dragged: "I: 60%" or "M: 32".
std::string dynamicLightValueLabel(const LayerEffect& effect, const DynamicLightHandleGeometry& geometry,
    DynamicLightHandleDragTarget target);

} // namespace ferno
