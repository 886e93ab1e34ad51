#pragma once

// The colour the canvas shows at a pixel of an artwork's active frame, and
// the layers that paint there, read through the compositor's per-pixel path
// from the same layer stack the canvas draws (blend modes, masks, effects,
// tilemaps and texts as drawn, reference layers on top). A reading costs a
// stack build (pictures shared, effects from the bake cache) and one pass
// through its layers per pixel, never a frame's composite: cheap enough to
// follow the pointer. The eyedropper, the swatch tool, the canvas's hover
// readout and the status bar read it.

#include "model/Artwork.h"
#include "model/PixelColor.h"
#include "render/Compositor.h"
#include "render/EffectBakeCache.h"
#include "render/LayerStack.h"

#include <cstddef>
#include <vector>

namespace ferno {

struct ShownPixel {
    // The composite over the artwork's background colour (straight alpha);
    // transparent black outside the canvas.
    PixelColor color {0, 0, 0, 0};
    // The layers that paint at the pixel, topmost first.
    std::vector<Uuid> layerIds;
};

// Readings of one artwork as it was when they were made: they keep what
// they read, not the artwork, so they may outlive it (readings of a later
// artwork need new ones when its layer signature differs). Effects bake
// through the cache when one is given (the canvas's own holds the bakes it
// shows), else afresh.
class ShownPixels {
public:
    explicit ShownPixels(const Artwork& artwork, EffectBakeCache* bakes = nullptr);

    ShownPixel at(int x, int y, std::size_t maxLayers = 3) const;
    // The layer's own picture at canvas pixel (x, y), as the canvas draws it
    // before blending: a cel's pixels (effects baked), the tiles of a
    // tilemap, the text of a text layer. Transparent where it has none.
    PixelColor layerPixel(int layerIndex, int x, int y) const;
    // The layer signature of the artwork read (render/LayerStack.h).
    std::uint64_t signature() const { return stack_.signature; }

private:
    std::vector<Uuid> layerIds_; // in list order
    LayerStack stack_;
    CompositeOptions options_;
};

// One reading of each kind.
ShownPixel shownPixelAt(
    const Artwork& artwork, int x, int y, EffectBakeCache* bakes = nullptr, std::size_t maxLayers = 3);
PixelColor layerPixelAt(const Artwork& artwork, int layerIndex, int x, int y, EffectBakeCache* bakes = nullptr);

} // namespace ferno
