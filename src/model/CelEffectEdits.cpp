#include "model/CelEffectEdits.h"

#include "model/Trace.h"

namespace ferno {

namespace {

std::optional<int> frameIndexOf(const Artwork& art, const Uuid& frameId)
{
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        if (art.frames[f].id == frameId) return int(f);
    return std::nullopt;
}

} // namespace

const LayerEffect* findEffectById(const std::vector<LayerEffect>& list, const Uuid& id)
{
    for (const LayerEffect& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

std::optional<LayerEffect> effectInCel(
    const Artwork& art, const Uuid& layerId, const Uuid& frameId, const Uuid& effectId)
{
    const auto layer = art.layerIndex(layerId);
    const auto frame = frameIndexOf(art, frameId);
    if (!layer || !frame) return std::nullopt;
    // A frame without a cel of the layer (an empty layer) shows the layer's own list.
    const std::vector<LayerEffect> effects = art.effectiveEffects(int(*layer), *frame);
    if (const LayerEffect* e = findEffectById(effects, effectId)) return *e;
    return std::nullopt;
}

bool putEffectInCel(Artwork& art, const Uuid& layerId, const Uuid& frameId, const LayerEffect& effect)
{
    const std::optional<LayerEffect> now = effectInCel(art, layerId, frameId, effect.id);
    if (!now || *now == effect) return false;
    const int layer = int(*art.layerIndex(layerId));
    const int frame = *frameIndexOf(art, frameId);
    if (!art.frames[std::size_t(frame)].trace(layerId)) {
        // No cel to hold a list of its own: the layer's list is what this
        // frame shows, and what a cel drawn here later starts from.
        for (LayerEffect& e : art.layers[std::size_t(layer)].effects)
            if (e.id == effect.id) {
                e = effect;
                return true;
            }
        return false;
    }
    art.makeCelEffectsOverride(layer, frame);
    Trace* cel = art.frames[std::size_t(frame)].trace(layerId);
    if (!cel || !cel->effects) return false;
    for (LayerEffect& e : cel->effects->mutableList())
        if (e.id == effect.id) {
            e = effect;
            return true;
        }
    return false;
}

} // namespace ferno
