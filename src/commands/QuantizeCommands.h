#pragma once

// Reducing the active cel's colours (Quantize) and making a palette of the
// colours the canvas shows (Generate Palette from Canvas), with the palette
// state step their undo puts back.

#include "effects/Quantize.h"
#include "model/Artwork.h"
#include "model/Palette.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;

// Cels of at most this many pixels are quantised at once; larger ones as a job.
inline constexpr std::int64_t quantizeAtOnceLimit = 65536;
// The colours asked of the palette generator.
inline constexpr int generatedPaletteColors = 32;

std::string quantizeJobTitle(QuantizeDither dither);

// At most maxColors opaque colours of the picture's visible pixels: all of
// them in first-found order when they fit, else a median-cut palette.
std::vector<PixelColor> paletteColorsOfImage(const PixelBuffer& image, int maxColors);

// The palette library's list and choice and the artwork's active palette;
// with the artwork's whole list and choice, so that putting the state back
// takes out a palette the artwork gained since (an undo must give the
// document back as it was, and the file keeps every palette it holds).
struct PaletteState {
    std::vector<Palette> libraryPalettes;
    std::optional<int> libraryIndex;
    std::optional<Palette> artworkPalette;
    std::vector<Palette> artworkPalettes;
    std::optional<int> artworkPaletteIndex;

    static PaletteState of(const EditorSession& session);
};
// The document first, then the library.
void restorePaletteState(EditorSession& session, const PaletteState& state);

// False when nothing was done or started (no layer or cel, a locked layer,
// a job already running).
bool quantizeActiveLayer(EditorSession& session, int maxColors, QuantizeAlgorithm algorithm, QuantizeDither dither);
// The layer's cel in the active frame as Quantize with these options would
// leave it, under the layer's own effects as the canvas shows it; none
// without a cel. A cel of more than quantizeAtOnceLimit pixels is shown from
// an evenly sampled copy of at most that many, so the card answers at once.
std::optional<PixelBuffer> quantizePreview(
    const Artwork& artwork, int layerIndex, int maxColors, QuantizeAlgorithm algorithm, QuantizeDither dither);
bool generatePaletteFromCanvas(EditorSession& session);

} // namespace ferno
