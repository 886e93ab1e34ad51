#pragma once

namespace ferno {

// The 4 x 4 ordered-dither tile (Bayer, each entry raised by 1): a cell is
// filled when its threshold is at most the density (0 fills none, 16 all).
constexpr int ditherThresholds[16] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};

constexpr bool ditherCellFilled(int density, int x, int y)
{
    const int column = ((x % 4) + 4) % 4, row = ((y % 4) + 4) % 4;
    return ditherThresholds[column + 4 * row] <= density;
}

} // namespace ferno
