#pragma once

// The whole document as one value: canvas size and colour mode, palettes,
// frames with their cels, the flat layer list, and the tags, audio tracks,
// tilesets, cutouts, slices, symmetry and selection of the picture. Pixel
// arrays inside are shared between copies until one of them writes.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/ArtworkLayer.h"
#include "model/AudioTrack.h"
#include "model/ColorMode.h"
#include "model/Cutout.h"
#include "model/Cycle.h"
#include "model/Frame.h"
#include "model/Palette.h"
#include "model/Selection.h"
#include "model/Slice.h"
#include "model/SymmetryState.h"
#include "model/Tileset.h"
#include "model/TraceCoordinate.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ferno {

struct Artwork {
    Uuid id = Uuid::random();
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> backgroundColor {0, 0, 0, 0}; // R, G, B, A; used only with 4 or more bytes
    ColorMode colorMode = ColorMode::rgba;
    std::vector<Palette> palettes;
    std::optional<int> activePaletteIndex;
    std::vector<Frame> frames;
    int activeFrameIndex = 0;
    std::vector<Cycle> cycles;
    std::vector<ArtworkLayer> layers;
    std::optional<int> activeLayerIndex;
    std::vector<AudioTrack> audioTracks;
    std::vector<Tileset> tilesets;
    std::vector<Cutout> cutouts;
    std::vector<Slice> slices;
    SymmetryState symmetry;
    std::optional<Selection> selection;
    // Working state of the timeline; not stored.
    std::set<int> selectedFrameIndices;
    std::set<TraceCoordinate> selectedTraceCoordinates;
    std::int64_t nextLayerNumber = 1;
    std::int64_t nextGroupNumber = 1;

    // A new artwork: one empty 100 ms frame and one plain layer "Layer 1".
    // Callers without a size of their own ask for 64 x 64.
    static Artwork make(int width = 64, int height = 64);

    // Gives every layer that is neither a reference layer nor a group the
    // canvas size and re-places its cels to cover the canvas from (0, 0);
    // tilemap layers get a grid that fits the canvas. Run after every read
    // and every change of the canvas size.
    void conformLayersToCanvasSize();

    // Clears the parent link that closes each parentGroupId cycle (a group
    // that names itself included), so walks up the group chain end.
    void breakGroupCycles();

    // Index of the first layer with this id.
    std::optional<std::size_t> layerIndex(const Uuid& layerId) const;
};

// Cells of a tilemap layer over a canvas: canvas / tile per axis, at least 1.
// None when a tile side is absent, below 1 or larger than a document side,
// and the layer is then treated like a plain one.
std::optional<std::pair<int, int>> tilemapGridSize(
    int canvasWidth, int canvasHeight, std::optional<int> tileWidth, std::optional<int> tileHeight);

// Reading ends by breaking group cycles and conforming to the canvas size.
template <> struct JsonCodec<Artwork> {
    static Artwork read(const Json& j, const std::string& path);
    static Json write(const Artwork& a);
};

} // namespace ferno
