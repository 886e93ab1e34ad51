#pragma once

// Animated GIF from straight RGBA frames, coding each frame as the smallest
// rectangle that differs from what a viewer shows after the frame before.

#include "platform/image/GifEncoder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace ferno {

class GifAnimationEncoder {
public:
    enum class Coding {
        changes, // rectangles of change, disposals chosen for them, one global palette where it fits
        wholeFrames, // every frame the whole screen with its own palette (a reference for sizes)
    };

    // loopCount as GifAnimationWriter takes it. Throws ImageCodingError for
    // a screen the format cannot hold.
    GifAnimationEncoder(int width, int height, std::optional<int> loopCount, Coding coding = Coding::changes);

    // A frame of width x height straight RGBA pixels: alpha below 128 is
    // transparent, anything else opaque; a frame of more than 255 colours is
    // reduced as indexFrameForGif reduces it. The frame is held until the
    // next one shows how the viewer must leave it. Throws ImageCodingError
    // for too few pixels.
    void addFrame(std::span<const std::uint8_t> rgba, int delayCentiseconds);
    // Asked as each frame's rows are worked through (in addFrame and
    // finish); when it says so they stop with ImageCodingError (cancelled)
    // and the encoder takes nothing more.
    void stopWhen(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }
    // The file's bytes. Throws ImageCodingError when no frame was added.
    std::vector<std::uint8_t> finish();

private:
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool empty() const { return width <= 0 || height <= 0; }
        std::int64_t area() const { return std::int64_t(width) * height; }
    };

    void emitPending(const Rect& rect, GifDisposal disposal);
    Rect differingFrom(const std::vector<std::uint32_t>& shown) const;

    int width_;
    int height_;
    Coding coding_;
    GifAnimationWriter writer_;
    // What the viewer shows before the pending frame is drawn, and the
    // pending frame itself: 0 for transparent, else 0xff000000 | RGB.
    std::vector<std::uint32_t> shown_;
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint32_t> next_;
    std::function<bool()> cancelled_;
    int pendingDelay_ = 0;
    bool hasPending_ = false;
    // Index 0 is kept for transparency.
    std::vector<GifColor> global_;
    std::unordered_map<std::uint32_t, std::uint8_t> globalIndex_;
};

} // namespace ferno
