/*
 * Writes one effect's values into an artwork, either into one cel during an edit or back from a
 * kept copy. The first goes through the document and is announced when it lands; the second
 * changes only the artwork it is given and reports whether it did, leaving the write to the
 * caller.
 */
#include "commands/EffectEditSteps.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"

namespace ferno {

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
    const LayerEffect* keptInLayer = findEffectById(kept.layerEffects, effectId);
    bool changed = false;
    const auto restore = [&](std::vector<LayerEffect>& list, const LayerEffect* source) {
        if (!source) return;
        for (LayerEffect& e : list)
            if (e.id == effectId && !(e == *source)) {
                e = *source;
                changed = true;
            }
    };
    // The layer's list comes first, because the cels' lists are compared with it further down.
    restore(layer.effects, keptInLayer);
    for (Frame& f : art.frames) {
        Trace* cel = f.trace(layer.id);
        if (!cel || !cel->effects) continue;
        // Three cases: null when nothing was kept for the frame, an empty optional when its cel
        // had no list, else the list it had.
        const std::optional<LayerEffectList>* keptOverride = nullptr;
        for (const auto& [frameId, effects] : kept.overrides)
            if (frameId == f.id) keptOverride = &effects;
        // What applied to this cel at the start: its own list, else the layer's.
        const LayerEffect* source = keptOverride && *keptOverride ? findEffectById((*keptOverride)->list(), effectId)
                                                                   : keptInLayer;
        // A cel whose kept list lacked the effect is left as it is, even when the layer had it.
        if (!source || !findEffectById(cel->effects->list(), effectId)) continue;
        if (!(*findEffectById(cel->effects->list(), effectId) == *source)) {
            restore(cel->effects->mutableList(), source);
        }
        // The list an edit gave this cel is no longer needed.
        if (keptOverride && !*keptOverride && cel->effects->list() == layer.effects) {
            // For example, an edit from 4 to 7 gave this cel its own list; once 4 is back and the
            // lists match, the cel uses the layer's list again.
            cel->effects.reset();
            changed = true;
        }
    }
    return changed;
}

} // namespace ferno
