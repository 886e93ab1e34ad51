#pragma once

// Placing a whole tileset tile on an ordinary layer: the tilemap stamp of the
// pencil and the brush when the active layer is not a tilemap layer.

#include "history/ChangedPixel.h"
#include "model/Artwork.h"

#include <cstdint>
#include <vector>

namespace ferno {

// Division rounding towards negative infinity, so pixels left of or above the
// origin fall in the cell before it.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Copies the tile named by the packed value (flip bits applied) of the
// tileset with this id onto layer L, into the tile cell of the canvas grid
// (tile-sized, from the origin) that holds canvas pixel (x, y). Opaque and
// translucent tile pixels replace the layer's pixels, without ink; fully
// transparent ones are skipped. Returns the pixels that changed, in cel
// coordinates with their colours before and after, so the stroke can take
// them into its undo step; empty when nothing was written (a tilemap layer,
// an unknown tileset, tile 0 or an index past the tiles).
std::vector<ChangedPixel> stampTileOntoLayer(
    std::int64_t x, std::int64_t y, std::uint32_t value, const Uuid& tilesetId, Artwork& artwork, int layerIndex);

} // namespace ferno
