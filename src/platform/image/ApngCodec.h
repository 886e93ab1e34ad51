#pragma once

#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <climits>
#include <cstdint>
#include <span>

namespace ferno {

// True when a PNG file declares an animation of two frames or more: an acTL
// chunk before its image data. Reads the chunk headers only.
bool isAnimatedPng(std::span<const std::uint8_t> bytes);

// Decodes up to maxFrames frames of an animated PNG, each composited onto
// the canvas as a viewer shows it: a frame is drawn in its fcTL rectangle,
// replacing what lies there (blend source) or over it (blend over, straight
// alpha), and after it is shown its rectangle is left (dispose none),
// cleared to transparent black (background) or put back as it was before
// (previous; on the first frame this counts as background). The canvas
// starts transparent. A default image that no fcTL precedes is not a frame.
// Each frame carries its delay (delay_num / delay_den seconds, a
// denominator of 0 counting as 100; see FrameDelay.h for a delay of 0).
// A PNG without an animation, or whose animation chunks are in error
// (sequence out of order, a frame outside the canvas or without data, a
// frame count unlike acTL's, a damaged chunk), gives its default image as
// one frame of 0.1 s, upright, as the format tells a decoder to.
// Throws ImageCodingError: corrupt when that default image cannot be read,
// tooLarge above the limits (counted from the chunks present before
// anything is decoded).
AnimatedImage decodeApng(
    std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {}, int maxFrames = INT_MAX);

} // namespace ferno
