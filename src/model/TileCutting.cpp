/*
 * Cuts pictures into tileset tiles and offers helpers for choosing a tile side and resizing the
 * resulting grid. Cutting counts the whole tiles, copies each into a scratch buffer and lets the
 * tileset pick its index. Only cutIntoTiles changes a tileset.
 */
#include "model/TileCutting.h"

#include "model/Trace.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ferno {

int wholeTileCount(std::int64_t length, std::int64_t tile)
{
    if (length < 1 || tile < 1) return 0;
    return int(std::min<std::int64_t>(length / tile, INT32_MAX));
}

TileGrid cutIntoTiles(
    Tileset& tileset, std::span<const std::uint8_t> rgba, int width, int height, int tileWidth, int tileHeight)
{
    TileGrid grid;
    grid.columns = wholeTileCount(width, tileWidth);
    grid.rows = wholeTileCount(height, tileHeight);
    // A tile no picture could hold is no tile at all.
    const bool tileTooLarge = std::int64_t(tileWidth) * std::int64_t(tileHeight) > PixelBuffer::maxPixelCount;
    // Returning before the first addTile leaves the tileset untouched.
    if (grid.columns == 0 || grid.rows == 0 || tileTooLarge) {
        grid.columns = grid.rows = 0;
        return grid;
    }
    grid.cells.assign(std::size_t(grid.columns) * std::size_t(grid.rows), 0);
    const std::size_t rowBytes = std::size_t(tileWidth) * 4;
    // One buffer serves every tile; each row is rewritten in full, so nothing carries over from
    // the previous tile.
    std::vector<std::uint8_t> tile(rowBytes * std::size_t(tileHeight));
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            for (int y = 0; y < tileHeight; ++y) {
                std::uint8_t* out = tile.data() + std::size_t(y) * rowBytes;
                // Byte offset of the tile row: width 40, 16 x 16 tiles, r = 1, c = 1, y = 2 gives
                // (18 * 40 + 16) * 4 = 2944.
                const std::size_t start
                    = ((std::size_t(r) * std::size_t(tileHeight) + std::size_t(y)) * std::size_t(width)
                          + std::size_t(c) * std::size_t(tileWidth))
                    * 4;
                // A whole row when the array holds it, else what there is.
                const std::size_t have = start < rgba.size() ? std::min(rowBytes, rgba.size() - start) : 0;
                // A pixel cut off midway is dropped: 10 bytes left copy 8, and the rest becomes
                // zero.
                const std::size_t whole = have - have % 4;
                if (whole > 0) std::memcpy(out, rgba.data() + start, whole);
                std::memset(out + whole, 0, rowBytes - whole);
            }
            // Even a blank tile gets an index of at least 1, since addTile never returns the empty
            // tile 0.
            const std::int64_t index = tileset.addTile(PixelBuffer(tileWidth, tileHeight, std::span(tile)));
            grid.cells[std::size_t(r) * std::size_t(grid.columns) + std::size_t(c)]
                = std::uint32_t(index) & tilemapCell::indexMask;
        }
    }
    return grid;
}

TileGrid fitTileGrid(const TileGrid& grid, int columns, int rows)
{
    TileGrid fitted;
    fitted.columns = std::max(columns, 0);
    fitted.rows = std::max(rows, 0);
    fitted.cells.assign(std::size_t(fitted.columns) * std::size_t(fitted.rows), 0);
    const int w = std::min(fitted.columns, grid.columns);
    const int h = std::min(fitted.rows, grid.rows);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t from = std::size_t(y) * std::size_t(grid.columns) + std::size_t(x);
            // A source with fewer cells than its size claims leaves the missing ones 0.
            if (from < grid.cells.size())
                fitted.cells[std::size_t(y) * std::size_t(fitted.columns) + std::size_t(x)] = grid.cells[from];
        }
    return fitted;
}

// For 96 x 48, 48 divides both sides but gives one row, 32 doesn't divide 48, so 24 is returned.
std::optional<int> proposedTileSide(std::int64_t width, std::int64_t height)
{
    constexpr std::array<int, 6> sides {64, 48, 32, 24, 16, 8};
    for (const int c : sides)
        if (width > 0 && height > 0 && width % c == 0 && height % c == 0 && width / c >= 2 && height / c >= 2)
            return c;
    return std::nullopt;
}

} // namespace ferno
