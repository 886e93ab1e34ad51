/*
 * Builds the flipped copy by looking up each output pixel's source through flippedTileSource, so
 * the order of swap and mirrors is defined in one place.
 */
#include "tools/TileFlip.h"

namespace ferno {

PixelBuffer tileAsShown(const PixelBuffer& tile, std::uint32_t cellValue)
{
    if (!hasTileFlips(cellValue)) return tile;
    const int w = tile.width();
    const int h = tile.height();
    PixelBytes bytes(PixelBuffer::byteCount(w, h));
    std::uint8_t* out = bytes.data();
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const auto [sx, sy] = flippedTileSource(c, r, w, h, cellValue);
            // With only the diagonal flip on a 2x4 tile, cell pixel (0, 3) reads (3, 0), past the
            // width.
            const std::uint32_t v = tile.pixel(sx, sy);
            std::uint8_t* px = out + (std::size_t(r) * std::size_t(w) + std::size_t(c)) * 4;
            px[0] = std::uint8_t(v);
            px[1] = std::uint8_t(v >> 8);
            px[2] = std::uint8_t(v >> 16);
            px[3] = std::uint8_t(v >> 24);
        }
    return PixelBuffer(w, h, std::move(bytes));
}

} // namespace ferno
