#pragma once

// Rewrites the pixels of an artwork for a colour mode: to indexed colour
// against a palette (plainly, or with ordered dithering), to grayscale, back
// to RGBA, and the re-colouring and re-mapping of indexed cels after a
// palette change. Only cels and, in the full conversions, the tiles of the
// tilesets (what tilemap layers show; RGBA only) and the colours of the text
// layers' runs (each mapped as one pixel of it, never dithered) change:
// never the colour mode, the palettes or the other layer fields; the caller
// sets `colorMode` and records the undo.
//
// The artwork conversions visit the layers in list order and, for each, the
// cels of every frame (the active frame first, whose converted cel is then
// propagated to its linked cels; a missing cel is never made). Cels that share one picture
// stay sharing the converted one. The functions keep no state and may run
// on any thread on the caller's own copy; the callbacks run on that thread.

#include "model/Artwork.h"
#include "model/ColorMode.h"
#include "model/Palette.h"
#include "model/PixelBuffer.h"

#include <functional>
#include <limits>
#include <span>

namespace ferno {

// The two nearest palette colours of one RGB value, cached per distinct
// colour by the dithered conversion.
struct DitherMatch {
    int best1 = 0; // palette index of the nearest colour
    int best2 = 0; // palette index of the second-nearest colour
    double dist1 = std::numeric_limits<double>::infinity(); // squared RGB distance to best1
    double dist2 = std::numeric_limits<double>::infinity();
};

namespace ColorModeConverter {

using CancelCheck = std::function<bool()>; // true: stop now
using ProgressReport = std::function<void(double)>; // fraction done, 0...1

// One colour in a mode: RGBA unchanged, grayscale its grey, indexed the
// nearest palette colour (the grey without a palette or colours; transparent
// black for alpha 0; unchanged when only empty slots remain).
PixelColor convertColor(PixelColor color, ColorMode mode, const Palette* palette = nullptr);

// The full conversions answer true when finished and false when cancelled;
// the layers before the cancelled one stay converted, the cancelled layer
// keeps its previous pictures. Progress is reported after each layer.
bool convertToIndexed(
    Artwork& artwork, const Palette& palette, const CancelCheck& isCancelled = {}, const ProgressReport& progress = {});
// Ordered dithering between the two nearest colours (squared RGB distance)
// with a Bayer matrix of size 2, 4 or 8 (any other size uses 4). Alpha is
// kept; transparent pixels are left alone. Cancellation is also checked
// before every row.
bool convertToIndexedDithered(Artwork& artwork, const Palette& palette, int matrixSize,
    const CancelCheck& isCancelled = {}, const ProgressReport& progress = {});
bool convertToGrayscale(Artwork& artwork, const CancelCheck& isCancelled = {}, const ProgressReport& progress = {});
// Drops the index planes; the pixels stay.
void convertToRGBA(Artwork& artwork);
// Repaints indexed cels from their planes with the palette (cels without a
// plane are left alone; no cel is made).
void recolorIndexedCels(Artwork& artwork, const Palette& palette);
// Rebuilds the planes of indexed cels from their pixels.
void remapIndexedCels(Artwork& artwork, const Palette& palette);
// Brings the planes of indexed cels in step with their pixels against the
// artwork's active palette, keeping every entry that names its pixel's
// exact colour in any of the artwork's palettes; nothing without an active
// palette. Pixels never change. The one rule for planes: done after reading
// a file, before writing one and before anything repaints cels from their
// planes, so what was drawn goes into the planes while a cel nobody drew on
// keeps the plane it was stored with, whichever palette that was made for.
void syncStoredIndexPlanes(Artwork& artwork);
// The rule above for one cel, against the palette its pixels were drawn
// with and the artwork's palettes; true when an entry changed.
bool syncStoredIndexPlane(PixelBuffer& image, const Palette& palette, std::span<const Palette> palettes);
// A picture brought in from another colour mode (a cel copied while the
// artwork was Indexed and pasted after it was not) as the artwork holds its
// pictures: no plane outside Indexed; in Indexed, its plane brought into
// step by the rule above against the active palette.
void conformIndexPlane(const Artwork& artwork, PixelBuffer& image);

// The threshold of the Bayer matrix at a pixel, M[y mod n][x mod n] / n².
double ditherThreshold(int matrixSize, int x, int y);
// One buffer's dithered conversion; false (the buffer unchanged) when cancelled.
bool ditherBufferToIndexed(
    PixelBuffer& buffer, const Palette& palette, int matrixSize, const CancelCheck& isCancelled = {});
// One buffer's grayscale conversion.
void convertBufferToGrayscale(PixelBuffer& buffer);

} // namespace ColorModeConverter

} // namespace ferno
