#pragma once

#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <span>

namespace ferno {

// Decodes a baseline or progressive JPEG (grey, YCbCr, RGB, CMYK or YCCK)
// into opaque RGBA and turns it upright by its Exif orientation. A file that
// ends before its last scan is complete is reported as damaged. Throws
// ImageCodingError.
RgbaImage decodeJpeg(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

} // namespace ferno
