#pragma once

// Where a tilemap takes one pixel from: the cell's tile, turned by the
// cell's flip bits. The compositor and the layer thumbnails read tilemaps
// through it, so both show the same picture.

#include "model/PixelBuffer.h"
#include "model/Trace.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ferno {

// The pixel (sx, sy) of the tile that shows at (x, y) inside a cell of
// tw x th pixels holding `cell`: a diagonal flip swaps the axes, then the
// horizontal and vertical flips mirror them.
inline std::pair<int, int> tileSourcePixel(std::uint32_t cell, int x, int y, int tw, int th)
{
    if (cell & tilemapCell::flipDiagonal) std::swap(x, y);
    if (cell & tilemapCell::flipHorizontal) x = tw - 1 - x;
    if (cell & tilemapCell::flipVertical) y = th - 1 - y;
    return {x, y};
}

// The packed pixel a grid of gw x gh cells of tw x th pixels shows at
// layer pixel (lx, ly): 0 outside the grid, on the empty tile, for an index
// past the tiles and where the tile is smaller than its cell.
inline std::uint32_t tilemapPixel(const std::vector<std::uint32_t>& grid, int gw, int gh, int tw, int th,
    const std::vector<PixelBuffer>& tiles, std::int64_t lx, std::int64_t ly)
{
    if (lx < 0 || ly < 0 || tw < 1 || th < 1) return 0;
    const std::int64_t cx = lx / tw, cy = ly / th;
    if (cx >= gw || cy >= gh) return 0;
    const std::size_t at = std::size_t(cy) * std::size_t(gw) + std::size_t(cx);
    if (at >= grid.size()) return 0;
    const std::uint32_t cell = grid[at];
    const std::uint32_t index = tilemapCell::tileIndex(cell);
    if (index == 0 || index >= tiles.size()) return 0;
    const auto [sx, sy] = tileSourcePixel(cell, int(lx % tw), int(ly % th), tw, th);
    const PixelBuffer& tile = tiles[index];
    if (sx < 0 || sy < 0 || sx >= tile.width() || sy >= tile.height()) return 0;
    return tile.pixel(sx, sy);
}

} // namespace ferno
