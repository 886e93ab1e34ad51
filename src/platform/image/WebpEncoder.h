#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ferno {

// How WebP pictures are compressed: lossless, or lossy at a quality of 0.0
// to 1.0 (held within that range; libwebp's 0 to 100).
struct WebpEncoding {
    double quality = 1.0;
    bool lossless = false;
};

// The largest side a WebP picture can have.
inline constexpr int maxWebpDimension = 16383;

// Encodes width x height straight-alpha RGBA pixels as a still WebP.
// Throws ImageCodingError (invalidInput) for a size below 1 or above
// maxWebpDimension, too few bytes, or an encoder failure.
std::vector<std::uint8_t> encodeWebp(std::span<const std::uint8_t> pixels, int width, int height, WebpEncoding encoding);

// Writes an animated WebP one frame at a time, so a caller keeps only the
// frame it is adding. Every frame covers the whole canvas.
class WebpAnimationWriter {
public:
    // loopCount 0 repeats forever; n plays the animation n times. Throws
    // ImageCodingError (invalidInput) for a canvas size the format cannot
    // hold.
    WebpAnimationWriter(int width, int height, int loopCount, WebpEncoding encoding);
    ~WebpAnimationWriter();
    WebpAnimationWriter(const WebpAnimationWriter&) = delete;
    WebpAnimationWriter& operator=(const WebpAnimationWriter&) = delete;

    // Adds a frame of width x height RGBA pixels shown for durationMs (at
    // least 1). Throws ImageCodingError.
    void addFrame(std::span<const std::uint8_t> pixels, int durationMs);
    // The file's bytes; the writer takes no more frames afterwards. Throws
    // ImageCodingError when no frame was added or the encoder fails.
    std::vector<std::uint8_t> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ferno
