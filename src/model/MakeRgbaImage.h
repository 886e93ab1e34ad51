#pragma once

// Flat RGBA bytes of a cel or a flattened frame as an image value that a view
// can draw (the UI layer turns it into a QImage).

#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ferno {

// A width x height image of the first width * height * 4 bytes (r, g, b, a,
// straight alpha, rows from the top), copied so later changes of the bytes do
// not reach it. None for a width or height below 1, a size whose byte count
// overflows, or too few bytes.
std::optional<RgbaImage> makeRgbaImage(std::span<const std::uint8_t> pixels, int width, int height);

} // namespace ferno
