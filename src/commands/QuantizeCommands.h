#pragma once

// Reducing the active cel's colours (Quantize) and making a palette of the
// colours the canvas shows (Generate Palette from Canvas), with the palette
// state step their undo puts back.

#include "base/Uuid.h"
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

// What Generate Palette from Canvas changes: the artwork's whole list and
// choice of palettes (an undo must give the document back as it was, and
// the file keeps every palette it holds), in an Indexed artwork its cels
// (repainted to show the new palette), and the library's choice, by id.
// The library's list is not kept whole: put back, it would take out the
// palettes later edits put in it (the copy a locked palette's edit makes)
// and give the document older copies of its palettes than its own; the
// step puts in or takes out its own palette alone.
struct PaletteState {
    std::optional<Uuid> libraryChoice;
    std::vector<Palette> artworkPalettes;
    std::optional<int> artworkPaletteIndex;
    std::optional<std::vector<Frame>> frames;

    static PaletteState of(const EditorSession& session);
};
// The document first, then the library: `made` put in (where missing) when
// `holdsMade`, else taken out; then the state's choice where its palette is
// in the list.
void restorePaletteState(EditorSession& session, const PaletteState& state, const Palette& made, bool holdsMade);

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
