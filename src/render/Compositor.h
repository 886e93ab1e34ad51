#pragma once

// The one compositor of the program: it lays the layers of a stack over
// each other into straight-alpha RGBA pixels of the canvas size. The canvas,
// the preview, thumbnails and every exporter call it, so an exported frame
// shows exactly what the canvas shows, minus reference layers.
//
// Bottom to top, a layer that is visible, has an opacity above 0 and is
// neither a mask nor a reference layer is blended with its blend mode and
// opacity; when it names a mask layer (an entry marked as a mask), the
// mask's alpha at each canvas pixel scales its coverage and nothing of it
// shows outside the mask's picture. Mask layers are never drawn themselves.
// Tilemap layers draw their grid with their tileset's tiles. Reference
// layers are drawn on top, at their opacity, only when asked (the canvas).
// Onion-skin entries are drawn, with normal blending, where they lie in the
// stack, only when asked (the canvas).
//
// Rows are shared out over the machine's cores; the inner loops choose the
// blend mode once per run of pixels and allocate nothing.

#include "base/Geometry.h"
#include "render/LayerStack.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ferno {

struct CompositeOptions {
    bool drawReferenceLayers = false; // on the canvas only
    std::array<std::uint8_t, 4> background {0, 0, 0, 0}; // what lies under the bottom layer
    bool drawOnionSkins = false; // on the canvas only, where the stack places them
};

// Recomposites the region (clamped to the canvas) of a picture of
// stack.width x stack.height pixels; pixels outside the region are left
// alone. A canvas span shorter than the picture does nothing.
void compositeRegion(const LayerStack& stack, const PixelRect& region, std::span<std::uint8_t> canvas,
    const CompositeOptions& options = {});

// What compositeRegion draws, in order: the composited layers bottom first,
// then the reference layers when the options draw them.
std::vector<const LayerStackEntry*> compositeStepEntries(const LayerStack& stack, const CompositeOptions& options = {});

// compositeRegion through steps [firstStep, endStep) of that list only. From
// step 0 the region starts from the background; from a later step it starts
// from what the canvas holds there, which must be a picture of the steps
// below made by this call (the bytes are then those of a whole composite).
void compositeRegionSteps(const LayerStack& stack, const PixelRect& region, std::span<std::uint8_t> canvas,
    std::size_t firstStep, std::size_t endStep, const CompositeOptions& options = {});

// The pixel compositeRegion makes at canvas pixel (x, y), made alone: the
// same pass through the layers over that one pixel, for readouts that follow
// the pointer. Transparent outside the canvas.
std::array<std::uint8_t, 4> compositePixel(const LayerStack& stack, int x, int y, const CompositeOptions& options = {});

// What an entry's own picture holds at canvas pixel (x, y), before its
// opacity, blend mode and mask: its cel (effects baked), its tiles or its
// text; transparent outside it.
std::array<std::uint8_t, 4> entryPixel(const LayerStack& stack, const LayerStackEntry& entry, int x, int y);

// The entries compositeRegion draws that paint at (x, y) (their picture is
// not transparent there, nor their mask), topmost first, at most maxCount.
std::vector<const LayerStackEntry*> entriesPaintingAt(
    const LayerStack& stack, int x, int y, std::size_t maxCount, const CompositeOptions& options = {});

// The whole picture of the stack: width x height x 4 bytes, rows from the top.
std::vector<std::uint8_t> compositeStack(const LayerStack& stack, const CompositeOptions& options = {});

// One frame of an artwork as previews and exports show it (no reference
// layers). Effects are baked through the cache when one is given.
std::vector<std::uint8_t> compositeFrame(
    const Artwork& artwork, int frameIndex, const CompositeOptions& options = {}, EffectBakeCache* bakes = nullptr);

} // namespace ferno
