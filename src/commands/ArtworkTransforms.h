#pragma once

// The whole-artwork geometry edits: quarter and half turns, mirrors, a new
// canvas size around an anchor and resampling to a new size. Each changes
// every cel of every frame and keeps what a cel carries besides its pixels:
// the palette-index planes (so indexed art keeps following palette edits),
// links, tilemap cells (moved, and re-flagged under turns and mirrors) and
// cel effects. Slices and the guides move with the picture; the selection is
// dropped. Pure value edits: no history, no notices.

#include "canvas/CanvasDisplayOptions.h"
#include "documents/DialogState.h"
#include "model/Artwork.h"
#include "model/ScalingAlgorithm.h"

#include <optional>
#include <utility>
#include <vector>

namespace ferno {

// 90 turns clockwise, -90 counter-clockwise, 180 half way; any other angle
// counts as 90.
enum class ArtworkTurn { clockwise, counterClockwise, half };
ArtworkTurn artworkTurnFromAngle(int angle);

// The largest canvas side the size and scale commands make.
inline constexpr int maxCanvasSide = 4096;

// ---- Pixel transforms that carry the index planes along ----------------------
PixelBuffer turnedKeepingIndices(const PixelBuffer& image, ArtworkTurn turn);
PixelBuffer flippedKeepingIndices(const PixelBuffer& image, bool horizontal);
// The image drawn at (ox, oy) into a width x height buffer filled with
// `fill` (packed RGBA); pixels outside are cut off.
PixelBuffer placedKeepingIndices(const PixelBuffer& image, int width, int height, int ox, int oy, std::uint32_t fill = 0);
// Nearest neighbour: target (x, y) takes source (x * w / width, y * h / height).
PixelBuffer resizedKeepingIndices(const PixelBuffer& image, int width, int height);
PixelBuffer scale2xKeepingIndices(const PixelBuffer& image);

// ---- Whole-artwork edits -----------------------------------------------------
// Guides may be null (no canvas view); they are changed in place.
void turnArtwork(Artwork& artwork, ArtworkTurn turn, std::vector<CanvasGuide>* guides = nullptr);
void flipArtwork(Artwork& artwork, bool horizontal, std::vector<CanvasGuide>* guides = nullptr);

// Where the old canvas's top-left lands on the new one; divisions truncate
// toward zero.
std::pair<int, int> anchorOffset(AnchorPoint anchor, int oldWidth, int oldHeight, int newWidth, int newHeight);
// The requested side as the commands use it: at most maxCanvasSide; none
// below 1.
std::optional<int> clampedCanvasSide(std::int64_t requested);

// False (nothing changed) for a side below 1 or an unchanged size. Sides
// above maxCanvasSide are clamped before anything is allocated.
bool resizeArtworkCanvas(Artwork& artwork, std::int64_t width, std::int64_t height, AnchorPoint anchor,
    std::vector<CanvasGuide>* guides = nullptr);
// False for a side below 1. Scale2x doubles a cel exactly twice its size
// each way; every other case is nearest neighbour.
bool scaleArtworkCanvas(Artwork& artwork, std::int64_t width, std::int64_t height, ScalingAlgorithm algorithm,
    std::vector<CanvasGuide>* guides = nullptr);

} // namespace ferno
