#pragma once

#include "base/Geometry.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ferno {

// Decodes a PNG file of any colour type and bit depth (palette, grey,
// grey+alpha, RGB, RGBA; 1 to 16 bits; interlaced or not; tRNS transparency)
// into 8-bit straight-alpha RGBA. 16-bit samples are scaled with rounding.
// An Exif orientation in an eXIf chunk is applied. An animated PNG gives its
// default image. Throws ImageCodingError.
RgbaImage decodePng(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

// Decodes only the rectangle that `part` picks from the picture's width and
// height (clipped to the picture), row by row: the rows it crosses are kept,
// every other row passes through one scratch row, so a picture far larger
// than the part never lies in memory whole. limits.maxDimension bounds the
// picture's sides, limits.maxTotalBytes the rows kept. The stored
// orientation is read as it is (no Exif turn). Throws ImageCodingError.
RgbaImagePart decodePngPart(std::span<const std::uint8_t> bytes,
    const std::function<PixelRect(int width, int height)>& part, const ImageDecodeLimits& limits = {});

// Encodes width x height RGBA pixels (straight alpha) as an 8-bit RGBA PNG.
// Bytes beyond width x height x 4 are ignored. Throws ImageCodingError
// (invalidInput) for a size below 1 or too few bytes.
std::vector<std::uint8_t> encodePng(std::span<const std::uint8_t> pixels, int width, int height);
inline std::vector<std::uint8_t> encodePng(const RgbaImage& image)
{
    return encodePng(image.pixels, image.width, image.height);
}

// Encodes width x height palette indices (one byte each) as an 8-bit
// palette PNG: PLTE from the packed RGBA colours (r | g << 8 | b << 16 |
// a << 24, at most 256), tRNS for their alphas when any is below 255.
// Throws ImageCodingError (invalidInput) for a size below 1, too few
// indices, an empty or too long palette, or an index past it.
std::vector<std::uint8_t> encodePngIndexed(
    std::span<const std::uint8_t> indices, int width, int height, std::span<const std::uint32_t> palette);

} // namespace ferno
