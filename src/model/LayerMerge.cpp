#include "model/LayerMerge.h"

#include <algorithm>

namespace ferno {

std::optional<std::string> mergeRefusal(const Artwork& art, int base, const std::vector<int>& uppers)
{
    const auto inList = [&](int i) { return i >= 0 && std::size_t(i) < art.layers.size(); };
    if (!inList(base) || uppers.empty() || !std::all_of(uppers.begin(), uppers.end(), inList))
        return "No layer to merge";
    const ArtworkLayer& lower = art.layers[std::size_t(base)];
    const auto upper = [&](int i) -> const ArtworkLayer& { return art.layers[std::size_t(i)]; };
    const auto anyUpper
        = [&](auto test) { return std::any_of(uppers.begin(), uppers.end(), [&](int i) { return test(upper(i)); }); };
    if (anyUpper([](const ArtworkLayer& l) { return l.isReference; })) return "Cannot merge reference layer";
    if (lower.isReference) return "Cannot merge into reference layer";
    if (anyUpper([](const ArtworkLayer& l) { return l.isGroup; })) return "Cannot merge a group";
    if (lower.isGroup) return "Cannot merge into a group";
    // The layer a mask masks would lose it.
    if (lower.isMask) return "Cannot merge into a mask layer";
    const auto masksAMergedLayer = [&](const ArtworkLayer& mask) {
        if (lower.maskLayerID == mask.id) return true;
        return anyUpper([&](const ArtworkLayer& l) { return l.maskLayerID == mask.id; });
    };
    if (anyUpper([&](const ArtworkLayer& l) { return l.isMask && !masksAMergedLayer(l); }))
        return "Cannot merge a mask into another layer";
    // Pixels drawn into a tilemap or a text would end its tiles or its text.
    if (lower.isTilemap) return "Cannot merge into a tilemap layer";
    if (lower.isText) return "Cannot merge into a text layer";
    // The merged picture shows as the base does: shown and hidden layers
    // together would lose what is shown or bring out what is hidden. Masks
    // are never drawn themselves, so their own flag plays no part.
    const bool baseShown = art.isLayerEffectivelyVisible(base);
    const bool mixed = std::any_of(uppers.begin(), uppers.end(),
        [&](int i) { return !upper(i).isMask && art.isLayerEffectivelyVisible(i) != baseShown; });
    if (mixed) {
        if (baseShown) {
            // Hidden by a group, not by its own eye: say so.
            const bool ownEye = std::any_of(uppers.begin(), uppers.end(),
                [&](int i) { return !upper(i).isMask && !art.isLayerEffectivelyVisible(i) && !upper(i).isVisible; });
            return ownEye ? "Cannot merge a hidden layer into a shown one"
                          : "Cannot merge a layer in a hidden group into a shown one";
        }
        return lower.isVisible ? "Cannot merge into a layer in a hidden group" : "Cannot merge into a hidden layer";
    }
    return std::nullopt;
}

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
