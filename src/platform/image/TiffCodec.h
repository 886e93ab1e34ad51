#pragma once

// TIFF through libtiff, from and to memory: the format other programs put
// on the clipboard beside (or instead of) PNG, and a cutout file format.
// Sizes are read from the header and checked before any pixel is read.

#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ferno {

// Whether the bytes start like a TIFF file (either byte order, classic or big).
bool looksLikeTiff(std::span<const std::uint8_t> bytes);

// The width and height of the first image, from its header alone; none
// when the bytes are no readable TIFF.
std::optional<std::pair<std::int64_t, std::int64_t>> tiffImageSize(std::span<const std::uint8_t> bytes);

// Decodes the first image into straight RGBA, upright. Associated alpha is
// undone with truncation. Throws ImageCodingError.
RgbaImage decodeTiff(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

// Encodes straight RGBA as an uncompressed 8-bit TIFF with unassociated
// alpha. Throws ImageCodingError (invalidInput) for a size below 1 or too
// few bytes.
std::vector<std::uint8_t> encodeTiff(const RgbaImage& image);

} // namespace ferno
