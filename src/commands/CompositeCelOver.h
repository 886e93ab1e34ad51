#pragma once

// The pixel rules of the merges. Both ignore blend modes, effects and cel
// positions: pixel (x, y) of a cel lands on pixel (x, y) of the picture
// below. Arithmetic is in doubles and cuts toward zero, so the bytes are
// the same on every machine.

#include <cstdint>
#include <span>

namespace ferno {

// Lays one layer's cel bytes over a canvas picture of canvasWidth x
// canvasHeight pixels (RGBA, row-major), the cel addressed with the layer's
// width as row length, with the layer's opacity (normal source-over).
// Pixels beyond either byte array are skipped. Used by Flatten and Merge
// Visible.
void compositeCelOver(std::span<std::uint8_t> canvas, int canvasWidth, int canvasHeight, int layerWidth,
    int layerHeight, double opacity, std::span<const std::uint8_t> cel);

// Merge Down's rule: the upper picture (upperWidth wide) over the lower one
// (lowerWidth wide) in place, over the overlapping top-left area. Each
// upper pixel's alpha is first scaled by the opacity and cut to a byte:
// 0 leaves the lower pixel, 255 replaces it, anything else composites.
void mergePictureOver(std::span<std::uint8_t> lower, int lowerWidth, int lowerHeight,
    std::span<const std::uint8_t> upper, int upperWidth, int upperHeight, double opacity);
// The same rule with the upper picture's top-left pixel at (offsetX,
// offsetY) of the lower one; what falls outside the lower one is dropped.
void mergePictureOverAt(std::span<std::uint8_t> lower, int lowerWidth, int lowerHeight,
    std::span<const std::uint8_t> upper, int upperWidth, int upperHeight, double opacity, int offsetX, int offsetY);

} // namespace ferno
