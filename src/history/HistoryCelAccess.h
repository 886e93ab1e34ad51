#pragma once

// The few cel edits the history's write-back needs: the active cel of a
// layer (created when missing), storing it back with linked-cel copies, and
// replacing a cel's whole content. Small stand-ins over the records' fields
// until the document's own editing operations take their place.

#include "model/Artwork.h"

#include <cstdint>
#include <span>

namespace ferno::historycel {

// The cel of a layer in a frame, or null.
Trace* celAt(Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex);
// The layer's cel in the active frame, created (layer-sized, transparent)
// when missing; for an unknown layer a canvas-sized cel that is not stored.
Trace activeCel(Artwork& artwork, const Uuid& layerId);
// Stores the cel under the layer in the active frame; for a linked layer
// also copies its content into the cels of other frames with the same
// content id (each keeps its own id). Nothing when the active frame is out
// of range.
void setActiveCel(Artwork& artwork, const Trace& cel, const Uuid& layerId);
// Replaces the whole RGBA content of the layer's cel in the active frame.
void replaceActiveCelPixels(Artwork& artwork, std::int64_t layerIndex, std::span<const std::uint8_t> pixels);

} // namespace ferno::historycel
