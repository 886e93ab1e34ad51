#pragma once

#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ferno {

// Decodes an uncompressed Windows bitmap: 24-bit and 32-bit pixels, 16-bit
// and 32-bit bit fields (with an alpha mask when the header gives one), and
// 1-, 4- and 8-bit palettes; bottom-up or top-down rows; headers of 40 bytes
// and more. In a 32-bit file without an alpha mask the fourth byte counts as
// alpha only when some pixel sets it, as such files usually leave it 0.
// Run-length and embedded JPEG or PNG bitmaps, and the old 12-byte and OS/2
// headers, are refused as unsupported. Throws ImageCodingError.
RgbaImage decodeBmp(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

// Encodes width x height RGBA pixels (straight alpha) as a 32-bit bitmap with
// a version 4 header and an alpha mask, rows bottom-up, so every byte comes
// back exactly. Bytes beyond width x height x 4 are ignored. Throws
// ImageCodingError (invalidInput) for a size below 1, too few bytes or a file
// above 4 GiB.
std::vector<std::uint8_t> encodeBmp(std::span<const std::uint8_t> pixels, int width, int height);
inline std::vector<std::uint8_t> encodeBmp(const RgbaImage& image)
{
    return encodeBmp(image.pixels, image.width, image.height);
}

} // namespace ferno
