#pragma once

// Merge Down and Merge Selected: the higher layers drawn, in every frame,
// exactly as the canvas draws them (cel positions, opacity, blend modes,
// masks, effects, text), into the picture of the lowest of them, which
// keeps its blend mode and opacity (its effects and mask baked in, a raster
// layer from then on); the higher layers and the masks of merged layers go. Hidden
// layers add nothing, unless all of them are hidden: then they are merged
// as if shown and the result stays hidden. Linked cels of the lowest layer
// stay linked only where the merge left their pictures alike. Each records
// one step and returns whether it did.

#include "model/Artwork.h"

#include <optional>
#include <string>

namespace ferno {

class EditorSession;

// The active layer onto the one below it; refused, with a warning on the
// canvas, as mergeDownRefusal says.
bool mergeDown(EditorSession& session);
// The layer at the index (a layers panel row) onto the one below it; the
// merged layer becomes active.
bool mergeDownAt(EditorSession& session, int layerIndex);
// The layers of the multi-selection onto the lowest of them; refused with
// fewer than two, or with a reference or group layer among them.
bool mergeSelectedLayers(EditorSession& session);

// Why the layer at the index cannot be merged down, else nothing: nothing
// below it, a reference or group layer on either side, a mask below or a
// mask above that is not the lower layer's, or a tilemap or text layer
// below (the merge would end its tiles or its text).
std::optional<std::string> mergeDownRefusal(const Artwork& artwork, int layerIndex);

} // namespace ferno
