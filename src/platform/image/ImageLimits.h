#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ferno {

// The largest width and height of a decoded still image (inclusive).
inline constexpr int maxImageDimension = 8192;

// What a decoder accepts from a file before it allocates anything. Every size
// read from a file is checked against these, overflow-checked, first.
struct ImageDecodeLimits {
    // Width and height of a picture, of an animation canvas and of a single
    // GIF frame rectangle.
    int maxDimension = maxImageDimension;
    // Pixel bytes of all decoded frames of one file together.
    std::uint64_t maxTotalBytes = std::uint64_t {1} << 30; // 1 GiB
    // Frames of one animation.
    int maxFrames = 10000;
    // Asked as a decoder goes (before each frame, and as a PNG's data is
    // read): true ends the decoding with ImageCodingError (cancelled). None
    // decodes to the end.
    std::function<bool()> cancelled;
};

// Throws ImageCodingError: corrupt for a width or height below 1, tooLarge
// ("Image too large (WxH). Maximum dimension is N") above the limit, or
// when the picture's own bytes pass maxTotalBytes.
void checkImageSize(std::int64_t width, std::int64_t height, const ImageDecodeLimits& limits);
// The same for the sides alone, for a decoder that keeps only a part.
void checkImageSides(std::int64_t width, std::int64_t height, const ImageDecodeLimits& limits);

// Throws ImageCodingError (cancelled) when the limits' cancel says so.
void throwIfCancelled(const ImageDecodeLimits& limits);

// Locale-free decimal text of a number, for messages.
std::string decimalText(std::int64_t value);

} // namespace ferno
