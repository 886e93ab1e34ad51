// Walks over the tile mirror that skip empty tiles.

#include "model/PixelBuffer.h"

#include <algorithm>

namespace ferno {

void PixelBuffer::accumulateOpaqueColorCounts(ColorCounts& counts) const
{
    walkTiles([&](int, int, const std::uint8_t* px) {
        ++counts[std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2]];
        return true;
    });
}

void PixelBuffer::markOpaqueMask(
    std::uint8_t threshold, std::vector<bool>& mask, int stride, std::optional<PixelRect>& bounds) const
{
    walkTiles([&](int x, int y, const std::uint8_t* px) {
        if (px[3] <= threshold) return true;
        const std::int64_t index = std::int64_t(y) * stride + x;
        if (index >= 0 && std::uint64_t(index) < mask.size()) mask[std::size_t(index)] = true;
        if (!bounds)
            bounds = PixelRect {x, y, x, y};
        else
            bounds->include(x, y);
        return true;
    });
}

} // namespace ferno
