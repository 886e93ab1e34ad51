#pragma once

// What the command receivers read from a post, with the defaults they use
// when a value is missing or of another type.

#include "base/NotificationCenter.h"

#include <string>

namespace ferno::payload {

// "rotateArtwork": "angle" (the menus send 90, -90 and 180); 90 when it is
// missing or not a number.
inline int rotationAngle(const Notification& n) { return n.info<int>("angle").value_or(90); }

// "flipArtwork": horizontal exactly when "axis" is "horizontal", which is
// also what a missing axis means.
inline bool flipsHorizontally(const Notification& n)
{
    return n.info<std::string>("axis").value_or("horizontal") == "horizontal";
}

// "showConvertToTilemapDialog": "layerIndex", else the active layer.
inline int layerIndex(const Notification& n, int activeLayer) { return n.info<int>("layerIndex").value_or(activeLayer); }

} // namespace ferno::payload
