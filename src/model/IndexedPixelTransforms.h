#pragma once

// Pixel transforms that carry a picture's palette-index planes along with
// its pixels: every entry goes where its pixel goes, and a target pixel
// with no source (or past a lagging plane's end) gets 0 until the plane is
// brought into step. Without planes they are the plain transforms.

#include "model/PixelBuffer.h"

#include <cstdint>

namespace ferno {

// A quarter turn either way or a half turn.
enum class ArtworkTurn { clockwise, counterClockwise, half };

PixelBuffer turnedKeepingIndices(const PixelBuffer& image, ArtworkTurn turn);
PixelBuffer flippedKeepingIndices(const PixelBuffer& image, bool horizontal);
// The image drawn at (ox, oy) into a width x height buffer filled with
// `fill` (packed RGBA); pixels outside are cut off. Unfilled at its own
// size and place, the image itself.
PixelBuffer placedKeepingIndices(
    const PixelBuffer& image, int width, int height, int ox, int oy, std::uint32_t fill = 0);
// The same at a cel's offset, truncated toward zero, with a transparent
// background; an offset past any picture side (or not finite) places nothing.
PixelBuffer placedKeepingIndices(const PixelBuffer& image, int width, int height, const Point& offset);
// Nearest neighbour: target (x, y) takes source (x * w / width, y * h / height).
PixelBuffer resizedKeepingIndices(const PixelBuffer& image, int width, int height);
PixelBuffer scale2xKeepingIndices(const PixelBuffer& image);

} // namespace ferno
