#pragma once

// Flat RGBA bytes (straight alpha, rows from the top) as a QImage a view
// can draw, made by makeRgbaImage: the one place the UI turns pixel bytes
// into pictures, so every view takes the same checks.

#include <QImage>

#include <cstdint>
#include <span>

namespace ferno {

struct RgbaImage;

// A width x height picture of the first width * height * 4 bytes, owning a
// copy of them (later changes of the bytes do not reach it). A null image
// for a width or height below 1, a size whose byte count overflows, or too
// few bytes: callers draw nothing.
QImage rgbaPicture(std::span<const std::uint8_t> pixels, int width, int height);
QImage rgbaPicture(const RgbaImage& image);

} // namespace ferno
