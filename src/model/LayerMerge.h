#pragma once

// Which layers a merge can take, for the commands and for the menus that
// offer them. One rule for Merge Down and Merge Selected: a merge keeps what
// the canvas shows, or it is refused with the reason.

#include "model/Artwork.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferno {

// Why the layers at `uppers` cannot be merged into the layer at `base`,
// else nothing. Refused: a layer outside the list; a reference or group
// layer among them; a base that is a mask, a tilemap or a text (its mask
// link, tiles or text would end: the merged pixels cannot be any of them);
// a mask among the uppers that masks none of the merged layers; and shown
// and hidden layers together (through their groups too), since the merged
// picture would either vanish or come to light. Layers all hidden merge
// and stay hidden.
std::optional<std::string> mergeRefusal(const Artwork& artwork, int base, const std::vector<int>& uppers);

// Whether a merge of the layers is offered: two or more, each naming a
// layer that is neither a reference nor a group. Running it may still be
// refused, with mergeRefusal's reason.
bool canMergeLayers(const Artwork& artwork, const std::set<int>& layerIndices);

} // namespace ferno
