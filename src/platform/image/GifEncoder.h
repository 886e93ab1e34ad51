#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

using GifColor = std::array<std::uint8_t, 3>; // red, green, blue

// The largest side a GIF picture can have.
inline constexpr int maxGifDimension = 65535;

// Writes an animated GIF (89a) one indexed frame at a time, so a caller
// keeps only the frame it is adding. Every frame covers the whole screen,
// carries its own colour table, and is cleared before the next one is drawn
// (disposal 2), so transparent pixels never show an earlier frame.
class GifAnimationWriter {
public:
    // loopCount 0 repeats forever, n > 0 repeats n more times; none writes
    // no loop block, so viewers play the animation once. Throws
    // ImageCodingError (invalidInput) for a screen size the format cannot
    // hold.
    GifAnimationWriter(int width, int height, std::optional<int> loopCount);
    ~GifAnimationWriter();
    GifAnimationWriter(const GifAnimationWriter&) = delete;
    GifAnimationWriter& operator=(const GifAnimationWriter&) = delete;

    // Adds a frame of width x height palette indices over 1 to 256 colours;
    // pixels of the transparent index, when given, are left clear. The delay
    // is in hundredths of a second, held within 0 to 65535. Throws
    // ImageCodingError (invalidInput) for too few indices, an index outside
    // the palette or a palette of the wrong size.
    void addFrame(std::span<const std::uint8_t> indices, std::span<const GifColor> palette,
        std::optional<int> transparentIndex, int delayCentiseconds);
    // The file's bytes; the writer takes no more frames afterwards. Throws
    // ImageCodingError when no frame was added.
    std::vector<std::uint8_t> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ferno
