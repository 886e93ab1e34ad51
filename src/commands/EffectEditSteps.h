#pragma once

// The writes behind the effect panel's live edits and their undo: each finds
// the layer, frame and effect by id, so it still lands on the right effect
// after layers or effects moved, and changes nothing once they are gone.

#include "base/Uuid.h"
#include "commands/EffectSteps.h"
#include "model/CelEffectEdits.h"
#include "model/LayerEffect.h"

namespace ferno {

class EditorSession;
struct Artwork;

// The same through the document: written, then "effects" posted. Nothing
// when it is gone.
void applyEffectInCel(EditorSession& session, const Uuid& layerId, const Uuid& frameId, const LayerEffect& effect);

// Gives the effect with the id the values it has in `kept`, in the layer's
// own list and in every frame's override where it still is; every other
// effect stays as it is. A cel that had no list of its own in `kept` and
// again holds exactly the layer's list gives it up. False when nothing changed.
bool restoreKeptEffect(Artwork& artwork, int layerIndex, const KeptEffects& kept, const Uuid& effectId);

} // namespace ferno
