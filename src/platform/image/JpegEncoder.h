#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ferno {

// Encodes width x height straight-alpha RGBA pixels as a baseline JPEG of
// the given quality (0.0 to 1.0, held within that range; 1.0 is libjpeg's
// 100). JPEG has no alpha: each colour is drawn over black by its alpha,
// so transparent pixels come out black. Colour is not subsampled. Throws ImageCodingError
// (invalidInput) for a size below 1, above 65500 a side, or too few bytes.
std::vector<std::uint8_t> encodeJpeg(std::span<const std::uint8_t> pixels, int width, int height, double quality);

} // namespace ferno
