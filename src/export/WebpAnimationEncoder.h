#pragma once

// Animated WebP from straight RGBA frames. Each frame is coded as the
// rectangle FrameChanges finds (offsets rounded down to even, as the format
// stores them; the first frame too, over the transparent canvas), the frame
// before cleared once it has shown where that leaves the smaller rectangle,
// and drawn over what lies below where every changed pixel is opaque, so
// unchanged pixels inside can be left transparent: lossless or lossy, alpha
// is coded exactly, so those pixels keep what the viewer already shows. A
// frame that changes nothing lengthens the one before.
// The rectangles are coded on worker threads, a few frames in flight at
// once, and put into the file in frame order.

#include "platform/image/WebpEncoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ferno {

class WebpAnimationEncoder {
public:
    // loopCount as WebpAnimationMux takes it. threads 0 uses the machine's
    // cores (at most 8). Throws ImageCodingError for a canvas the format
    // cannot hold.
    WebpAnimationEncoder(int width, int height, int loopCount, WebpEncoding encoding, unsigned threads = 0);
    ~WebpAnimationEncoder();
    WebpAnimationEncoder(const WebpAnimationEncoder&) = delete;
    WebpAnimationEncoder& operator=(const WebpAnimationEncoder&) = delete;

    // Adds a frame of width x height pixels shown for durationMs (held
    // within 1 and maxWebpFrameDurationMs). Throws ImageCodingError.
    void addFrame(std::span<const std::uint8_t> rgba, int durationMs);
    // The file's bytes. Throws ImageCodingError when no frame was added or a
    // frame could not be coded.
    std::vector<std::uint8_t> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ferno
