#pragma once

// The rules of a document's detached preview window: its title and where
// it opens. Coordinates are the desktop's: origin top-left, y downward.

#include "base/Geometry.h"

#include <string>
#include <string_view>

namespace ferno {

inline constexpr Size floatingCanvasSize {600, 500};
inline constexpr Size floatingCanvasMinimumSize {300, 250};

// The document's name, followed by " — Edited" while it has unsaved changes.
std::string floatingCanvasTitle(std::string_view displayName, bool isDirty);
// The window's frame, centred on the frame of the window it belongs to.
Rect floatingCanvasFrame(const Rect& around);

} // namespace ferno
