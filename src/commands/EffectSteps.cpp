/*
 * Adds effects to layers, removes them again, and keeps the effect lists that an undo restores.
 * Each edit changes a copy of the artwork taken from a CommandFrame and writes it back in one
 * piece, or not at all when nothing was touched. An add and its undo form a pair: keepEffectLists
 * has to run before addEffectsToLayers, because takeBackAddedEffects compares the artwork left
 * after the removal with those earlier lists.
 */
#include "commands/EffectSteps.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

// Runs the change for each effect on its layer, if it is still there, and
// writes once.
void changeLayers(EditorSession& session, const std::vector<PlacedEffect>& effects,
    void (*change)(Artwork&, std::size_t layer, const LayerEffect&))
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    bool changed = false;
    for (const PlacedEffect& placed : effects) {
        if (const auto index = art.layerIndex(placed.layerId)) {
            change(art, *index, placed.effect);
            changed = true;
        }
    }
    // Finding a layer is enough to set the flag, even if the change then alters nothing on it.
    // When every layer is gone, nothing is written.
    if (changed) frame.write(std::move(art));
}

} // namespace

void addEffectsToLayers(EditorSession& session, const std::vector<PlacedEffect>& effects)
{
    changeLayers(session, effects, [](Artwork& art, std::size_t i, const LayerEffect& effect) {
        art.addEffect(int(i), effect);
        art.layers[i].isEffectsExpanded = true;
    });
    // Posted even when no layer was found; the frame used for the write has already ended inside
    // changeLayers.
    CommandFrame(session).announce(aspect::effects);
}

void removeEffectsFromLayers(EditorSession& session, const std::vector<PlacedEffect>& effects)
{
    changeLayers(session, effects,
        [](Artwork& art, std::size_t i, const LayerEffect& effect) { art.removeEffect(int(i), effect.id); });
    // Neither the effect panel nor the canvas handles outlive their effect.
    for (const PlacedEffect& placed : effects) EffectPanelManager::shared().closeIfPresentingEffect(placed.effect.id);
    ToolManager& tools = session.toolManager();
    // Handles are matched by effect id, so one that edits another effect keeps its selection.
    for (auto* handle : {&tools.selectedDynamicLightEffect, &tools.selectedGradientEffect})
        for (const PlacedEffect& placed : effects)
            if (handle->get() && handle->get()->effectID == placed.effect.id) handle->set(std::nullopt);
    CommandFrame(session).announce(aspect::effects);
}

bool KeptEffects::holdsAny() const
{
    if (!layerEffects.empty()) return true;
    // A missing override and an empty one both count as holding nothing.
    for (const auto& [frame, effects] : overrides)
        if (effects && !effects->empty()) return true;
    return false;
}

KeptEffects keepEffects(const Artwork& art, int i)
{
    const ArtworkLayer& layer = art.layers[std::size_t(i)];
    KeptEffects kept {layer.effects, {}};
    for (const Frame& f : art.frames) {
        const Trace* cel = f.trace(layer.id);
        // Each frame gets an entry, so putBackEffects can also clear an override that was made
        // later.
        kept.overrides.emplace_back(f.id, cel ? cel->effects : std::nullopt);
    }
    return kept;
}

// The index must name a layer. Frames added since the lists were kept match no id and keep their
// overrides.
void putBackEffects(Artwork& art, int i, const KeptEffects& kept)
{
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    layer.effects = kept.layerEffects;
    for (const auto& [frameId, effects] : kept.overrides)
        for (Frame& f : art.frames)
            if (f.id == frameId)
                if (Trace* cel = f.trace(layer.id)) cel->effects = effects;
}

EffectListsBefore keepEffectLists(const Artwork& art, const std::vector<PlacedEffect>& effects)
{
    EffectListsBefore before;
    for (const PlacedEffect& placed : effects) {
        const auto index = art.layerIndex(placed.layerId);
        // Several effects on one layer share one entry: effects for layers A, A, B keep two.
        if (!index || std::any_of(before.layers.begin(), before.layers.end(), [&](const EffectListsBefore::Layer& l) {
                return l.id == placed.layerId;
            }))
            continue;
        before.layers.push_back({placed.layerId, keepEffects(art, int(*index)), art.layers[*index].isEffectsExpanded});
    }
    return before;
}

void takeBackAddedEffects(
    EditorSession& session, const std::vector<PlacedEffect>& effects, const EffectListsBefore& before)
{
    removeEffectsFromLayers(session, effects);
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    bool changed = false;
    for (const EffectListsBefore::Layer& kept : before.layers) {
        const auto index = art.layerIndex(kept.id);
        if (!index) continue;
        ArtworkLayer& layer = art.layers[*index];
        // A cel that had no list of its own and is left with an empty one
        // goes back to none (a cel of a layer with effects keeps its list, as
        // every such cel holds one).
        for (const auto& [frameId, override] : kept.effects.overrides) {
            // Only cels that had no list are candidates. Such a cel gets a list of one from an
            // add, is left with an empty one by the removal, and is reset here; if another effect
            // joined meanwhile, the list is not empty and stays.
            if (override) continue;
            for (Frame& f : art.frames)
                if (f.id == frameId)
                    if (Trace* cel = f.trace(layer.id); cel && cel->effects && cel->effects->empty()) {
                        cel->effects.reset();
                        changed = true;
                    }
        }
        if (layer.isEffectsExpanded != kept.expanded) {
            layer.isEffectsExpanded = kept.expanded;
            changed = true;
        }
    }
    if (changed) frame.write(std::move(art));
}

} // namespace ferno
