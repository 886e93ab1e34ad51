#include "render/LayerBlend.h"

#include "effects/BlendFormulas.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Pixels go in groups of lanes in single precision (LayerBlendLanes.inc),
// compiled once per instruction set: AVX-512 (sixteen lanes), AVX2 (eight)
// and the baseline (four); the widest the machine has is taken (tests and
// benchmarks may hold AVX-512 back to run the AVX2 lanes). Every lane is plain IEEE arithmetic (the core is built
// without contraction), so each set gives the same bytes.
//
// Why a float result can be trusted away from rounding edges. Write u for
// 2^-24 and let x be the exact value of the formula on the 0...255 scale,
// rounded half up to give the byte. Every quantity of the lanes lies in
// [0, 1] and is built from the bytes in a few roundings of non-negative
// terms: the complements 1 - t and 1 - b are formed from 255 - byte, so
// they cancel nothing, and each mode's value errs by at most 5u (the dodge
// and burn quotients divide such complements; the selects of add, subtract,
// darken, lighten, difference and overlay are continuous, so a lane that
// takes the other side near a switch still lands close). The mixed colour
// t + ba (B - t) then errs by a few u. The only true cancellation, 1 - sa,
// errs by a few units of sa, so under and ao each move by at most about
// 10u * ao, the numerator by 20u * ao, and their quotient, scaled by 255,
// by 33u: on the byte scale 255 * 33u < 5.1e-4. The rounding to a whole
// number and the distance from it are exact float steps, and the formula's
// own doubles sit within 1e-11 of x. So where the float value lies within
// 0.5 - 2^-10 of an integer, x lies within 0.5 - 4.6e-4 of it and the
// formula gives that integer; a lane nearer a half (about one pixel in a
// hundred, and every exact tie) is handed to the formula itself, as are
// opacities so small that single precision would lose them. The formula's
// discontinuous cases, dodge at t = 1 and burn at t = 0, are decided from
// the byte, as the formula decides them.
//
// The normal mode takes a shorter road with a tighter bound. Exactly,
// (sa t + under b) / ao = b + w (t - b) with w = sa / ao, so on the byte
// scale a channel is the backdrop byte plus w times the integer difference
// d of the two bytes, and the byte is the backdrop's plus that product
// rounded. Each step rounds once, by at most u of its result. sa, the alpha
// byte times the opacity / 255 (a double rounded once to single), errs by
// 2u of itself (5u with a coverage, whose m / 255 adds three roundings);
// ba by 2u; 1 - sa by the error of sa plus u (1 - sa); so ba (1 - sa) by
// 4u of itself plus the error of sa times ba, and ao, as sa and ba sa are
// at most ao, by 2 err(sa) + 5u of itself (9u, 15u). The quotient w errs
// by err(sa) + err(ao) + u and the product w d by one u more: 13u of its
// size (22u with a coverage); the alpha ao * 255 by 10u (16u). So each
// value v carries an allowance of 2^-20 |v| = 16u |v| (2^-19 with a
// coverage): where its distance from the nearest integer plus that
// allowance stays below 0.5 - 2^-20 (the sum rounded once), the exact value
// lies nearer than 0.5 - 2^-20 + 2^-24 to that integer, beyond the
// formula's 1e-11, and the formula rounds to it. The allowance scales with
// the value, so small steps, the most common, are rarely left to the
// formula. Over a transparent backdrop w is exactly 1 and the product
// exactly d, as the formula copies the colour.

