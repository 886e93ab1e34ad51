#pragma once

// The hue wheels' pixels from an estimate of their angle: an arc tangent
// by polynomial, far cheaper than the library's and in lanes, whose error
// stays far below hueTolerance. A pixel whose estimated hue lies within
// that tolerance of a hue where one of its bytes changes (a sector edge, or
// a byte's truncation edge) is marked for the exact drawing; every other
// pixel gets from the estimate the very bytes its exact hue gives. Written
// over a lane type: plain doubles or WideLanes' vectors.

#include "kit/WideLanes.h"

#include <array>
#include <cstdint>
#include <numbers>

namespace ferno::picture {

// The RYB circle against RGB hue: pairs of (wheel angle, RGB hue) in
// degrees, ascending, linear between them.
struct RYBBreakpoint {
    double ryb;
    double rgb;
};

inline constexpr std::array<RYBBreakpoint, 8> rybHueBreakpoints = {{
    {0, 0},
    {60, 35},
    {122, 60},
    {165, 120},
    {218, 180},
    {275, 240},
    {330, 300},
    {360, 360},
}};

// The most an estimated hue may differ from the exact one, in degrees; the
// estimates below stay within a ten-thousandth of it. The margins follow
// from it: hue / 60 moves by 1e-8 / 60 < 1e-9 within it, and a byte's
// value before truncation, (m + c x share) x 255, by at most 255 / 60 per
// degree, so by less than 5e-8.
inline constexpr double hueTolerance = 1e-8;
inline constexpr double sectorMargin = 1e-9;
inline constexpr double byteMargin = 1e-6;

// What a pixel's code holds besides r + 256 g + 65536 b.
inline constexpr double outsideCode = -1;
inline constexpr double exactCode = -2;

// The magnitude of each lane.
[[gnu::always_inline]] inline Lanes magnitude(const Lanes& v)
{
    return (Lanes)((LaneMask)v & (LaneMask {} + 0x7FFFFFFFFFFFFFFF));
}

[[gnu::always_inline]] inline double magnitude(double v)
{
    return v < 0 ? -v : v;
}

// atan(up / across) in degrees for positive across and up, within 1e-11
// degrees. Measured from the nearer axis and, past 22.5 degrees from it,
// from the diagonal: the polynomial then sees |z| <= tan(pi / 8).
template <class V> [[gnu::always_inline]] inline V quadrantAngle(const V& across, const V& up)
{
    // A least-squares fit over Chebyshev points of (atan(z) - z) / z^3 in
    // w = z^2 on [0, 0.1716], within 4.1e-14 of atan(z) in doubles; here
    // in degrees.
    constexpr double perRadian = 180.0 / std::numbers::pi;
    constexpr double coefficients[] = {0.03295394301044157 * perRadian, -0.06027147956365032 * perRadian,
        0.07604765196671427 * perRadian, -0.09084098143736691 * perRadian, 0.11110819510978232 * perRadian,
        -0.14285708105034275 * perRadian, 0.19999999949803657 * perRadian, -0.3333333333326612 * perRadian};
    const V zero {};
    const auto steep = across < up;
    const V lo = pick(steep, across, up);
    const V hi = pick(steep, up, across);
    const auto diagonal = hi * 0.41421356237309503 < lo;
    const V z = pick(diagonal, lo - hi, lo) / pick(diagonal, lo + hi, hi);
    const V w = z * z;
    // In pairs and then pairs of pairs, so that the sums do not wait on
    // each other one by one.
    const V w2 = w * w;
    const V low = (coefficients[7] + w * coefficients[6]) + w2 * (coefficients[5] + w * coefficients[4]);
    const V high = (coefficients[3] + w * coefficients[2]) + w2 * (coefficients[1] + w * coefficients[0]);
    const V poly = low + (w2 * w2) * high;
    const V degrees = pick(diagonal, zero + 45.0, zero) + z * (perRadian + w * poly);
    return pick(steep, 90.0 - degrees, degrees);
}

// The quarters of a disc by angle: [0, 90), [90, 180), [180, 270) and
// [270, 360) degrees. Each one's hues fall in a few of the circle's
// segments and sectors, and its pixels only choose among those.
struct QuarterSpan {
    int firstSegment, lastSegment; // of the RYB circle, [ryb of i, ryb of i + 1)
    int firstSector, lastSector; // hue / 60, truncated
};

// RGB hue is the angle: 0 to 1.5 sectors a quarter. The RYB circle maps the
// quarters to hues in (0, 47.1), (47.1, 137), (137, 234.7), (234.7, 360).
inline constexpr QuarterSpan rgbQuarters[4] = {{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 3, 4}, {0, 0, 4, 5}};
inline constexpr QuarterSpan rybQuarters[4] = {{0, 1, 0, 0}, {1, 3, 0, 2}, {3, 4, 2, 3}, {4, 6, 3, 5}};

// What a pixel's radius gives, the same at every angle: hsbToRGB's chroma
// c and base m at full brightness, and the bytes of the channels that get
// c + m and m alone.
template <class V> struct RadiusBytes {
    V chroma, base, full, bare;
};

template <class V> [[gnu::always_inline]] inline RadiusBytes<V> radiusBytes(const V& saturation)
{
    const V byteMax = V {} + 255.0;
    const V c = saturation * 1.0;
    const V m = 1.0 - saturation * 1.0;
    // Both within [0, 255 + a rounding]; m + 0 is m, never -0 here.
    const V full = (m + c) * 255.0;
    const V bare = m * 255.0;
    return {c, m, pick(full < byteMax, truncated(full), byteMax), pick(bare < byteMax, truncated(bare), byteMax)};
}

// Where each sector puts its bytes in a code r + 256 g + 65536 b: the
// channel of c + m, of the edge's share x, and of m alone. Sectors 0 to 5
// are (c, x, 0), (x, c, 0), (0, c, x), (0, x, c), (x, 0, c), (c, 0, x).
struct SectorPlaces {
    double full, edge, bare;
};

inline constexpr SectorPlaces sectorPlaces[6]
    = {{1, 256, 65536}, {256, 1, 65536}, {256, 65536, 1}, {65536, 256, 1}, {65536, 1, 256}, {1, 65536, 256}};

// The code of a pixel at hp = hue / 60 (estimated) within the sectors
// First to Last, or exactCode where the estimate cannot tell its bytes.
template <int First, int Last, class V>
[[gnu::always_inline]] inline V hueWheelCode(const V& hp, const RadiusBytes<V>& radius)
{
    const V zero {};
    // Each mask comes from one comparison and picks a step or nothing, and
    // the steps add up (hp only grows past sectors): combined masks, or
    // picks among picks, would be split into lanes before the caller's
    // target is known. Every sum is of small whole numbers, so exact.
    constexpr auto placed = [](int sector, const RadiusBytes<V>& r) {
        const SectorPlaces at = sectorPlaces[sector];
        return r.full * at.full + r.bare * at.bare;
    };
    // The share of the edge channel is hp's distance from the even whole
    // number of its sector (2, 2, 4, 4, 6, 6 from the odd sectors up).
    V even = zero + (First + First % 2), fixed = placed(First, radius);
    V place = zero + sectorPlaces[First].edge;
    for (int k = First + 1; k <= Last; ++k) {
        const auto past = zero + k <= hp;
        if (k % 2) even = even + pick(past, zero + 2.0, zero);
        fixed = fixed + pick(past, placed(k, radius) - placed(k - 1, radius), zero);
        place = place + pick(past, zero + (sectorPlaces[k].edge - sectorPlaces[k - 1].edge), zero);
    }
    const V share = magnitude(hp - even);
    const V v = (radius.base + radius.chroma * share) * 255.0;
    // floor(v) but where v is a whole number (left to the exact drawing
    // below anyway): v - 0.5 is exact, and adding 1.5 x 2^52 rounds it to
    // a whole number (sums in [2^52, 2^53) are whole, at least -0.5 over).
    const V edge = ((v - 0.5) + 6755399441055744.0) - 6755399441055744.0;
    // Distances to the nearest sector edge (negative for an hp outside
    // the sectors) and byte edge.
    const V toSector = (0.5 - magnitude(share - 0.5)) * (byteMargin / sectorMargin);
    const V toByte = 0.5 - magnitude((v - edge) - 0.5);
    const V nearest = pick(toSector < toByte, toSector, toByte);
    return pick(nearest < zero + byteMargin, zero + exactCode, fixed + edge * place);
}

// The RYB circle's hp = hue / 60 at angle = base + sign x a (degrees),
// over the segments First to Last: offset + a x slope, both stepping at
// each breakpoint the angle passes.
template <int First, int Last, int Base, int Sign, class V> [[gnu::always_inline]] inline V rybSector(const V& a)
{
    struct Line {
        double offset, slope;
    };
    constexpr auto lineOf = [](int i) {
        const RYBBreakpoint lo = rybHueBreakpoints[std::size_t(i)], hi = rybHueBreakpoints[std::size_t(i) + 1];
        const double slope = (hi.rgb - lo.rgb) / (hi.ryb - lo.ryb) / 60.0;
        // lo.rgb / 60 + (Base + Sign a - lo.ryb) x slope
        return Line {lo.rgb / 60.0 + (Base - lo.ryb) * slope, Sign * slope};
    };
    const V zero {};
    V offset = zero + lineOf(First).offset, slope = zero + lineOf(First).slope;
    for (int i = First + 1; i <= Last; ++i) {
        // Base + Sign a > breakpoint i.
        const double at = (rybHueBreakpoints[std::size_t(i)].ryb - Base) * Sign;
        const auto past = Sign > 0 ? zero + at < a : a < zero + at;
        offset = offset + pick(past, zero + (lineOf(i).offset - lineOf(i - 1).offset), zero);
        slope = slope + pick(past, zero + (lineOf(i).slope - lineOf(i - 1).slope), zero);
    }
    return offset + a * slope;
}

// The code of a pixel of a quarter at the estimated angle a of the
// quarter's mirror image in the first (degrees, and a / 60).
template <bool RYB, int Quarter, class V>
[[gnu::always_inline]] inline V quarterCode(const V& a, const V& sixtieths, const RadiusBytes<V>& radius)
{
    // The quarters' angles: a, 180 - a, 180 + a, 360 - a.
    constexpr int base = Quarter == 0 ? 0 : Quarter == 3 ? 360 : 180;
    constexpr int sign = Quarter % 2 ? -1 : 1;
    constexpr QuarterSpan span = (RYB ? rybQuarters : rgbQuarters)[Quarter];
    if constexpr (RYB) {
        return hueWheelCode<span.firstSector, span.lastSector>(
            rybSector<span.firstSegment, span.lastSegment, base, sign>(a), radius);
    } else {
        const V hp = sign > 0 ? base / 60.0 + sixtieths : base / 60.0 - sixtieths;
        return hueWheelCode<span.firstSector, span.lastSector>(hp, radius);
    }
}

} // namespace ferno::picture
