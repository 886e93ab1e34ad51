#pragma once

// Linked cels seen from any frame, and the cel a first write makes.

#include "model/Artwork.h"

#include <optional>

namespace ferno {

// Copies the picture of the layer's cel in the frame (its image, and a
// tilemap cel's grid) to the cels that show the same picture, as
// Artwork::propagateLinkedCel does from the active frame: those of the same
// content identity or, for a cel without one in a linked or auto-linked
// layer, the shared copies of the same source that have no identity (the
// source included, copies of copies too). A cel made separate, or one before
// an auto-link start, shares nothing and is never written. `layerIsLinked`
// false keeps a cel without identity to itself. Undo and redo write cels of
// frames that may not be active, and reach the same cels the edit reached.
void propagateCelOfFrame(
    Artwork& artwork, const Uuid& layerId, int frameIndex, std::optional<bool> layerIsLinked = std::nullopt);

// The active cel as Artwork::prepareActiveCel leaves it, the document
// unchanged: the stored cel (a tilemap layer's with its grid) or the one a
// first write makes (under an id of its own). None when an index is out of
// range.
std::optional<Trace> preparedActiveCel(const Artwork& artwork, int layerIndex);

} // namespace ferno
