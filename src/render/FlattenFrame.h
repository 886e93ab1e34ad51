#pragma once

#include "model/Artwork.h"

#include <cstdint>
#include <vector>

namespace ferno {

// One frame of an artwork as one flat picture of the canvas size, as the
// compositor makes it for previews and exports: the background colour, then
// every drawn layer with its blend mode, opacity, mask and effects (see
// canvas/Compositor.h); reference layers are left out.
//
// Result: width x height x 4 straight-alpha RGBA bytes, rows from the top;
// empty for a canvas without pixels. A frame index out of range gives the
// background alone. Never fails.
std::vector<std::uint8_t> flattenFrame(int frameIndex, const Artwork& artwork);

} // namespace ferno
