#pragma once

// The colour the visible layers of the active frame show at one canvas
// pixel, as the eyedropper and the swatch tool pick it: the artwork's
// background colour with every shown layer laid over it in list order
// (source-over, the layer's opacity scaling the pixel's alpha). Blend modes,
// masks, group and cel opacity play no part, and the result is opaque.

#include "model/Artwork.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <functional>

namespace ferno {

// The colour of layer k at (lx, ly) in its cel's own pixels.
using LayerPixelReader = std::function<PixelColor(int k, int lx, int ly)>;

// Layers whose cel (placed at its whole-pixel position) does not cover the
// pixel within the layer's size are passed over. Without a reader the cel's
// own pixel is used.
PixelColor visibleColorAt(
    const Artwork& artwork, std::int64_t px, std::int64_t py, const LayerPixelReader& read = nullptr);

} // namespace ferno
