#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

// Image encoding for exports and saved text pictures. Both operations take
// width x height straight-alpha RGBA bytes, ignore bytes beyond
// width x height x 4, and return nothing for a size below 1 or too few bytes.
class ImageExporter {
public:
    static std::optional<std::vector<std::uint8_t>> pngData(
        std::span<const std::uint8_t> pixels, int width, int height);
    static std::optional<std::vector<std::uint8_t>> bmpData(
        std::span<const std::uint8_t> pixels, int width, int height);
};

} // namespace ferno
