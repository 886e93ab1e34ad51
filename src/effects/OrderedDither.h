#pragma once

// The ordered (Bayer) threshold matrices shared by the dithered gradient and
// the quantiser: entry k of an n × n matrix is the threshold k / n².

#include <array>
#include <cstdint>

namespace ferno {

inline constexpr std::array<std::uint8_t, 4> bayer2Matrix {0, 2, 3, 1};
inline constexpr std::array<std::uint8_t, 16> bayer4Matrix {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
inline constexpr std::array<std::uint8_t, 64> bayer8Matrix {
    0, 48, 12, 60, 3, 51, 15, 63, 32, 16, 44, 28, 35, 19, 47, 31, 8, 56, 4, 52, 11, 59, 7, 55,
    40, 24, 36, 20, 43, 27, 39, 23, 2, 50, 14, 62, 1, 49, 13, 61, 34, 18, 46, 30, 33, 17, 45, 29,
    10, 58, 6, 54, 9, 57, 5, 53, 42, 26, 38, 22, 41, 25, 37, 21};

// Threshold at (x, y) (non-negative) of the matrix of side n (2, 4 or 8; others read as 4).
constexpr double orderedThreshold(int n, int x, int y)
{
    switch (n) {
    case 2: return bayer2Matrix[std::size_t((y % 2) * 2 + x % 2)] / 4.0;
    case 8: return bayer8Matrix[std::size_t((y % 8) * 8 + x % 8)] / 64.0;
    default: return bayer4Matrix[std::size_t((y % 4) * 4 + x % 4)] / 16.0;
    }
}

} // namespace ferno
