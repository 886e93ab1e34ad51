#pragma once

// Reading and replacing one effect of a cel, found by the ids of its layer,
// frame and effect, so an edit still lands on the right effect after layers
// or effects moved, and changes nothing once they are gone.

#include "base/Uuid.h"
#include "model/Artwork.h"
#include "model/LayerEffect.h"

#include <optional>
#include <vector>

namespace ferno {

// The first effect of the list with the id, or null.
const LayerEffect* findEffectById(const std::vector<LayerEffect>& list, const Uuid& id);

// The effect with the effect's id among those that apply to the layer's cel
// in the frame (the layer's own list where the frame has no cel of it);
// none without the layer, frame or effect.
std::optional<LayerEffect> effectInCel(const Artwork& artwork, const Uuid& layerId, const Uuid& frameId, const Uuid& effectId);
// Replaces that effect (the cel gets its own list first; without a cel, in
// the layer's list); false when it is not there or already equal.
bool putEffectInCel(Artwork& artwork, const Uuid& layerId, const Uuid& frameId, const LayerEffect& effect);

} // namespace ferno
