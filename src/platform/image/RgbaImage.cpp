#include "platform/image/RgbaImage.h"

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
    const auto bytes = checkedRgbaByteCount(width, height);
    if (!bytes || this->pixels.size() != *bytes) {
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Pixel bytes do not match the image size");
    }
}

int AnimatedFrame::durationMilliseconds() const
{
    return frameDurationMilliseconds(delaySeconds);
}

} // namespace ferno
