#pragma once

// The layer effects pipeline: a cel's pixels with its effect list baked in,
// effects applied in list order, first to last. The input is never changed;
// the result always has the input's size (nothing is drawn outside it): a
// caller that shows the effects past the cel's edge gives the picture the
// room they reach into first (effectRoom, withRoom).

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

// How far past a picture's edge its visible effects can draw, one after the
// other: an outline's thickness, a blur's radius, a shadow's offset and
// blur, a mirror the picture's extent (with the room the effects before it
// took); colour effects draw on the picture's own pixels.
std::int64_t effectReach(const std::vector<LayerEffect>& effects, int width, int height);

// Transparent pixels added on each side of a cel's picture so that its
// effects draw past its edge as far as they reach, but only where the canvas
// shows them.
struct EffectRoom {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool isEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const EffectRoom&, const EffectRoom&) = default;
};
// The room for a picture of width x height whose top-left pixel lies at
// `origin` on a canvas of canvasWidth x canvasHeight.
EffectRoom effectRoom(
    const std::vector<LayerEffect>& effects, int width, int height, IntPoint origin, int canvasWidth, int canvasHeight);
// The picture with the room around it (the picture itself when none).
PixelBuffer withRoom(const PixelBuffer& image, const EffectRoom& room);

// The colours of the artwork's active palette, or null when it has none.
const std::vector<PixelColor>* effectPaletteColors(const Artwork& artwork);

// The layer's effects at the frame (its cel's override or the layer's own,
// keyframes of that frame applied), drawn over `image` at `position` with
// the artwork's active palette.
PixelBuffer applyLayerEffects(
    const Artwork& artwork, int layerIndex, int frameIndex, const PixelBuffer& image, Point position);

} // namespace ferno
