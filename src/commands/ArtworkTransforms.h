#pragma once

// The whole-artwork geometry edits: quarter and half turns, mirrors, a new
// canvas size around an anchor and resampling to a new size, each one canvas
// change (commands/CanvasChange.h) that takes everything drawn along: the
// cels (with their palette-index planes, links, tile cells, effects and
// z-index), the texts (a mirrored text keeps reading forwards, its ink at the
// mirror of its ink; a turned one turns; a scale by a whole factor scales
// it), the reference pictures, the slices, a placed symmetry axis and the
// guides. Turns, mirrors and size changes drop the selection; a scale keeps
// it. Pure value edits: no history, no notices.

#include "canvas/CanvasDisplayOptions.h"
#include "commands/CanvasChange.h"
#include "documents/DialogState.h"
#include "model/Artwork.h"
#include "model/IndexedPixelTransforms.h"
#include "model/ScalingAlgorithm.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ferno {

class FontManager;

// 90 turns clockwise (ArtworkTurn::clockwise), -90 counter-clockwise, 180
// half way; any other angle counts as 90.
ArtworkTurn artworkTurnFromAngle(int angle);

// The largest canvas side the size and scale commands make.
inline constexpr int maxCanvasSide = 4096;

// ---- Whole-artwork edits -----------------------------------------------------
// Guides may be null (no canvas view); they are changed in place. The texts'
// frames are measured with `fonts` (null: the shared library).
void turnArtwork(
    Artwork& artwork, ArtworkTurn turn, std::vector<CanvasGuide>* guides = nullptr, const FontManager* fonts = nullptr);
void flipArtwork(
    Artwork& artwork, bool horizontal, std::vector<CanvasGuide>* guides = nullptr, const FontManager* fonts = nullptr);

// Where the old canvas's top-left lands on the new one; divisions truncate
// toward zero.
std::pair<int, int> anchorOffset(AnchorPoint anchor, int oldWidth, int oldHeight, int newWidth, int newHeight);
// The requested side as the commands use it: at most maxCanvasSide; none
// below 1.
std::optional<int> clampedCanvasSide(std::int64_t requested);

// The change Canvas Size makes: none for a side below 1 or an unchanged
// size. Sides above maxCanvasSide are clamped.
std::optional<CanvasChange> canvasSizeChange(
    const Artwork& artwork, std::int64_t width, std::int64_t height, AnchorPoint anchor);

// False (nothing changed) for a side below 1 or an unchanged size. Sides
// above maxCanvasSide are clamped before anything is allocated.
bool resizeArtworkCanvas(Artwork& artwork, std::int64_t width, std::int64_t height, AnchorPoint anchor,
    std::vector<CanvasGuide>* guides = nullptr);
// False for a side below 1, or when cancelled (the artwork is then half
// done: scale a copy). Scale2x doubles a cel (or a tile) exactly twice its
// size each way; every other case is nearest neighbour. Progress goes from 0
// to 1 by cels. Ask canvasChangeRefusal first: tiles must scale to whole
// pixels. Measures no text, so it may run off the main thread.
bool scaleArtworkCanvas(Artwork& artwork, std::int64_t width, std::int64_t height, ScalingAlgorithm algorithm,
    const std::function<bool()>& isCancelled = {}, const std::function<void(double)>& report = {},
    std::vector<CanvasGuide>* guides = nullptr);
// The memory the pictures of the scaled artwork take beyond those it keeps:
// a flat array and its tile mirror for each resampled cel that holds
// anything (a reference picture at its scaled size), with its index plane,
// and the scaled tiles. 0 for a side below 1.
std::uint64_t scaledCanvasMemory(const Artwork& artwork, std::int64_t width, std::int64_t height);
// The cels a scale resamples.
std::size_t scaledCelCount(const Artwork& artwork);

} // namespace ferno
