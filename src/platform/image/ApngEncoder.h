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

// How a frame of an animated PNG lies on the canvas and is drawn: at its
// offset, either replacing what lies below (source) or drawn over it (over:
// fully transparent pixels leave it as it was).
struct ApngRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool blendOver = false;
};

// Writes an animated PNG one frame at a time. Each frame is compressed by
// libpng into a PNG of its own; its image data becomes the IDAT chunks of
// the first frame or the fdAT chunks of a later one, behind an acTL chunk
// after IHDR and one fcTL chunk per frame. The first frame covers the whole
// canvas and is also the default image, so a viewer without animation shows
// it. A frame is left as it is when the next one is drawn unless
// clearPreviousFrame says otherwise.
class ApngWriter {
public:
    // numPlays 0 repeats forever, n plays the animation n times. Throws
    // ImageCodingError (invalidInput) for a size below 1.
    ApngWriter(int width, int height, std::uint32_t numPlays);

    // Adds region.width x region.height straight-alpha RGBA pixels shown for
    // delayNumerator / delayDenominator seconds. Throws ImageCodingError for
    // a region outside the canvas, or a first frame that is not the whole
    // canvas.
    void addFrame(std::span<const std::uint8_t> pixels, const ApngRegion& region,
        std::pair<std::uint16_t, std::uint16_t> delay);
    // The whole canvas, drawn as source.
    void addFrame(std::span<const std::uint8_t> pixels, std::pair<std::uint16_t, std::uint16_t> delay)
    {
        addFrame(pixels, {0, 0, width_, height_, false}, delay);
    }
    // The same with palette indices (one byte a pixel) into the packed RGBA
    // colours of `palette` (at most 256). Every frame of a file is either
    // indexed or RGBA; the file's one palette is the last one given, so each
    // frame's palette must begin with the one before it. Throws
    // ImageCodingError.
    void addIndexedFrame(std::span<const std::uint8_t> indices, const ApngRegion& region,
        std::pair<std::uint16_t, std::uint16_t> delay, std::span<const std::uint32_t> palette);
    // The same for a frame already coded by encodePngIndexed with that palette.
    void addIndexedPng(std::span<const std::uint8_t> png, const ApngRegion& region,
        std::pair<std::uint16_t, std::uint16_t> delay, std::span<const std::uint32_t> palette);
    // The last frame added is cleared to transparent black before the next
    // one is drawn.
    void clearPreviousFrame();
    // The file's bytes; the writer takes no more frames afterwards. Throws
    // ImageCodingError when no frame was added.
    std::vector<std::uint8_t> finish();

private:
    void checkRegion(const ApngRegion& region) const;
    void addCoded(std::span<const std::uint8_t> png, const ApngRegion& region,
        std::pair<std::uint16_t, std::uint16_t> delay);
    void putChunk(const char type[4], std::span<const std::uint8_t> data);

    int width_ = 0;
    int height_ = 0;
    std::uint32_t numPlays_ = 0;
    std::uint32_t frames_ = 0;
    std::uint32_t sequence_ = 0;
    std::size_t actlOffset_ = 0;
    std::size_t lastFctlOffset_ = 0;
    bool finished_ = false;
    bool indexed_ = false;
    std::vector<std::uint32_t> palette_;
    // Where PLTE and tRNS go once the palette is complete: after acTL.
    std::size_t paletteAt_ = 0;
    std::vector<std::uint8_t> out_;
};

} // namespace ferno
