#pragma once

#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <climits>
#include <cstdint>
#include <span>

namespace ferno {

// Decodes the frames of a GIF file (87a or 89a), each composited onto the
// logical screen as a viewer shows it: frames drawn at their offsets and
// clipped to the screen, transparent indices leaving what lies below, and
// the disposal of each frame (0 and 1 keep it, 2 clears its rectangle to
// transparent, 3 restores what was there before it) applied before the next
// frame is drawn. The screen starts transparent. A screen of size 0 takes the
// extent of the first frame. Each frame carries its delay (see FrameDelay.h).
// Decoding stops after maxFrames frames; a file without a trailer ends after
// its last complete frame. Throws ImageCodingError: corrupt for a file that
// ends inside a frame or is malformed, tooLarge above the limits.
AnimatedImage decodeGif(
    std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {}, int maxFrames = INT_MAX);

} // namespace ferno
