#pragma once

#include "model/Artwork.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

enum class StillImageType { png, bmp };

// One frame of an artwork, flattened (see flattenFrame), as the bytes of a
// PNG or BMP file of the canvas size with straight alpha. Nothing for a
// canvas without pixels or when encoding fails.
std::optional<std::vector<std::uint8_t>> exportFrameImage(const Artwork& artwork, int frameIndex, StillImageType type);

} // namespace ferno
