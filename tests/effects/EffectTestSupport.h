#pragma once

// Small pictures for the effect tests.

#include "model/PixelBuffer.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace ferno::effecttest {

struct Dot {
    int x, y;
    PixelColor c;
};

inline PixelBuffer picture(int w, int h, std::initializer_list<Dot> dots)
{
    PixelBuffer b(w, h);
    for (const Dot& d : dots) b.writePixel(d.x, d.y, d.c);
    return b;
}

// Number of pixels whose colour differs between two pictures of one size.
inline int changedPixels(const PixelBuffer& a, const PixelBuffer& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The tiles must mirror the flat pixels after every kernel.
inline bool tilesMatchPixels(const PixelBuffer& b)
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != b.pixelFromTiles(x, y)) return false;
    return true;
}

inline constexpr PixelColor black {0, 0, 0, 255};
inline constexpr PixelColor white {255, 255, 255, 255};
inline constexpr PixelColor red {255, 0, 0, 255};

} // namespace ferno::effecttest
