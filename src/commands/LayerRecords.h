#pragma once

// Layers with their cels, kept by a step so that its undo or redo can take
// them out of the document or put them back. Cels are kept under their
// frame's id and layers under their own ids: a step acts on the layers and
// frames it recorded, wherever they are when it runs, and changes nothing
// when they are gone (or, when putting back, already there).

#include "base/Uuid.h"
#include "model/Artwork.h"

#include <optional>
#include <utility>
#include <vector>

namespace ferno {

struct LayerRecord {
    int index = 0; // in the layer list when kept
    ArtworkLayer layer;
    std::vector<std::pair<Uuid, Trace>> cels; // (frame id, cel), in frame order
    // The layers whose mask it was: removing it unlinks them, restoring it
    // links them again.
    std::vector<Uuid> maskOwners;
};

// The layers at the indices (ascending, duplicates and outsiders dropped)
// with their cels in every frame.
std::vector<LayerRecord> keepLayers(const Artwork& artwork, std::vector<int> indices);
// The layer at the index and, for a group, everything inside it.
std::vector<LayerRecord> keepLayerWithContents(const Artwork& artwork, int index);

// Puts the layers back at their indices, lowest first (an index past the
// end appends), and their cels into the frames that still exist. False,
// with nothing changed, when one of the layer ids is already present.
bool restoreLayers(Artwork& artwork, const std::vector<LayerRecord>& records);
// Takes the layers with these ids out, with their cels, and clears mask
// links to them. False, with nothing changed, when one is missing or when
// no layer would be left.
bool removeLayers(Artwork& artwork, const std::vector<Uuid>& layerIds);
std::vector<Uuid> layerIds(const std::vector<LayerRecord>& records);

// One layer's cel in each frame (none where it has none), by frame id.
using CelColumn = std::vector<std::pair<Uuid, std::optional<Trace>>>;
CelColumn keepCelColumn(const Artwork& artwork, const Uuid& layerId);
// Puts the column back in the frames that still exist; false, with
// nothing changed, when the layer is gone.
bool restoreCelColumn(Artwork& artwork, const Uuid& layerId, const CelColumn& column);

// The layer list and every frame, for the steps that rebuild the whole
// structure (Flatten, Merge Visible).
struct StructureSnapshot {
    std::vector<ArtworkLayer> layers;
    std::vector<Frame> frames;

    static StructureSnapshot of(const Artwork& artwork) { return {artwork.layers, artwork.frames}; }
    // Whether the artwork's layer ids and frame ids are this snapshot's,
    // in order.
    bool matches(const Artwork& artwork) const;
    // Puts the layers and frames in; the active frame stays in range.
    void applyTo(Artwork& artwork) const;
};

// The index of the layer with the id, or -1.
int indexOfLayer(const Artwork& artwork, const Uuid& layerId);

} // namespace ferno
