#pragma once

// Linked cels seen from any frame, and the cel a first write makes.

#include "model/Artwork.h"

#include <optional>
#include <set>
#include <vector>

namespace ferno {

// The picture a cel shows, as a group: its content identity when it has
// one, else the root of its shared copies (followed through copies of
// copies; a cel that is no copy is its own root). Cels of one layer in one
// group show one picture wherever the layer links its copies.
struct CelGroup {
    Uuid id;
    bool byContent = false;
    friend bool operator==(const CelGroup&, const CelGroup&) = default;
};

// The group of the layer's cel in each frame, in frame order; none where the
// frame has no cel of the layer. One pass over the frames.
std::vector<std::optional<CelGroup>> celGroups(const std::vector<Frame>& frames, const Uuid& layerId);

// The frames whose cels of the layer show one picture with other cels that
// sit at another place (cels linked, or shared copies of a linked layer,
// moved apart). No one picture covers the canvas from its origin for each
// of them: a change of the canvas moves them and keeps their picture whole.
std::set<std::size_t> linkedCelsApart(const std::vector<Frame>& frames, const ArtworkLayer& layer);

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

// Takes the layer's cels in the `leaving` frames out of their groups of
// shared copies before the caller makes them separate, replaces or removes
// them: a copy that stays and was made from a leaving cel (or from a copy of
// one) is tied to its group's root instead, and where the root itself
// leaves, the earliest copy that stays becomes the root of the others. A
// linked cel that stays shows its link's picture: it is never a root, and
// its tie to a leaving cel goes. The leaving cels are left as they are.
// Returns the frames whose cels changed.
std::vector<std::size_t> releaseSharedCopies(
    Artwork& artwork, const Uuid& layerId, const std::set<std::size_t>& leaving);

// The active cel as Artwork::prepareActiveCel leaves it, the document
// unchanged: the stored cel (a tilemap layer's with its grid) or the one a
// first write makes (under an id of its own). None when an index is out of
// range.
std::optional<Trace> preparedActiveCel(const Artwork& artwork, int layerIndex);

} // namespace ferno
