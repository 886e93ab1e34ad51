#pragma once

// How a tilemap cell's flip bits turn its tile: for the cell pixel (c, r) the
// stored pixel is (c, r), swapped to (r, c) by the diagonal flip, then
// mirrored across the tile by flip X and flip Y. The stamp that copies a tile
// onto a plain layer and the tile copies a stroke paints into both use this.

#include "model/PixelBuffer.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace ferno {

// The stored pixel shown at (c, r) of a tileWidth x tileHeight cell.
inline std::pair<int, int> flippedTileSource(int c, int r, int tileWidth, int tileHeight, std::uint32_t cellValue)
{
    int sx = c;
    int sy = r;
    if (cellValue & 0x80000000u) std::swap(sx, sy);
    if (cellValue & 0x20000000u) sx = tileWidth - 1 - sx;
    if (cellValue & 0x40000000u) sy = tileHeight - 1 - sy;
    return {sx, sy};
}

inline bool hasTileFlips(std::uint32_t cellValue)
{
    return (cellValue & 0xE0000000u) != 0;
}

// The tile as a cell with these flip bits shows it, as a new buffer of the
// tile's size (a pixel whose source falls outside a non-square tile is
// transparent); the tile itself when no flip bit is set.
PixelBuffer tileAsShown(const PixelBuffer& tile, std::uint32_t cellValue);

} // namespace ferno
