#pragma once

#include "model/Artwork.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace ferno {

// A decoded still picture as a new artwork: one plain visible layer
// "Layer 1" of the picture's size, one 100 ms frame whose one cel holds the
// pixels at (0, 0), a transparent background, RGBA colour, no palettes and
// symmetry off. Every id is new. The picture's size must be at least 1 x 1.
// `cancelled` (when given) is asked before each row of the cel's tiles;
// true ends it with ReadingCancelled.
Artwork stillImageArtwork(RgbaImage image, const std::function<bool()>& cancelled = {});

// The largest width and height of an imported animation's canvas (inclusive).
inline constexpr int maxImportedAnimationDimension = 4096;

// A frame delay as the imported frame's duration: the delay in whole
// milliseconds, cut toward zero (1.2345 s gives 1234), at least 10. A delay
// that is no finite number gives 100; one past the int range is capped.
std::int64_t importedFrameDurationMilliseconds(double delaySeconds);

// An image file as a new artwork with one layer "Layer 1" and one frame per
// picture of the file: every frame of an animated GIF, PNG or WebP, fully
// composed on the canvas, with its display time in milliseconds (see
// importedFrameDurationMilliseconds; 100 where the file gives none); one
// 100 ms frame for a still picture.
// Each frame holds its own cel (not linked). Nothing when the bytes do not
// decode; throws FileReadTooLargeError naming the reason for a canvas wider
// or taller than 4096 pixels or an animation beyond the frame count or the
// decoders' memory budget.
std::optional<Artwork> importImageAsArtwork(std::span<const std::uint8_t> bytes);

} // namespace ferno
