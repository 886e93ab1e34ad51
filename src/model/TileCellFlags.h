#pragma once

// The three flag bits of a tilemap cell as a picture transform: how a cell
// reads its tile, and which flags show the cell turned or mirrored. A cell
// draws its tile read through the diagonal swap first, then the mirrors.

#include "model/Trace.h"

#include <cstdint>
#include <utility>

namespace ferno::tilemapCell {

inline constexpr std::uint32_t flagMask = ~indexMask;

// Where a cell with these flags reads its square tile of side n for the
// cell's pixel (x, y).
constexpr std::pair<int, int> lookup(std::uint32_t flags, int n, int x, int y)
{
    if (flags & flipDiagonal) std::swap(x, y);
    if (flags & flipHorizontal) x = n - 1 - x;
    if (flags & flipVertical) y = n - 1 - y;
    return {x, y};
}

// The first flags for which `same(flags, n, x, y)` holds at every pixel of a
// 3 x 3 cell (enough to tell the eight turns and mirrors apart); else old.
template <class Same> std::uint32_t firstFlagsWhere(std::uint32_t old, Same same)
{
    constexpr int n = 3;
    for (std::uint32_t candidate = 0; candidate < 8; ++candidate) {
        const std::uint32_t flags = candidate << 29;
        bool all = true;
        for (int y = 0; y < n && all; ++y)
            for (int x = 0; x < n && all; ++x) all = same(flags, n, x, y);
        if (all) return flags;
    }
    return old;
}

// The flags that show a cell's picture transformed, where back(n, x, y) maps
// a pixel of the transformed n x n cell to the pixel it came from.
template <class Back> std::uint32_t transformedFlags(std::uint32_t old, Back back)
{
    return firstFlagsWhere(old, [&](std::uint32_t flags, int n, int x, int y) {
        const auto [bx, by] = back(n, x, y);
        return lookup(flags, n, x, y) == lookup(old, n, bx, by);
    });
}

// The cell value showing its picture mirrored left to right (horizontal) or
// top to bottom, and turned a quarter clockwise; the tile index is kept.
inline std::uint32_t mirroredValue(std::uint32_t value, bool horizontal)
{
    return tileIndex(value) | transformedFlags(value & flagMask, [horizontal](int n, int x, int y) {
        return horizontal ? std::pair {n - 1 - x, y} : std::pair {x, n - 1 - y};
    });
}
inline std::uint32_t turnedClockwiseValue(std::uint32_t value)
{
    return tileIndex(value)
        | transformedFlags(value & flagMask, [](int n, int x, int y) { return std::pair {y, n - 1 - x}; });
}

// What flags show, read as the stamp buttons name it: the tile turned a
// quarter clockwise or not, then mirrored left to right and top to bottom.
// Each of the eight flag sets has one reading (a half turn reads as both
// mirrors).
struct ShownTransform {
    bool mirroredHorizontally = false;
    bool mirroredVertically = false;
    bool turned = false;
};
inline ShownTransform shownTransform(std::uint32_t flags)
{
    for (int k = 0; k < 8; ++k) {
        const ShownTransform shown {(k & 1) != 0, (k & 2) != 0, (k & 4) != 0};
        std::uint32_t made = shown.turned ? turnedClockwiseValue(0) : 0u;
        if (shown.mirroredHorizontally) made = mirroredValue(made, true);
        if (shown.mirroredVertically) made = mirroredValue(made, false);
        if (made == (flags & flagMask)) return shown;
    }
    return {};
}

} // namespace ferno::tilemapCell
