#pragma once

// Merge Down and Merge Selected: the merged layers drawn, in every frame,
// exactly as the canvas draws them (cel positions, opacity, blend modes,
// masks, effects, text), into the picture of the lowest of them, which
// then is normal at full opacity (its own opacity and mode baked in, its
// effects and mask too, a raster layer from then on); the higher layers and
// the masks of merged layers go. A merge keeps what the canvas shows or is
// refused with the reason, by one rule for both (mergeRefusal, then the
// lowest layer's mode and the layers between): layers all hidden merge and
// stay hidden; a lowest layer in another mode than normal merges only where
// nothing shows below it; Merge Selected across unselected layers puts the
// merged layer where they do not cover or uncover it. Linked cels of the
// lowest layer stay linked only where the merge left their pictures alike.
// Each records one step and returns whether it did.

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
// below it, what mergeRefusal says of the pair, or a mode of the lower
// layer that acts on pixels below it.
std::optional<std::string> mergeDownRefusal(const Artwork& artwork, int layerIndex);
// Why the selected layers cannot be merged, else nothing: fewer than two,
// what mergeRefusal says of them, the lowest one's mode as for Merge Down,
// or an unselected layer between them that overlaps them both ways.
std::optional<std::string> mergeSelectedRefusal(const Artwork& artwork, const std::set<int>& selected);

} // namespace ferno
