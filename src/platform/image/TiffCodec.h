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

// The width and height of the first image as it is shown (orientations 5
// to 8 swap the stored sides), from its header alone; none when the bytes
// are no readable TIFF.
std::optional<std::pair<std::int64_t, std::int64_t>> tiffImageSize(std::span<const std::uint8_t> bytes);

// Decodes the first image into straight RGBA, turned upright by its
// orientation (any of the eight). The common layouts (8 and 16 bits of grey,
// grey + alpha, RGB, RGBA; palettes of 1 to 8 bits; in strips or tiles) are
// read as their samples stand, strips a row at a time; libtiff's RGBA reader
// reads the rest. Associated alpha is undone with truncation. A strip or
// tile that cannot be read is the image being damaged (corrupt); a kind
// neither reads is unsupported, with the reason. Throws ImageCodingError.
RgbaImage decodeTiff(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});

// Encodes straight RGBA as an uncompressed 8-bit TIFF with unassociated
// alpha. Throws ImageCodingError (invalidInput) for a size below 1 or too
// few bytes.
std::vector<std::uint8_t> encodeTiff(const RgbaImage& image);

} // namespace ferno
