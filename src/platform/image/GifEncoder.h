#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

using GifColor = std::array<std::uint8_t, 3>; // red, green, blue

// The largest side a GIF picture can have.
inline constexpr int maxGifDimension = 65535;

// What a viewer does with a frame's rectangle before it draws the next one.
enum class GifDisposal : std::uint8_t {
    leave = 1, // the frame stays; the next one draws over it
    background = 2, // the frame's rectangle is cleared to transparent
};

// One frame's palette indices, LZW-coded as the file stores them (without
// the sub-block framing). The code size is the least that holds the
// largest index, at least 2.
struct GifImageCodes {
    int minCodeSize = 2;
    std::uint8_t largestIndex = 0;
    std::vector<std::uint8_t> bytes;
};
GifImageCodes compressGifIndices(std::span<const std::uint8_t> indices);

// Where a frame lies on the screen and how it is coded.
struct GifFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    GifImageCodes codes;
    // The frame's own colours; empty means the global table given to finish.
    std::vector<GifColor> localPalette;
    std::optional<int> transparentIndex;
    GifDisposal disposal = GifDisposal::leave;
    int delayCentiseconds = 0; // held within 0 to 65535
};

// Writes an animated GIF (89a) one coded frame at a time. The screen
// descriptor and the global colour table are written by finish, so the
// table can grow while frames are added: frames that use it only ever
// address colours added before them.
class GifAnimationWriter {
public:
    // loopCount 0 repeats forever, n > 0 repeats n more times; none writes
    // no loop block, so viewers play the animation once. Throws
    // ImageCodingError (invalidInput) for a screen size the format cannot
    // hold.
    GifAnimationWriter(int width, int height, std::optional<int> loopCount);

    // Throws ImageCodingError (invalidInput) for a rectangle outside the
    // screen, a palette of more than 256 colours, or an index or
    // transparent index outside the frame's palette.
    void addFrame(const GifFrame& frame);
    // The file's bytes, with the given global colour table (at most 256
    // colours; it must hold every index a frame without a local palette
    // uses). The writer takes no more frames afterwards. Throws
    // ImageCodingError when no frame was added.
    std::vector<std::uint8_t> finish(std::span<const GifColor> globalPalette);

    std::size_t frameCount() const { return frames_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::optional<int> loopCount_;
    std::size_t frames_ = 0;
    int largestGlobalIndex_ = -1;
    bool finished_ = false;
    std::vector<std::uint8_t> body_; // every frame's blocks, after the header
};

} // namespace ferno
