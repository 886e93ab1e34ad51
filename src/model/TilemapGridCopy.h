#pragma once

// The one way a cel's tile grid goes along with a copy of its picture.

#include "model/Trace.h"

namespace ferno {

// Gives `to` the tile grid of `from`: its cells, size and tileset (none when
// `from` has none). A tilemap layer draws its cels from the grid alone, so
// every copy of a cel's picture takes the grid along.
void copyTilemapGrid(const Trace& from, Trace& to);

} // namespace ferno
