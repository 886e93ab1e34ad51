#pragma once

// Which layers a merge can take, for the command and for the menus that
// offer it.

#include "model/Artwork.h"

#include <set>

namespace ferno {

// Whether the layers can be merged into the lowest of them: two or more,
// each naming a layer that is neither a reference nor a group.
bool canMergeLayers(const Artwork& artwork, const std::set<int>& layerIndices);

} // namespace ferno
