#pragma once

// Answers about every layer at once that follow the chain of its enclosing
// groups, found in one pass over the list: linear however deep the groups
// nest, for whoever asks of them all (a walk per layer with a search per
// step grows with the cube of the depth).

#include "model/Artwork.h"

#include <vector>

namespace ferno {

// Artwork::isLayerEffectivelyVisible of every layer, in list order.
std::vector<bool> effectiveVisibility(const Artwork& artwork);
// Artwork::groupDepth of every layer, in list order.
std::vector<int> groupDepths(const Artwork& artwork);

} // namespace ferno
