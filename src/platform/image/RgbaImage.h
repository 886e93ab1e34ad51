#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

// A decoded picture: rows from the top, 4 bytes a pixel in the order R, G, B,
// A, straight (not premultiplied) alpha, no padding between rows. Pixels with
// alpha 0 may carry zero colour bytes.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage() = default;
    // A fully transparent image; the size is checked (ImageCodingError when
    // negative or when the byte count would overflow).
    RgbaImage(int width, int height);
    RgbaImage(int width, int height, std::vector<std::uint8_t> pixels);

    std::uint8_t* pixel(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const
    {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * 4; }

    bool operator==(const RgbaImage&) const = default;
};

// A rectangle of a picture decoded alone, with the size of the whole picture.
struct RgbaImagePart {
    int imageWidth = 0;
    int imageHeight = 0;
    // Where the part's top-left pixel lies in the picture.
    int x = 0;
    int y = 0;
    // Empty when the rectangle missed the picture.
    RgbaImage image;
};

// Straight colour from premultiplied RGBA, in place: each colour channel of
// a pixel with alpha 1 to 254 becomes min(c / (a / 255), 255) in double
// precision, truncated.
void unpremultiplyTruncating(std::vector<std::uint8_t>& rgba);

// One picture of an animation with the time it stays on screen.
struct AnimatedFrame {
    RgbaImage image;
    // The display time in seconds as an image decoder reports it (see
    // FrameDelay.h for how a file's delay field becomes this value).
    double delaySeconds = 0.1;
    // The raw delay field of a GIF frame in hundredths of a second; absent
    // when the frame had no graphic control extension or the file is no GIF.
    std::optional<int> gifDelayCentiseconds;

    // The display time in whole milliseconds, at least 10.
    int durationMilliseconds() const;
};

// Every frame of an animated file, each composited to the full canvas size.
struct AnimatedImage {
    int width = 0;
    int height = 0;
    std::vector<AnimatedFrame> frames;
};

// Number of bytes of a width x height RGBA image, or nothing when a size is
// negative or the count does not fit in size_t.
std::optional<std::size_t> checkedRgbaByteCount(std::int64_t width, std::int64_t height);

} // namespace ferno
