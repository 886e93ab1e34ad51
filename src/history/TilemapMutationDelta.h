#pragma once

#include "model/Tileset.h"

#include <cstdint>
#include <vector>

namespace ferno {

// The complete grid of one tilemap cel and its complete tileset, before
// (undo) or after (redo) a tilemap edit. The tileset is matched by its id
// when written back.
struct TilemapMutationDelta {
    std::int64_t layerIndex = 0;
    std::int64_t frameIndex = 0;
    std::vector<std::uint32_t> grid;
    Tileset tileset;
};

} // namespace ferno
