/*
 * Reports the first reason a layer cannot take a pixel filter, or nothing when it can.
 */
#include "model/PixelFilterTarget.h"

#include "model/Artwork.h"

namespace ferno {

std::optional<std::string> pixelFilterRefusal(const Artwork& artwork, int layerIndex)
{
    // Negative indices are caught before the cast to an unsigned type, and the later checks rely
    // on this range.
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return "No layer is active";
    if (artwork.layers[std::size_t(layerIndex)].isGroup) return groupHasNoPixels;
    if (!artwork.activeCelImage(layerIndex)) return "Nothing is drawn on this layer in this frame";
    return std::nullopt;
}

} // namespace ferno
