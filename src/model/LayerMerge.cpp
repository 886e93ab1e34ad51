#include "model/LayerMerge.h"

#include <algorithm>

namespace ferno {

bool canMergeLayers(const Artwork& artwork, const std::set<int>& layerIndices)
{
    if (layerIndices.size() < 2) return false;
    return std::all_of(layerIndices.begin(), layerIndices.end(), [&](int i) {
        if (i < 0 || std::size_t(i) >= artwork.layers.size()) return false;
        const ArtworkLayer& layer = artwork.layers[std::size_t(i)];
        return !layer.isReference && !layer.isGroup;
    });
}

} // namespace ferno
