#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ferno {

// A frame delay as an animated PNG stores it, numerator over denominator
// seconds: whole milliseconds over 1000 (rounded, at least 1), coarser units
// for delays beyond 65.535 s, capped at 65535 s.
std::pair<std::uint16_t, std::uint16_t> apngDelayFraction(double seconds);

// Writes an animated PNG one frame at a time. Each frame is compressed by
// libpng into a PNG of its own; its image data becomes the IDAT chunks of
// the first frame or the fdAT chunks of a later one, behind an acTL chunk
// after IHDR and one fcTL chunk per frame (the whole canvas, dispose none,
// blend source). The first frame is also the default image, so a viewer
// without animation shows it.
class ApngWriter {
public:
    // numPlays 0 repeats forever, n plays the animation n times. Throws
    // ImageCodingError (invalidInput) for a size below 1.
    ApngWriter(int width, int height, std::uint32_t numPlays);

    // Adds width x height straight-alpha RGBA pixels shown for
    // delayNumerator / delayDenominator seconds. Throws ImageCodingError.
    void addFrame(std::span<const std::uint8_t> pixels, std::pair<std::uint16_t, std::uint16_t> delay);
    // The file's bytes; the writer takes no more frames afterwards. Throws
    // ImageCodingError when no frame was added.
    std::vector<std::uint8_t> finish();

private:
    void putChunk(const char type[4], std::span<const std::uint8_t> data);

    int width_ = 0;
    int height_ = 0;
    std::uint32_t numPlays_ = 0;
    std::uint32_t frames_ = 0;
    std::uint32_t sequence_ = 0;
    std::size_t actlOffset_ = 0;
    bool finished_ = false;
    std::vector<std::uint8_t> out_;
};

} // namespace ferno
