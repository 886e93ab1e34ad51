#pragma once

// The input events the canvas understands, in the vocabulary of the core:
// view points (y down), the shared modifier bits and US-layout key codes.
// The widget translates its toolkit's events into these.

#include "base/Geometry.h"
#include "tools/ModifierFlags.h"

#include <cstdint>
#include <string>

namespace ferno {

enum class PointerDevice {
    mouse,
    // A pen touching or moving over a tablet.
    tabletPoint,
    // A pen entering or leaving the tablet's range.
    tabletProximity,
};

struct PointerEvent {
    Point location; // view coordinates
    ModifierFlags modifiers;
    double timestamp = 0; // seconds
    // A mouse reports full pressure while a button is down.
    float pressure = 1;
    float tiltX = 0;
    float tiltY = 0;
    PointerDevice device = PointerDevice::mouse;
    // Movement since the previous event, in view points (the hand tool pans by it).
    Size delta {0, 0};
    // A mouse event the toolkit made up from a pen event it already delivered.
    bool synthesizedFromPen = false;
};

struct CanvasKeyEvent {
    std::uint16_t keyCode = 0;
    ModifierFlags modifiers;
    // What the key types, and what it types without Ctrl, Alt and Meta
    // (empty for keys that type nothing).
    std::string characters;
    std::string charactersIgnoringModifiers;
};

struct ScrollEvent {
    Point location;
    ModifierFlags modifiers;
    double deltaX = 0;
    double deltaY = 0;
};

enum class GesturePhase { none = 0, began = 1, stationary = 2, changed = 4, ended = 8, cancelled = 16, mayBegin = 32 };

struct MagnifyEvent {
    Point location;
    double magnification = 0;
    GesturePhase phase = GesturePhase::none;
};

} // namespace ferno
