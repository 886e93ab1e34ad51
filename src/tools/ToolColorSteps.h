#pragma once

// The undo steps of the drawing colours beside the tool hub's own.

#include "model/PixelColor.h"

namespace ferno {

class ToolManager;

// A colour chosen in one go (a swatch click, a typed hex value): one step of
// its own ("Set Foreground Color" or "Set Background Color") that merges
// with no other, whatever the gradient's stops hold; none when the colour
// stays. Not for use inside a colour drag.
void chooseToolColor(ToolManager& tools, bool background, PixelColor color);

} // namespace ferno
