/*
 * Keeps an RgbaImage's pixel buffer at exactly the byte count its sides call for: one constructor
 * allocates it zeroed, the other takes a buffer over and throws if the size differs. Also holds
 * the frame duration lookup and the in-place division of colours by alpha.
 */
#include "platform/image/RgbaImage.h"

#include <algorithm>

#include "platform/image/FrameDelay.h"
#include "platform/image/ImageCodingError.h"

namespace ferno {

RgbaImage::RgbaImage(int width, int height)
    : width(width)
    , height(height)
{
    const auto bytes = checkedRgbaByteCount(width, height);
    if (!bytes) throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Invalid image size");
    pixels.assign(*bytes, 0);
}

RgbaImage::RgbaImage(int width, int height, std::vector<std::uint8_t> pixels)
    : width(width)
    , height(height)
    , pixels(std::move(pixels))
{
    // `this->` matters: the parameter of the same name has already been moved from.
    const auto bytes = checkedRgbaByteCount(width, height);
    if (!bytes || this->pixels.size() != *bytes) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Pixel bytes do not match the image size");
    }
}

int AnimatedFrame::durationMilliseconds() const
{
    return frameDurationMilliseconds(delaySeconds);
}

void unpremultiplyTruncating(std::vector<std::uint8_t>& rgba)
{
    // In whole numbers: a quotient taken in floating point can fall just
    // short of a whole result (33 at alpha 33 gave 254).
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Alpha 0 would divide by zero, and 255 changes nothing.
        if (a == 0 || a == 255) continue;
        // A colour above its alpha would overflow the byte, so it is capped: 200 at alpha 100
        // gives 510, stored as 255.
        for (std::size_t c = 0; c < 3; ++c) rgba[i + c] = std::uint8_t(std::min(rgba[i + c] * 255u / a, 255u));
    }
}

} // namespace ferno
