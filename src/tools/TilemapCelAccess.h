#pragma once

// The cel a tilemap write goes into, made when the frame has none.

#include "model/Artwork.h"

#include <cstdint>

namespace ferno {

// The active cel of the layer at the index, made when missing, with the
// layer's empty grid when it has none; nullptr for an index out of range.
Trace* writableTilemapCel(Artwork& artwork, int layerIndex);
// Whether the cel's own grid has the cell.
bool celHoldsCell(const Trace& cel, std::int64_t cx, std::int64_t cy);

} // namespace ferno
