#pragma once

// What the compositor draws of one frame: one entry per drawable layer,
// bottom first, made from the artwork by buildLayerStack.
//
// Hidden layers stay in the stack (not visible) so that a stroke can swap
// pixels into them in place; a layer without a cel in the frame has no
// entry, except a text layer, which draws its text (and no cels) in every
// frame. A group's own opacity, blend mode and effects never reach its
// children, only its visibility.

#include "base/Uuid.h"
#include "model/Artwork.h"
#include "model/BlendMode.h"
#include "model/PixelBuffer.h"
#include "render/EffectBakeCache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ferno {

struct LayerStackEntry {
    Uuid id;
    PixelBuffer buffer; // the cel's picture with its effects baked in, in the room they draw in
    int offsetX = 0; // canvas position of the buffer's top-left pixel
    int offsetY = 0;
    double opacity = 1.0; // 0...1
    BlendMode blendMode = BlendMode::normal;
    bool isVisible = true; // the layer and every group above it
    int width = 0;
    int height = 0;
    bool isReference = false;
    bool isMask = false;
    std::optional<Uuid> maskLayerID;
    // Tilemap layers: the cel's grid of cell values drawn with the tileset's tiles.
    std::optional<Uuid> tilesetID;
    std::shared_ptr<const std::vector<std::uint32_t>> tilemapGrid;
    int gridWidth = 0;
    int gridHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    std::uint64_t tilemapGridGeneration = 0;
    bool isText = false;
    // A neighbouring frame's picture shown faintly on the canvas, in its
    // place among the layers: drawn only when the options ask for it.
    bool isOnionSkin = false;

    bool isTilemap() const { return tilesetID.has_value(); }
};

// The tiles of one tileset as the compositor reads them.
struct TilesetTiles {
    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<PixelBuffer> tiles;
};

struct LayerStack {
    int width = 0;
    int height = 0;
    int frameIndex = -1;
    std::vector<LayerStackEntry> entries;
    std::unordered_map<Uuid, TilesetTiles> tilesets;
    // Changes whenever what the stack draws changes (within one run only).
    std::uint64_t signature = 0;
    // A layer shows a stand-in picture while its effects bake in the background.
    bool hasPendingBakes = false;

    // The first entry with that id, or null.
    const LayerStackEntry* entry(const Uuid& id) const;
    // The mask an entry names: the first entry with that id marked as a mask.
    const LayerStackEntry* maskOf(const LayerStackEntry& entry) const;
};

// Everything of two entries but their pixels is alike.
bool sameEntryFields(const LayerStackEntry& a, const LayerStackEntry& b);

// The stack of one frame. A frame index outside the frames gives a stack of
// text layers only. Effects are baked through the cache (per layer and
// frame); without a cache they are baked afresh.
LayerStack buildLayerStack(const Artwork& artwork, int frameIndex, EffectBakeCache* bakes = nullptr);

// The canvas's stack, through EffectBakeCache::pictureFor: while a layer's
// bake is on its way the layer keeps the picture `shown` (the stack the
// canvas shows now) has for it, or, new to the canvas, its picture without
// effects; such a stack has hasPendingBakes and a signature of its own.
LayerStack buildCanvasLayerStack(
    const Artwork& artwork, int frameIndex, EffectBakeCache& bakes, const LayerStack& shown);

// The colours of the artwork's active palette, which effects bake with; none
// without one.
std::optional<std::vector<PixelColor>> activeEffectPalette(const Artwork& artwork);

// The room a cel's effects draw in past its picture's edge: as far as they
// reach, inside the canvas. The baked picture starts room.left and room.top
// pixels before the cel's. A tilemap draws its cells at the cel's own place
// and gets none.
EffectRoom celEffectRoom(const Artwork& artwork, const ArtworkLayer& layer, const std::vector<LayerEffect>& effects,
    const PixelBuffer& image, Point position);

// A cel position to a whole canvas pixel (truncated toward zero); positions
// beyond any canvas are held where they can no longer reach it.
int celPixelOffset(double coordinate);

// The 64-bit signature of what a frame shows: per layer its visibility,
// size, kind, opacity, blend mode, mask link, effects, cel position and
// picture (buffer id and generation), tile grid and tileset generations;
// and the active palette when a layer has effects.
std::uint64_t layerSignature(const Artwork& artwork, int frameIndex);

// The signature of the selection: its bounds and the length of its alpha
// map; the same value for every artwork without one.
std::uint64_t selectionSignature(const Artwork& artwork);

} // namespace ferno
