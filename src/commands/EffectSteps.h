#pragma once

// The undo and redo actions that put layer effects on layers and take them
// off again. They find layers and effects by id, so a step still acts on the
// right ones after the layers moved; a layer that is gone is skipped.

#include "base/Uuid.h"
#include "model/LayerEffect.h"

#include <optional>
#include <utility>
#include <vector>

namespace ferno {

class EditorSession;
struct Artwork;

struct PlacedEffect {
    Uuid layerId;
    LayerEffect effect;
};

// Appends each effect to its layer (and to the layer's cel overrides),
// shows the layer's effect rows, then posts "effects" once.
void addEffectsToLayers(EditorSession& session, const std::vector<PlacedEffect>& effects);
// Removes each effect, by its id, from its layer and the layer's overrides;
// the canvas handles that edit one of them let go. Then posts "effects" once.
void removeEffectsFromLayers(EditorSession& session, const std::vector<PlacedEffect>& effects);

// A layer's effects as they stood: its own list and each frame's override
// (none where the frame has no cel or the cel has no override).
struct KeptEffects {
    std::vector<LayerEffect> layerEffects;
    std::vector<std::pair<Uuid, std::optional<LayerEffectList>>> overrides; // by frame id

    // Whether any effect was there, in the list or in an override.
    bool holdsAny() const;
    friend bool operator==(const KeptEffects&, const KeptEffects&) = default;
};
KeptEffects keepEffects(const Artwork& artwork, int layerIndex);
// Gives the layer at the index the kept list, and each cel that is still
// there in a kept frame its kept override (none included).
void putBackEffects(Artwork& artwork, int layerIndex, const KeptEffects& kept);

// Adding effects gives each cel of their layers a list of its own and opens
// the layers' effect rows: which cels had no list and whether the rows were
// open, by layer id, so that the add's undo leaves them as they were.
struct EffectListsBefore {
    struct Layer {
        Uuid id;
        KeptEffects effects;
        bool expanded = false;
    };
    std::vector<Layer> layers;
};
EffectListsBefore keepEffectLists(const Artwork& artwork, const std::vector<PlacedEffect>& effects);
// The undo of addEffectsToLayers: the effects go (as removeEffectsFromLayers
// takes them), a cel given its list by the add and left with an empty one
// has none again, and the rows are as they were.
void takeBackAddedEffects(
    EditorSession& session, const std::vector<PlacedEffect>& effects, const EffectListsBefore& before);

} // namespace ferno
