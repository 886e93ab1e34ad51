#pragma once

// The layer effects pipeline: a cel's pixels with its effect list baked in,
// effects applied in list order, first to last. The input is never changed;
// the result always has the input's size (nothing is drawn outside it).

#include "base/Geometry.h"
#include "model/LayerEffect.h"
#include "model/PixelBuffer.h"

#include <vector>

namespace ferno {

struct Artwork;

// effects: the cel's effects as they are to be drawn (keyframes already
// resolved, e.g. by Artwork::resolvedEffects); invisible ones are skipped.
// palette: the colours the mirror's palettize option and the dynamic light
// snap to, or null. originX/Y: the cel's position on the canvas; effect
// parameters stored in canvas coordinates are moved into the cel's own.
PixelBuffer applyLayerEffects(const std::vector<LayerEffect>& effects, const PixelBuffer& image,
    const std::vector<PixelColor>* palette, double originX, double originY);

// The colours of the artwork's active palette, or null when it has none.
const std::vector<PixelColor>* effectPaletteColors(const Artwork& artwork);

// The layer's effects at the frame (its cel's override or the layer's own,
// keyframes of that frame applied), drawn over `image` at `position` with
// the artwork's active palette.
PixelBuffer applyLayerEffects(
    const Artwork& artwork, int layerIndex, int frameIndex, const PixelBuffer& image, Point position);

} // namespace ferno
