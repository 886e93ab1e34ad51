#pragma once

// Cutting an RGBA picture into the tiles of a tileset: the picture's grid of
// whole tiles, row by row, each tile stored once (identical tiles share one
// index through the tileset's content hash). The tilemap commands and the
// sprite-sheet import share it.

#include "model/Tileset.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

// Cell values row-major, columns x rows of them.
struct TileGrid {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint32_t> cells;
    friend bool operator==(const TileGrid&, const TileGrid&) = default;
};

// Whole tiles of a side across a length: length / tile, 0 when either is below 1.
int wholeTileCount(std::int64_t length, std::int64_t tile);

// Cuts the picture (width x height, 4 bytes a pixel, row-major) into
// tileWidth x tileHeight tiles and adds each to the tileset. Pixels right of
// and below the last whole tile are left out; bytes missing from a short
// array read as transparent. Each cell holds its tile's index in the low
// 29 bits, the flag bits clear. Nothing is added for sizes below 1.
TileGrid cutIntoTiles(Tileset& tileset, std::span<const std::uint8_t> rgba, int width, int height, int tileWidth,
    int tileHeight);

// The grid re-placed into columns x rows: overlapping cells keep their
// place, new ones are empty (0).
TileGrid fitTileGrid(const TileGrid& grid, int columns, int rows);

// The tile side proposed for a picture: the first of 64, 48, 32, 24, 16 and
// 8 that divides both sides into at least two whole tiles; none when no
// size does.
std::optional<int> proposedTileSide(std::int64_t width, std::int64_t height);

} // namespace ferno