namespace ferno::layerblend {

namespace {

constexpr float unit = 1.0f / 255.0f;
// Past 1.5 * 2^23 a float holds whole numbers only.
constexpr float roundingShift = 0x1.8p23f;
constexpr std::int32_t roundingShiftBits = 0x4B400000; // its bits
// The farthest a trusted value may lie from its whole number.
constexpr float trustedDistance = 0.5f - 0x1p-10f;
// The normal mode's lanes: the most a value's distance from its whole
// number plus its allowance may be, and the allowances (the bound on a
// value's relative error) without and with a coverage.
constexpr float trustedNormalDistance = 0.5f - 0x1p-20f;
constexpr float plainAllowance = 0x1p-20f;
constexpr float coveredAllowance = 0x1p-19f;
// Below this the source alpha would leave single precision's normal range.
constexpr double smallestLaneOpacity = 0x1p-20;

using RunLanes = void (*)(BlendMode, const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int, double);

} // namespace

#if defined(__x86_64__)

// A region of functions built for the given instruction sets (exactly those
// laneSetAvailable checks).
#define FERNO_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define FERNO_TARGET_PUSH(features)                                                                                    \
    FERNO_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define FERNO_TARGET_POP FERNO_PRAGMA(clang attribute pop)
#else
#define FERNO_TARGET_PUSH(features) FERNO_PRAGMA(GCC push_options) FERNO_PRAGMA(GCC target(features))
#define FERNO_TARGET_POP FERNO_PRAGMA(GCC pop_options)
#endif

FERNO_TARGET_PUSH("avx512f,avx512bw,avx512vl,avx512dq,avx2,fma,bmi,bmi2")
#define FERNO_LANE_SET 3
namespace wide {
constexpr int lanes = 16;
#include "render/LayerBlendLanes.inc"
} // namespace wide
#undef FERNO_LANE_SET
FERNO_TARGET_POP

FERNO_TARGET_PUSH("avx2,fma,bmi,bmi2")
#define FERNO_LANE_SET 2
namespace avx2 {
constexpr int lanes = 8;
#include "render/LayerBlendLanes.inc"
} // namespace avx2
#undef FERNO_LANE_SET
FERNO_TARGET_POP

#define FERNO_LANE_SET 1
#else
#define FERNO_LANE_SET 0
#endif
namespace baseline {
constexpr int lanes = 4;
#include "render/LayerBlendLanes.inc"
} // namespace baseline
#undef FERNO_LANE_SET

namespace {

RunLanes lanesOf(LaneSet set)
{
    switch (set) {
#if defined(__x86_64__)
    case LaneSet::avx512:
        return wide::runLanes;
    case LaneSet::avx2:
        return avx2::runLanes;
#else
    case LaneSet::avx512:
    case LaneSet::avx2:
        break;
#endif
    case LaneSet::baseline:
        break;
    }
    return baseline::runLanes;
}

std::atomic<bool> wideAllowed {true};

LaneSet widestLaneSet()
{
    static const LaneSet widest = [] {
        for (LaneSet set : {LaneSet::avx512, LaneSet::avx2})
            if (laneSetAvailable(set)) return set;
        return LaneSet::baseline;
    }();
    return widest;
}

} // namespace

bool laneSetAvailable(LaneSet set)
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi")
        && __builtin_cpu_supports("bmi2");
    switch (set) {
    case LaneSet::avx512:
        return avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    case LaneSet::avx2:
        return avx2;
    case LaneSet::baseline:
        return true;
    }
    return false;
#else
    return set == LaneSet::baseline;
#endif
}

LaneSet runLaneSet()
{
    const LaneSet widest = widestLaneSet();
    return widest == LaneSet::avx512 && !wideAllowed.load(std::memory_order_relaxed) ? LaneSet::avx2 : widest;
}

bool allowWideBlendLanes(bool allowed)
{
    return wideAllowed.exchange(allowed);
}

void blendRun(LaneSet set, BlendMode mode, const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    const LayerOpacity& opacity)
{
    const double o = opacity.opacity;
    if (n <= 0 || !(o > 0.0)) return;
    if (!laneSetAvailable(set)) set = LaneSet::baseline;
    lanesOf(set)(mode, s, coverage, d, n, o);
}

void blendRun(BlendMode mode, const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    const LayerOpacity& opacity)
{
    const double o = opacity.opacity;
    if (n <= 0 || !(o > 0.0)) return;
    lanesOf(runLaneSet())(mode, s, coverage, d, n, o);
}

namespace {

// Runs read from tile rows in place by the lanes of the set blendRun takes
// (the normal mode on AVX-512 and AVX2); false, with nothing done, for the
// others.
bool tiledRowsLanes(
    BlendMode mode, const TiledRow* rows, int count, std::uint8_t* d, std::ptrdiff_t stride, int n, double o)
{
#if defined(__x86_64__)
    switch (runLaneSet()) {
    case LaneSet::avx512:
        return wide::runTiledRowsLanes(mode, rows, count, d, stride, n, o);
    case LaneSet::avx2:
        return avx2::runTiledRowsLanes(mode, rows, count, d, stride, n, o);
    case LaneSet::baseline:
        break;
    }
#endif
    return false;
}

} // namespace

void blendRun(BlendMode mode, const TiledRow& s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    const LayerOpacity& opacity)
{
    const double o = opacity.opacity;
    if (n <= 0 || !(o > 0.0)) return;
    if (!coverage && tiledRowsLanes(mode, &s, 1, d, 0, n, o)) return;
    // The others take the pixels gathered into one array, a piece at a time.
    constexpr int piece = 1024;
    std::uint8_t pixels[4 * piece];
    for (int from = 0; from < n; from += piece) {
        const int count = std::min(piece, n - from);
        for (int i = 0; i < count;) {
            const int at = s.first + from + i;
            const int within = at % tiledRowPixels;
            const int take = std::min(count - i, tiledRowPixels - within);
            std::memcpy(pixels + 4 * i, s.rows[at / tiledRowPixels] + 4 * within, std::size_t(take) * 4);
            i += take;
        }
        blendRun(mode, pixels, coverage ? coverage + from : nullptr, d + 4 * from, count, opacity);
    }
}

void blendRows(BlendMode mode, const TiledRow* rows, int count, std::uint8_t* d, std::ptrdiff_t stride, int n,
    const LayerOpacity& opacity)
{
    const double o = opacity.opacity;
    if (n <= 0 || count <= 0 || !(o > 0.0)) return;
    if (tiledRowsLanes(mode, rows, count, d, stride, n, o)) return;
    for (int r = 0; r < count; ++r) blendRun(mode, rows[r], nullptr, d + stride * r, n, opacity);
}

} // namespace ferno::layerblend
