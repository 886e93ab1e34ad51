#include "commands/EffectEditSteps.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"

namespace ferno {

namespace {

std::optional<int> frameIndexOf(const Artwork& art, const Uuid& frameId)
{
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        if (art.frames[f].id == frameId) return int(f);
    return std::nullopt;
}

const LayerEffect* findEffect(const std::vector<LayerEffect>& list, const Uuid& id)
{
    for (const LayerEffect& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

} // namespace

std::optional<LayerEffect> effectInCel(
    const Artwork& art, const Uuid& layerId, const Uuid& frameId, const Uuid& effectId)
{
    const auto layer = art.layerIndex(layerId);
    const auto frame = frameIndexOf(art, frameId);
    if (!layer || !frame) return std::nullopt;
    // A frame without a cel of the layer (an empty layer) shows the layer's own list.
    const std::vector<LayerEffect> effects = art.effectiveEffects(int(*layer), *frame);
    if (const LayerEffect* e = findEffect(effects, effectId)) return *e;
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

void applyEffectInCel(EditorSession& session, const Uuid& layerId, const Uuid& frameId, const LayerEffect& effect)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (!putEffectInCel(art, layerId, frameId, effect)) return;
    frame.write(std::move(art));
    frame.announce(aspect::effects);
}

bool restoreKeptEffect(Artwork& art, int layerIndex, const KeptEffects& kept, const Uuid& effectId)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return false;
    ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const LayerEffect* keptInLayer = findEffect(kept.layerEffects, effectId);
    bool changed = false;
    const auto restore = [&](std::vector<LayerEffect>& list, const LayerEffect* source) {
        if (!source) return;
        for (LayerEffect& e : list)
            if (e.id == effectId && !(e == *source)) {
                e = *source;
                changed = true;
            }
    };
    restore(layer.effects, keptInLayer);
    for (Frame& f : art.frames) {
        Trace* cel = f.trace(layer.id);
        if (!cel || !cel->effects) continue;
        const std::optional<LayerEffectList>* keptOverride = nullptr;
        for (const auto& [frameId, effects] : kept.overrides)
            if (frameId == f.id) keptOverride = &effects;
        // What applied to this cel at the start: its own list, else the layer's.
        const LayerEffect* source = keptOverride && *keptOverride ? findEffect((*keptOverride)->list(), effectId)
                                                                   : keptInLayer;
        if (!source || !findEffect(cel->effects->list(), effectId)) continue;
        if (!(*findEffect(cel->effects->list(), effectId) == *source)) {
            restore(cel->effects->mutableList(), source);
        }
        // The list an edit gave this cel is no longer needed.
        if (keptOverride && !*keptOverride && cel->effects->list() == layer.effects) {
            cel->effects.reset();
            changed = true;
        }
    }
    return changed;
}

} // namespace ferno
