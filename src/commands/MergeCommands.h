#pragma once

// Merge Down and Merge Selected: pictures of higher layers laid onto a lower
// layer in every frame (each frame with its own cels, so an animation keeps
// every drawing), the higher layers then removed. Each records one step and
// returns whether it did.

#include "model/Artwork.h"

#include <optional>
#include <string>

namespace ferno {

class EditorSession;

// The active layer onto the one below it. Reference and group layers are
// refused on either side.
bool mergeDown(EditorSession& session);
// The layers of the multi-selection onto the lowest of them; refused with
// fewer than two, or with a reference or group layer among them.
bool mergeSelectedLayers(EditorSession& session);

// The layers panel's checks before Merge Down of the active layer: the
// text its status line shows when the merge cannot be, else nothing.
std::optional<std::string> mergeDownRefusal(const Artwork& artwork, int activeLayerIndex);

} // namespace ferno
