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

// The longest a frame of an animated WebP can show, in milliseconds.
inline constexpr int maxWebpFrameDurationMs = 0xFFFFFF;

// Where and how a frame of an animated WebP meets the canvas.
struct WebpFrameInfo {
    int x = 0, y = 0; // even
    int durationMs = 1; // 1 to maxWebpFrameDurationMs
    bool blendOver = false; // drawn over what lies below; else it replaces it
    bool clearAfter = false; // its rectangle is cleared to transparent once it has shown
};

// Puts frames that encodeWebp has coded together into an animated WebP, in
// the order they are added; it keeps only their coded bytes.
class WebpAnimationMux {
public:
    // loopCount 0 repeats forever; n plays the animation n times. Throws
    // ImageCodingError (invalidInput) for a canvas size the format cannot
    // hold.
    WebpAnimationMux(int width, int height, int loopCount);
    ~WebpAnimationMux();
    WebpAnimationMux(const WebpAnimationMux&) = delete;
    WebpAnimationMux& operator=(const WebpAnimationMux&) = delete;

    // Throws ImageCodingError for a frame that is not a still WebP, lies
    // outside the canvas or at an odd offset.
    void addFrame(std::span<const std::uint8_t> coded, const WebpFrameInfo& info);
    // The file's bytes; the mux takes no more frames afterwards. Throws
    // ImageCodingError when no frame was added.
    std::vector<std::uint8_t> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ferno
