#pragma once

// What a tool that samples more than its own layer reads (the magic wand's
// "Selected" and "All", the fill's "Fill All Layers"): the active frame drawn
// as the canvas draws it, at the canvas size, as straight-alpha RGBA.

#include "model/Artwork.h"
#include "model/PixelBuffer.h"

#include <set>

namespace ferno {

// Every shown layer over the background, as the canvas shows the frame.
PixelBuffer shownFramePicture(const Artwork& artwork);
// Only the given layers (indices into artwork.layers; others are passed
// over), each drawn as it is drawn on the canvas.
PixelBuffer layersFramePicture(const Artwork& artwork, const std::set<int>& layerIndices);

} // namespace ferno
