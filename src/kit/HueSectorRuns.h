#pragma once

// Pieces the colour pictures share: the six sectors of the hue circle with
// a sector as a compile-time constant, so a run of pixels of one sector
// loops without branches.

#include "model/PixelColor.h"

#include <cstdint>

namespace ferno::picture {

// The channels of a sector before the base: which gets the chroma c, which
// the edge's share x, which nothing.
template <int Sector>
inline void sectorChannels(double c, double x, double& r1, double& g1, double& b1)
{
    r1 = g1 = b1 = 0;
    if constexpr (Sector == 0) r1 = c, g1 = x;
    else if constexpr (Sector == 1) r1 = x, g1 = c;
    else if constexpr (Sector == 2) g1 = c, b1 = x;
    else if constexpr (Sector == 3) g1 = x, b1 = c;
    else if constexpr (Sector == 4) r1 = x, b1 = c;
    else r1 = c, b1 = x;
}

// One pixel of a sector from the chroma c, the edge's share x = c * edge
// and the base m (HSB: c = s * b, m = b - s * b; HSL the same shape).
template <int Sector>
inline void putHSB(std::uint8_t* p, double c, double x, double m)
{
    double r1, g1, b1;
    sectorChannels<Sector>(c, x, r1, g1, b1);
    p[0] = saturatingByte((m + r1) * 255.0);
    p[1] = saturatingByte((m + g1) * 255.0);
    p[2] = saturatingByte((m + b1) * 255.0);
}

// Calls f.template operator()<sector>(): the loops inside see the sector
// as a constant.
template <class F>
void withSector(int sector, F&& f)
{
    switch (sector) {
    case 0: f.template operator()<0>(); break;
    case 1: f.template operator()<1>(); break;
    case 2: f.template operator()<2>(); break;
    case 3: f.template operator()<3>(); break;
    case 4: f.template operator()<4>(); break;
    default: f.template operator()<5>(); break;
    }
}

} // namespace ferno::picture
