#pragma once

#include "model/Artwork.h"

#include <cstdint>
#include <vector>

namespace ferno {

// One frame of an artwork as one flat picture of the canvas size: the
// background colour, then the cel of every visible layer painted bottom
// (first layer) to top by straight-alpha source-over with the layer's
// opacity. Hidden layers, layers inside a hidden group at any depth, layers
// of opacity 0 and reference layers are left out; blend modes and cel
// opacity are not applied. Layer effects are not drawn yet: the effect
// renderer does not exist, so every cel paints its own pixels.
//
// Result: width x height x 4 straight-alpha RGBA bytes, rows from the top;
// empty for a canvas without pixels. A frame index out of range gives the
// background alone. Never fails.
std::vector<std::uint8_t> flattenFrame(int frameIndex, const Artwork& artwork);

} // namespace ferno
