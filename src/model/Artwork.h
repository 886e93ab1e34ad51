#pragma once

// The whole document as one value: canvas size and colour mode, palettes,
// frames with their cels, the flat layer list, and the tags, audio tracks,
// tilesets, cutouts, slices, symmetry and selection of the picture. Pixel
// arrays and the slice list inside are shared between copies until one of
// them writes.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/ArtworkLayer.h"
#include "model/AudioTrack.h"
#include "model/ColorMode.h"
#include "model/Cutout.h"
#include "model/Cycle.h"
#include "model/Frame.h"
#include "model/Palette.h"
#include "model/PixelWrite.h"
#include "model/Selection.h"
#include "model/SliceList.h"
#include "model/SymmetryState.h"
#include "model/Tileset.h"
#include "model/TraceCoordinate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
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
    SliceList slices;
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

    // The operations below change the value in place and never record undo
    // steps or post notifications: their callers do. An index outside its
    // list changes nothing; queries answer with their empty or cautious value.

    // ---- Frames (ArtworkFrames.cpp) ------------------------------------------

    // A new empty frame at `position` (0...frame count). Background layers get
    // a copy of the following frame's cel (the last frame's at the end);
    // linked and auto-link layers get a shared copy of it instead.
    void insertFrame(int position, std::int64_t duration);
    // Never deletes the last remaining frame.
    void deleteFrame(int frameIndex);

    // ---- Layers and groups (ArtworkLayers.cpp) -------------------------------

    static constexpr std::size_t maxLayerCount = 50;

    // Appends a plain layer and makes it active; nothing with 50 or more
    // layers. Without a name it is "Layer n" from nextLayerNumber.
    void addLayer(std::optional<std::string> name = std::nullopt);
    // Appends a tilemap layer over the given tileset (a new one when the id
    // names none) with a cel of empty cells in the active frame.
    void addTilemapLayer(std::optional<std::string> layerName, int tileWidth, int tileHeight,
        std::optional<Uuid> tilesetId = std::nullopt, std::optional<std::string> tilesetName = std::nullopt);
    // Puts the layers in a new top-level group just above the highest of
    // them; the group's position, or none for no layers.
    std::optional<int> groupLayers(std::optional<std::string> name, std::vector<int> layerIndices);
    // Direct children, in list order.
    std::vector<int> childLayerIndices(const Uuid& groupId) const;
    // Every layer inside the group, depth first (each child followed by its own descendants).
    std::vector<int> descendantIndices(const Uuid& groupId) const;
    // Number of enclosing groups; 0 outside the list.
    int groupDepth(int layerIndex) const;

    // Removes the layer (a group with everything inside it) and its cels.
    // Never removes the last layer.
    void deleteLayer(int layerIndex);
    // A copy above the layer (a group is copied with its contents), made
    // active; its index, or none.
    std::optional<int> duplicateLayer(int layerIndex);
    std::optional<int> duplicateGroup(int layerIndex);

    // Visibility and lock through the enclosing groups. Outside the list: not
    // visible, locked.
    bool isLayerEffectivelyVisible(int layerIndex) const;
    bool isLayerEffectivelyLocked(int layerIndex) const;
    // The rows of the layers panel and the timeline: every layer not inside a
    // collapsed group, ascending.
    std::vector<int> displayedLayerIndices() const;

    // ---- Layer and cel effects (ArtworkEffects.cpp) ---------------------------

    // The cel's own list when it has one, else the layer's.
    std::vector<LayerEffect> effectiveEffects(int layerIndex, int frameIndex) const;
    // What rendering applies: the visible effective effects, each with this
    // frame's keyframe (if any) folded in.
    std::vector<LayerEffect> resolvedEffects(int layerIndex, int frameIndex) const;
    void makeCelEffectsOverride(int layerIndex, int frameIndex);
    void makeAllCelEffectsOverrides(int layerIndex);
    void addEffect(int layerIndex, const LayerEffect& effect);
    void insertEffect(int layerIndex, const LayerEffect& effect, int position);
    void appendEffects(int layerIndex, const std::vector<LayerEffect>& effects);
    void moveEffect(int layerIndex, int from, int to);
    void removeEffect(int layerIndex, const Uuid& effectId);
    void removeAllEffects(int layerIndex);

    // ---- Active cel access and pixel writes (ArtworkCels.cpp) ----------------
    // The active cel of a layer is its cel in the frame at activeFrameIndex.

    // A copy of the active cel, or none.
    std::optional<Trace> activeCelIfExists(const Uuid& layerId) const;
    // A copy of the active cel; a missing one is made and stored first. A
    // made cel is empty (a tilemap layer's has the layer's empty grid), except
    // in a linked layer, where it is one more shared copy of the picture the
    // layer's other cels show (so an edit adds to that picture and reaches
    // them). setPixel and prepareActiveCel make missing cels the same way.
    Trace activeCel(const Uuid& layerId);
    // Stores the cel as the layer's active cel and propagates it to linked cels.
    void setActiveCel(Trace cel, const Uuid& layerId);
    // Writes one pixel (making the cel when missing), raises `generation`,
    // propagates.
    void setPixel(int layerIndex, int x, int y, PixelColor color);

    // ---- Linked cels (ArtworkCels.cpp) ----------------------------------------

    // Copies the active cel's picture (a tilemap cel's grid too) to the cels
    // that show it (see propagateCelOfFrame), never to one made separate or
    // one before an auto-link start; `layerIsLinked` false keeps it to itself.
    void propagateLinkedCel(const Uuid& layerId, std::optional<bool> layerIsLinked = std::nullopt);
    // One new link group over those frames showing the first one's picture.
    void linkCels(const Uuid& layerId, std::vector<int> frameIndices);
    void unlinkCel(const Uuid& layerId, int frameIndex);

    // ---- Tool pixel-write protocol (ArtworkCels.cpp) ---------------------------
    // A stroke event: prepareActiveCel, writePixel for each pixel,
    // commitActiveCelChange once.

    // Makes the missing cel (a tilemap cel with its grid); whether the layer is linked or auto-linked.
    bool prepareActiveCel(int layerIndex);
    // Flat array, tile, dirty flag and rectangles only; no cel is made.
    void writePixel(int layerIndex, int x, int y, PixelColor color);
    // `generation` + 1 and one propagation.
    void commitActiveCelChange(int layerIndex, bool layerIsLinked);
    // All three steps for a batch in cel coordinates; a later entry for a pixel wins.
    void setPixels(int layerIndex, std::span<const PixelWrite> batch);
    // Runs an in-place edit of the cel's image with mutation tracking, then
    // brings the tiles over the changed area along. False (nothing run)
    // without a cel in the active frame.
    bool mutateActiveCelImage(int layerIndex, const std::function<void(PixelBuffer&)>& edit);
    // Transparent black outside the cel or without one.
    PixelColor pixel(const Uuid& layerId, int x, int y) const;
    std::optional<PixelBuffer> activeCelImage(int layerIndex) const;
    // (0, 0) without a cel.
    Point activeCelPosition(int layerIndex) const;
    void clearActiveCelDirtyState(int layerIndex);
    void clearActiveFrameDirtyState();
    // New RGBA content: bytes of the layer's size become a new image when the
    // cel's differs, bytes of the image's size replace it in place; any other
    // count changes nothing.
    void replaceActiveCelPixels(int layerIndex, std::span<const std::uint8_t> rgba);
    // Grows the cel to cover both its own rectangle and the canvas. A layer
    // never grows past maxDocumentSide a side (a file could not hold it):
    // then nothing changes and the message says why. None otherwise.
    std::optional<std::string> expandActiveCelToCanvas(int layerIndex);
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
