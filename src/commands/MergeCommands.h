#pragma once

// Merge Down and Merge Selected: the higher layers drawn, in every frame,
// exactly as the canvas draws them (cel positions, opacity, blend modes,
// masks, effects, text), into the picture of the lowest of them, which
// keeps its blend mode and opacity (its effects and mask baked in, a raster
// layer from then on); the higher layers and the masks of merged layers go.
// A merge keeps what the canvas shows or is refused with the reason, by one
// rule for both (mergeRefusal): layers all hidden merge and stay hidden.
// Linked cels of the lowest layer stay linked only where the merge left
// their pictures alike. Each records one step and returns whether it did.

#include "model/Artwork.h"

#include <optional>
#include <set>
#include <string>

namespace ferno {

class EditorSession;

// The active layer onto the one below it; a refusal shows as a warning on
// the canvas.
bool mergeDown(EditorSession& session);
// The layer at the index (a layers panel row) onto the one below it; the
// merged layer becomes active.
bool mergeDownAt(EditorSession& session, int layerIndex);
// The layers of the multi-selection onto the lowest of them; a refusal
// shows as a warning on the canvas.
bool mergeSelectedLayers(EditorSession& session);

// Why the layer at the index cannot be merged down, else nothing: nothing
// below it, or what mergeRefusal says of the pair.
std::optional<std::string> mergeDownRefusal(const Artwork& artwork, int layerIndex);
// Why the selected layers cannot be merged into the lowest of them, else
// nothing: fewer than two, or what mergeRefusal says of them.
std::optional<std::string> mergeSelectedRefusal(const Artwork& artwork, const std::set<int>& selected);

} // namespace ferno
