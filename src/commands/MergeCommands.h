#pragma once

// Merge Down and Merge Selected: the layers drawn together, in every frame,
// exactly as the canvas draws them (cel positions, opacity, blend modes,
// masks, effects, text), into the lowest of them, which then shows that
// picture plainly (full opacity, normal mode, no effects or mask, a raster
// layer); the higher layers and the masks of merged layers go. Hidden
// layers add nothing, unless all of them are hidden: then they are merged
// as if shown and the result stays hidden. Linked cels of the lowest layer
// stay linked only where the merge left their pictures alike. Each records
// one step and returns whether it did.

#include "model/Artwork.h"

#include <optional>
#include <string>

namespace ferno {

class EditorSession;

// The active layer onto the one below it. Reference and group layers are
// refused on either side, a mask below, and a mask above that is not the
// lower layer's.
bool mergeDown(EditorSession& session);
// The layers of the multi-selection onto the lowest of them; refused with
// fewer than two, or with a reference or group layer among them.
bool mergeSelectedLayers(EditorSession& session);

// The layers panel's checks before Merge Down of the active layer: the
// text its status line shows when the merge cannot be, else nothing.
std::optional<std::string> mergeDownRefusal(const Artwork& artwork, int activeLayerIndex);

} // namespace ferno
