#pragma once

// Eight lanes of doubles (GCC and Clang vector extensions) for the picker
// pictures' rows, run on processors with 512-bit vectors. A row function
// takes the AVX-512 target itself and calls only the inlined helpers here:
// those carry no target of their own, so they take the caller's when they
// are inlined into it, and code written over a lane type also runs on plain
// doubles.

#include <cstdint>

namespace ferno::picture {

using Lanes = double __attribute__((vector_size(64)));
using LaneMask = std::int64_t __attribute__((vector_size(64)));
// Conversions go through 32-bit integers, which every x86-64 converts in lanes.
using LaneInts = std::int32_t __attribute__((vector_size(32)));
inline constexpr int laneCount = 8;

// Whether this processor runs the rows written for AVX-512.
bool hasWideLanes();

// Lane-type helpers are only ever inlined, so their vector results never
// cross a call and the default target's vector ABI never applies: the
// compiler's note that it would (also at instantiations at the end of a
// file) is silenced for every file that writes lanes.
#pragma GCC diagnostic ignored "-Wpsabi"
// a where the mask is set, else b, as bits (the compiler keeps this in
// vector registers where it may split a conditional into lanes).
[[gnu::always_inline]] inline Lanes pick(const LaneMask& mask, const Lanes& a, const Lanes& b)
{
    return (Lanes)(((LaneMask)a & mask) | ((LaneMask)b & ~mask));
}

[[gnu::always_inline]] inline double pick(bool mask, double a, double b)
{
    return mask ? a : b;
}

// Toward zero, for values within the 32-bit range.
[[gnu::always_inline]] inline Lanes truncated(const Lanes& v)
{
    return __builtin_convertvector(__builtin_convertvector(v, LaneInts), Lanes);
}

[[gnu::always_inline]] inline double truncated(double v)
{
    return double(static_cast<std::int32_t>(v));
}

[[gnu::always_inline]] inline LaneInts toInts(const Lanes& v)
{
    return __builtin_convertvector(v, LaneInts);
}

[[gnu::always_inline]] inline std::int32_t toInts(double v)
{
    return static_cast<std::int32_t>(v);
}

} // namespace ferno::picture
