#pragma once

#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <climits>
#include <cstdint>
#include <span>

namespace ferno {

// Decodes a WebP file (lossy or lossless, with or without alpha) into
// straight-alpha RGBA, turned upright by an Exif orientation in its EXIF
// chunk. Of an animated file it gives the first frame composited on the
// canvas. A still picture decodes in pieces, the limits' cancel asked
// before each; an animation's frames, before each frame. Throws
// ImageCodingError.
RgbaImage decodeWebp(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

// Decodes up to maxFrames frames of a WebP file, each composited to the full
// canvas, with its display time (a duration of 0 counts as 0.1 s). A still
// file gives one frame of 0.1 s. No orientation is applied. Throws
// ImageCodingError.
AnimatedImage decodeWebpAnimation(
    std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {}, int maxFrames = INT_MAX);

// True when the file's header declares an animation.
bool isAnimatedWebp(std::span<const std::uint8_t> bytes);

} // namespace ferno
