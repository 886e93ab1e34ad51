#pragma once

// The group a new layer joins: that of the layer just below the place it is
// put at, the layer it is made from. Put directly above a group's header,
// it stays beside the group, as the header does.

#include "model/Artwork.h"

#include <optional>

namespace ferno {

// `position` is the new layer's index in the list before it is inserted.
inline std::optional<Uuid> groupForLayerAt(const Artwork& art, int position)
{
    if (position < 1 || std::size_t(position) > art.layers.size()) return std::nullopt;
    return art.layers[std::size_t(position - 1)].parentGroupId;
}

} // namespace ferno
