/*
 * Draws the 256 x 256 colour wheels, spectrum and normal map, and converts between colours and
 * points on them in both directions. The discs go through drawWheelImage to a row-pair routine,
 * wide or plain, which leaves one integer code per pixel; hue pixels whose code is exactCode are
 * then redrawn one by one with the library's arc tangent. markerPoints and applyWheelDrag use the
 * same geometry as the pictures, so a change to an angle, offset or hue mapping has to be made in
 * all of them. The finished pictures kept by renderWheelImage are the only state held between
 * calls.
 */
#include "kit/ColorWheel.h"

#include "kit/HueSectorRuns.h"
#include "kit/HueWheelLanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ferno {

namespace {

using Breakpoint = picture::RYBBreakpoint;
using picture::pick;
using picture::rybHueBreakpoints;
using picture::truncated;

// The inner remainder lies in (-360, 360), so one added turn makes it non-negative and the outer
// remainder takes the surplus off again: -30 gives 330, and 390 gives 30, then 390, then 30. An
// infinite or NaN angle comes out as NaN.
double normalisedDegrees(double a)
{
    return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
}

// The breakpoints' interpolation of n, already within [0, 360).
template <double Breakpoint::*From, double Breakpoint::*To> double mapNormalisedHue(double n)
{
    // Takes the first segment whose upper end reaches n, so the From column must not decrease
    // along the table. A value exactly on a breakpoint is answered by the segment below it.
    for (std::size_t i = 1; i < rybHueBreakpoints.size(); ++i) {
        const Breakpoint& hi = rybHueBreakpoints[i];
        if (hi.*From >= n) {
            const Breakpoint& lo = rybHueBreakpoints[i - 1];
            // The floor of 0.0001 keeps the division finite where two neighbouring breakpoints
            // share a From value.
            return lo.*To + (hi.*To - lo.*To) * (n - lo.*From) / std::max(hi.*From - lo.*From, 0.0001);
        }
    }
    return n; // only NaN gets here
}

template <double Breakpoint::*From, double Breakpoint::*To> double mapHue(double a)
{
    return mapNormalisedHue<From, To>(normalisedDegrees(a));
}

// hsbToRGB(hue, s, 1) for a hue within [0, 360): the same operations, with
// the library remainder as the one exact subtraction it comes to there.
void putWheelPixel(std::uint8_t* p, double hue, double s)
{
    const double hp = hue / 60.0;
    // The remainder of hp by 2, by subtraction. For hue 200, hp is 3.33, f is 1.33 and x is two
    // thirds of c, in sector 3.
    const double f = hp - (hp >= 6 ? 6.0 : hp >= 4 ? 4.0 : hp >= 2 ? 2.0 : 0.0);
    const double c = s * 1.0;
    const double x = c * (1.0 - std::fabs(f - 1.0));
    const double m = 1.0 - s * 1.0;
    const int sector = hp < 1 ? 0 : hp < 2 ? 1 : hp < 3 ? 2 : hp < 4 ? 3 : hp < 5 ? 4 : 5;
    picture::withSector(sector, [&]<int Sector>() { picture::putHSB<Sector>(p, c, x, m); });
    p[3] = 255;
}

// atan2 in degrees, 0 to the right and growing counter-clockwise on a
// screen whose y grows downwards; never negative, never -0.
double screenAngleDegrees(double dx, double dy)
{
    // dy is negated because the screen's y grows downwards: straight up (0, -1) gives 90, straight
    // down gives -90 and then 270.
    double angle = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360.0;
    // Adding 0.0 changes nothing but -0, which becomes +0. The arc tangent gives -0 for a point
    // exactly to the right, since -dy is then -0.
    return angle + 0.0;
}

// The exact pixel at (x, y) of a hue wheel, as the formula has it: the
// library's arc tangent, the RYB circle, hsbToRGB at full brightness.
void putExactHuePixel(std::uint8_t* picture, int x, int y, bool ryb)
{
    const double dx = (x - 127.5) / 127.5;
    const double dy = (y - 127.5) / 127.5;
    const double d2 = dx * dx + dy * dy;
    // Outside the disc the pixel is left as it was; the row pair has already written it clear.
    if (d2 > 1.04) return;
    const double angle = screenAngleDegrees(dx, dy);
    double hue = angle;
    if (ryb) {
        // The angle is within [0, 360): normalising it is one sum, and its
        // exact difference unless it rounds to a full turn.
        const double turn = angle + 360.0;
        hue = mapNormalisedHue<&Breakpoint::ryb, &Breakpoint::rgb>(turn < 720.0 ? turn - 360.0 : 0.0);
    }
    // Between radius 1 and the disc's edge at sqrt(1.04) the saturation stays at 1, so the outer
    // ring repeats the rim's colours.
    putWheelPixel(
        picture + (std::size_t(y) * wheelPictureSide + std::size_t(x)) * 4, hue, std::min(std::sqrt(d2), 1.0));
}

// The discs are drawn a row pair at a time from the centre outwards: rows
// 127 - j and 128 + j, each split into its halves. Offsets from the centre
// mirror exactly (x - 127.5 and 127.5 - x are negations, and so are their
// quotients), so a pixel and its three mirror images share their squares,
// their radius and, up to a reflection, their angle.
constexpr int half = wheelPictureSide / 2;

// (128 + i - 127.5) / 127.5: the right half's column offsets, and the
// lower half's row offsets.
std::array<double, half> halfOffsets()
{
    std::array<double, half> offsets {};
    // Runs from 0.5 / 127.5 at i = 0 to exactly 1 at i = 127. No offset is 0, so no pixel sits on
    // an axis or at the centre.
    for (int i = 0; i < half; ++i) offsets[std::size_t(i)] = (half + i - 127.5) / 127.5;
    return offsets;
}

// 128 square roots (the one step that needs a processor's own instruction
// to run in lanes).
using Roots = void (*)(const double* in, double* out);

// Fills all 128 entries whatever part of them the caller goes on to use, as does wideRoots, so
// that either can stand behind the Roots pointer.
void plainRoots(const double* in, double* out)
{
    for (int i = 0; i < half; ++i) out[i] = std::sqrt(in[i]);
}

template <class V> [[gnu::always_inline]] inline V loadLanes(const double* from)
{
    // Copying the bytes asks for no alignment and breaks no aliasing rule, and it serves a plain
    // double as a lane type of one.
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

template <class V> [[gnu::always_inline]] inline void storeLanes(double* to, const V& v)
{
    std::memcpy(to, &v, sizeof v);
}

// One RGBA pixel of a row, from its bits r + 256 g + 65536 b + 2^24 a.
[[gnu::always_inline]] inline void putPixelBits(std::uint8_t* row, int x, std::uint32_t bits)
{
    std::uint8_t* p = row + std::size_t(x) * 4;
    // On a little-endian processor the bits already lie in memory as r, g, b, a, so one four-byte
    // copy does; elsewhere the bytes are taken out by shifts.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &bits, 4);
    } else {
        p[0] = std::uint8_t(bits), p[1] = std::uint8_t(bits >> 8), p[2] = std::uint8_t(bits >> 16);
        p[3] = std::uint8_t(bits >> 24);
    }
}

// A code's pixel: opaque where it holds bytes, clear where it is outside
// the disc or left to the exact drawing.
[[gnu::always_inline]] inline std::uint32_t codeBits(std::int32_t code)
{
    // Both special codes are negative, while a colour code uses only the low 24 bits, so the sign
    // alone tells them apart: 0x0000FF becomes opaque red.
    return code < 0 ? 0u : std::uint32_t(code) | 0xFF000000u;
}

// What one row pair of a hue wheel works from, per column from the centre
// outwards.
struct HueColumns {
    // squares and roots are filled for all 128 columns, the other arrays only up to the end that
    // hueRowPair finds. Past that they are uninitialised and must not be read.
    alignas(64) double squares[half], roots[half], angles[half], sixtieths[half];
    alignas(64) double chroma[half], base[half], full[half], bare[half];
};

// Turns the shared columns into the codes of one quarter, stored from Quarter * 128 on. The
// quarter is a template argument, so its reflection of the angle is settled at compile time and
// not per pixel.
template <class V, bool RYB, int Quarter>
[[gnu::always_inline]] inline void quarterCodes(const HueColumns& at, int end, std::int32_t* codes)
{
    constexpr int lanes = int(sizeof(V) / sizeof(double));
    const V zero {}, limit = zero + 1.04;
    for (int i = 0; i < end; i += lanes) {
        const picture::RadiusBytes<V> radius {loadLanes<V>(at.chroma + i), loadLanes<V>(at.base + i),
            loadLanes<V>(at.full + i), loadLanes<V>(at.bare + i)};
        const V code
            = picture::quarterCode<RYB, Quarter>(loadLanes<V>(at.angles + i), loadLanes<V>(at.sixtieths + i), radius);
        // The last group may straddle the disc's edge, so each lane is tested again here, and
        // outsideCode replaces whatever was computed beyond 1.04.
        const auto ints
            = picture::toInts(pick(limit < loadLanes<V>(at.squares + i), zero + picture::outsideCode, code));
        std::memcpy(codes + Quarter * half + i, &ints, sizeof ints);
    }
}

// A hue wheel's row pair at row offset up: the codes in four runs of 128,
// from the centre outwards, for the upper right, upper left, lower left
// and lower right quarters, whose angles are a, 180 - a, 180 + a, 360 - a;
// then the rows' pixels. A step at a time over the columns, so that each
// loop is short.
template <class V, bool RYB>
[[gnu::always_inline]] inline void hueRowPair(
    const double* across, double up, Roots roots, std::int32_t* codes, std::uint8_t* upper, std::uint8_t* lower)
{
    // None of the loops has a tail for leftover columns, so the number of lanes must divide 128.
    constexpr int lanes = int(sizeof(V) / sizeof(double));
    HueColumns at;
    for (int i = 0; i < half; i += lanes) {
        const V dx = loadLanes<V>(across + i);
        storeLanes(at.squares + i, dx * dx + up * up);
    }
    // Squares grow outwards: past the first group wholly outside the disc,
    // all are.
    int end = 0;
    while (end < half && !(at.squares[end] > 1.04)) end += lanes;
    // Called through a pointer because the root is the step that differs between the plain and the
    // wide version; it covers the columns past end too.
    roots(at.squares, at.roots);
    const V zero {}, one = zero + 1.0;
    for (int i = 0; i < end; i += lanes) {
        const V root = loadLanes<V>(at.roots + i);
        // The smaller of the root and 1, the same limit on saturation as in putExactHuePixel.
        const picture::RadiusBytes<V> radius = picture::radiusBytes(pick(one < root, one, root));
        storeLanes(at.chroma + i, radius.chroma);
        storeLanes(at.base + i, radius.base);
        storeLanes(at.full + i, radius.full);
        storeLanes(at.bare + i, radius.bare);
        // Both offsets are positive here, so this is the angle a of the upper right quarter; the
        // other three quarters derive theirs from it.
        const V a = picture::quadrantAngle(loadLanes<V>(across + i), zero + up);
        storeLanes(at.angles + i, a);
        // A product with 1/60 can differ from putWheelPixel's division by 60 in the last bits. The
        // pixels marked exactCode are the ones redrawn with the division.
        storeLanes(at.sixtieths + i, a * (1.0 / 60.0));
    }
    quarterCodes<V, RYB, 0>(at, end, codes);
    quarterCodes<V, RYB, 1>(at, end, codes);
    quarterCodes<V, RYB, 2>(at, end, codes);
    quarterCodes<V, RYB, 3>(at, end, codes);
    // The buffer is used again for the next row pair, so the skipped columns have to be marked
    // outside or they would show the codes of the pair before.
    for (int i = end; i < half; ++i)
        for (int q = 0; q < 4; ++q) codes[q * half + i] = std::int32_t(picture::outsideCode);
    // Column i of a run counts from the centre, so the right half is written forwards and the left
    // half backwards: i = 0 fills columns 128 and 127, i = 127 fills 255 and 0.
    for (int i = 0; i < half; ++i) {
        putPixelBits(upper, half + i, codeBits(codes[i]));
        putPixelBits(upper, half - 1 - i, codeBits(codes[half + i]));
        putPixelBits(lower, half - 1 - i, codeBits(codes[2 * half + i]));
        putPixelBits(lower, half + i, codeBits(codes[3 * half + i]));
    }
}

// The blue byte times 65536 of a normal map's row pair at row offset up,
// for the right half from the centre outwards, or outsideCode.
template <class V>
[[gnu::always_inline]] inline void normalRowPair(const double* across, double up, Roots roots, std::int32_t* codes)
{
    constexpr int lanes = int(sizeof(V) / sizeof(double));
    alignas(64) double squares[half], lifts[half], heights[half];
    const V zero {};
    for (int i = 0; i < half; i += lanes) {
        const V dx = loadLanes<V>(across + i);
        const V d2 = dx * dx + up * up;
        const V lift = 1.0 - d2;
        // Between radius 1 and the disc's edge the lift is negative. Raising it to 0 keeps the
        // root from being NaN and gives the ring a height of 0, which is blue 127.
        const V kept = pick(zero < lift, lift, zero); // std::max(0.0, lift)
        storeLanes(squares + i, d2);
        storeLanes(lifts + i, kept);
    }
    roots(lifts, heights);
    const V byteMax = zero + 255.0, limit = zero + 1.04;
    for (int i = 0; i < half; i += lanes) {
        // In [127.5, 255]: the byte without saturatingByte's lower bound.
        const V v = (loadLanes<V>(heights + i) * 0.5 + 0.5) * 255.0;
        const V blue = truncated(pick(v < byteMax, v, byteMax));
        // Multiplying by 65536 moves the byte up to bits 16 to 23, exactly, since the values are
        // whole. For d2 = 0.36 the height is 0.8, v is about 229.5 and blue is 229.
        const V code = pick(limit < loadLanes<V>(squares + i), zero + picture::outsideCode, blue * 65536.0);
        const auto ints = picture::toInts(code);
        std::memcpy(codes + i, &ints, sizeof ints);
    }
}

using RowPair = void (*)(const double* across, double up, std::int32_t* codes);
using HueRowPair
    = void (*)(const double* across, double up, std::int32_t* codes, std::uint8_t* upper, std::uint8_t* lower);

// Gives the template the plain function type of HueRowPair, with the lane type and the root
// routine already chosen.
template <bool RYB>
void plainHueRowPair(const double* across, double up, std::int32_t* codes, std::uint8_t* upper, std::uint8_t* lower)
{
    hueRowPair<double, RYB>(across, up, plainRoots, codes, upper, lower);
}

void plainNormalRowPair(const double* across, double up, std::int32_t* codes)
{
    normalRowPair<double>(across, up, plainRoots, codes);
}

#if defined(__x86_64__)
// Eight roots a step, without any need for alignment. The target attribute lets this one function
// use instructions that the rest of the file is not built for, so it may run only after
// hasWideLanes has said yes.
__attribute__((target("arch=x86-64-v4"))) void wideRoots(const double* in, double* out)
{
    for (int i = 0; i < half; i += 8) _mm512_storeu_pd(out + i, _mm512_maskz_sqrt_pd(0xFF, _mm512_loadu_pd(in + i)));
}

// The row-pair template is always inlined, so its loops are compiled for the target named here; as
// a separate function it would get the file's ordinary target. The same holds for
// wideNormalRowPair.
template <bool RYB>
__attribute__((target("arch=x86-64-v4"))) void wideHueRowPair(
    const double* across, double up, std::int32_t* codes, std::uint8_t* upper, std::uint8_t* lower)
{
    hueRowPair<picture::Lanes, RYB>(across, up, wideRoots, codes, upper, lower);
}

__attribute__((target("arch=x86-64-v4"))) void wideNormalRowPair(const double* across, double up, std::int32_t* codes)
{
    normalRowPair<picture::Lanes>(across, up, wideRoots, codes);
}
#endif

// Chosen once per picture and not per row. A request for the widest lanes falls back to plain
// doubles where the processor lacks them or the platform is another.
HueRowPair hueRowPairFor(bool ryb, PictureLanes lanes)
{
#if defined(__x86_64__)
    if (lanes == PictureLanes::widest && picture::hasWideLanes())
        return ryb ? wideHueRowPair<true> : wideHueRowPair<false>;
#endif
    (void)lanes;
    return ryb ? plainHueRowPair<true> : plainHueRowPair<false>;
}

RowPair normalRowPairFor(PictureLanes lanes)
{
#if defined(__x86_64__)
    if (lanes == PictureLanes::widest && picture::hasWideLanes()) return wideNormalRowPair;
#endif
    (void)lanes;
    return plainNormalRowPair;
}

void drawHueWheel(std::uint8_t* picture, bool ryb, PictureLanes lanes)
{
    const std::array<double, half> across = halfOffsets();
    const HueRowPair rowPair = hueRowPairFor(ryb, lanes);
    constexpr std::size_t rowBytes = std::size_t(wheelPictureSide) * 4;
    // One buffer serves all row pairs; each call of rowPair rewrites all 512 codes.
    alignas(64) std::int32_t codes[4 * half];
    for (int j = 0; j < half; ++j) {
        // j = 0 gives rows 127 and 128, j = 127 gives rows 0 and 255.
        const int top = half - 1 - j, bottom = half + j;
        // This has to come before the exact pixels, because it writes every pixel of both rows and
        // leaves the exactCode ones clear.
        rowPair(across.data(), across[std::size_t(j)], codes, picture + std::size_t(top) * rowBytes,
            picture + std::size_t(bottom) * rowBytes);
        int unsure = 0;
        // Gathers over all the codes without leaving early, so that a pair with nothing to redraw
        // costs one simple pass and skips the search below.
        for (int k = 0; k < 4 * half; ++k) unsure |= codes[k] == std::int32_t(picture::exactCode);
        if (!unsure) continue;
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i < half; ++i) {
                if (codes[q * half + i] != std::int32_t(picture::exactCode)) continue;
                // Undoes the layout of the runs: quarters 0 and 3 are the right half, 0 and 1 the
                // upper row.
                const int x = q == 0 || q == 3 ? half + i : half - 1 - i;
                putExactHuePixel(picture, x, q < 2 ? top : bottom, ryb);
            }
    }
}

void drawNormalMap(std::uint8_t* picture, PictureLanes lanes)
{
    // Red follows x, green y; blue the height over the disc, the same in
    // the four quarters.
    const std::array<double, half> across = halfOffsets();
    // Red depends on the column alone, so it is worked out once for all rows. Apart from rounding,
    // the formula comes to x itself, from 0 on the left to 255 on the right.
    std::array<std::uint32_t, wheelPictureSide> reds {};
    for (int x = 0; x < wheelPictureSide; ++x)
        reds[std::size_t(x)] = saturatingByte(((x - 127.5) / 127.5 * 0.5 + 0.5) * 255.0);
    const RowPair rowPair = normalRowPairFor(lanes);
    alignas(64) std::int32_t codes[half];
    for (int j = 0; j < half; ++j) {
        rowPair(across.data(), across[std::size_t(j)], codes);
        // Blue depends only on the distance from the centre, so one set of codes serves both
        // mirrored rows; only green differs, at about 255 - y.
        for (const int y : {half - 1 - j, half + j}) {
            const double dy = (y - 127.5) / 127.5;
            const std::uint32_t green = std::uint32_t(saturatingByte((0.5 - dy * 0.5) * 255.0)) << 8;
            std::uint8_t* row = picture + std::size_t(y) * wheelPictureSide * 4;
            for (int i = 0; i < half; ++i) {
                const std::int32_t code = codes[i];
                // The three parts occupy separate bits and can be joined by or. For an outside
                // code the result is meaningless, and the sign test below discards it.
                const std::uint32_t rest = std::uint32_t(code) | green | 0xFF000000u;
                putPixelBits(row, half + i, code < 0 ? 0u : rest | reds[std::size_t(half + i)]);
                putPixelBits(row, half - 1 - i, code < 0 ? 0u : rest | reds[std::size_t(half - 1 - i)]);
            }
        }
    }
}

// An array cannot have zero length, so this holds one entry that is not used: harmonyOffsets makes
// a span of length 0 from it.
constexpr double noOffsets[] = {0};
constexpr double complementaryOffsets[] = {180};
constexpr double analogousOffsets[] = {-30, 30};
constexpr double triadicOffsets[] = {120, 240};
constexpr double splitOffsets[] = {150, 210};
constexpr double tetradicOffsets[] = {90, 180, 270};

} // namespace

// These texts are what colorWheelKindFromStoredValue compares with, so changing one makes values
// stored under the old text unreadable. The labels of menuLabel can change freely in that respect.
std::string_view storedValue(ColorWheelKind kind)
{
    switch (kind) {
    case ColorWheelKind::spectrum:
        return "spectrum";
    case ColorWheelKind::rgb:
        return "rgbWheel";
    case ColorWheelKind::ryb:
        return "rybWheel";
    case ColorWheelKind::normalMap:
        return "normalMap";
    }
    return "";
}

std::string_view menuLabel(ColorWheelKind kind)
{
    switch (kind) {
    case ColorWheelKind::spectrum:
        return "Color Spectrum (HSL)";
    case ColorWheelKind::rgb:
        return "RGB Color Wheel";
    case ColorWheelKind::ryb:
        return "RYB Color Wheel";
    case ColorWheelKind::normalMap:
        return "Normal Map Wheel";
    }
    return "";
}

std::optional<ColorWheelKind> colorWheelKindFromStoredValue(std::string_view text)
{
    // Asks storedValue for each kind, so the two directions cannot drift apart; a new kind also
    // needs its entry in allColorWheelKinds to be found. The match is exact, including case.
    for (ColorWheelKind kind : allColorWheelKinds)
        if (storedValue(kind) == text) return kind;
    return std::nullopt;
}

std::string_view storedValue(ColorHarmony harmony)
{
    switch (harmony) {
    case ColorHarmony::none:
        return "none";
    case ColorHarmony::complementary:
        return "complementary";
    case ColorHarmony::analogous:
        return "analogous";
    case ColorHarmony::triadic:
        return "triadic";
    case ColorHarmony::splitComplementary:
        return "splitComplementary";
    case ColorHarmony::tetradic:
        return "tetradic";
    }
    return "none";
}

std::string_view menuLabel(ColorHarmony harmony)
{
    switch (harmony) {
    case ColorHarmony::none:
        return "None";
    case ColorHarmony::complementary:
        return "Complementary";
    case ColorHarmony::analogous:
        return "Analogous";
    case ColorHarmony::triadic:
        return "Triadic";
    case ColorHarmony::splitComplementary:
        return "Split Complementary";
    case ColorHarmony::tetradic:
        return "Tetradic";
    }
    return "None";
}

// A caller cannot tell an unknown text from a stored "none"; both give no harmony.
ColorHarmony colorHarmonyFromStoredValue(std::string_view text)
{
    for (ColorHarmony harmony : allColorHarmonies)
        if (storedValue(harmony) == text) return harmony;
    return ColorHarmony::none;
}

// The spans point at constants that live as long as the program, so callers may keep them.
std::span<const double> harmonyOffsets(ColorHarmony harmony)
{
    switch (harmony) {
    case ColorHarmony::none:
        return std::span<const double>(noOffsets, 0);
    case ColorHarmony::complementary:
        return complementaryOffsets;
    case ColorHarmony::analogous:
        return analogousOffsets;
    case ColorHarmony::triadic:
        return triadicOffsets;
    case ColorHarmony::splitComplementary:
        return splitOffsets;
    case ColorHarmony::tetradic:
        return tetradicOffsets;
    }
    return std::span<const double>(noOffsets, 0);
}

// Takes an angle of any size or sign, since mapHue brings it into one turn first: 360 is treated
// as 0, and -30 as 330.
double rybToRGBHue(double angle)
{
    return mapHue<&Breakpoint::ryb, &Breakpoint::rgb>(angle);
}

double rgbToRYBHue(double hue)
{
    return mapHue<&Breakpoint::rgb, &Breakpoint::ryb>(hue);
}

// Each kind has a static of its own, so a wheel that is never asked for is never drawn. The return
// copies the picture, 262144 bytes of pixels, and the caller may change its copy without touching
// the kept one.
PickerPicture renderWheelImage(ColorWheelKind kind)
{
    // Function statics: drawn on first use, safely from any thread.
    switch (kind) {
    case ColorWheelKind::spectrum: {
        static const PickerPicture picture = drawWheelImage(ColorWheelKind::spectrum);
        return picture;
    }
    case ColorWheelKind::rgb: {
        static const PickerPicture picture = drawWheelImage(ColorWheelKind::rgb);
        return picture;
    }
    case ColorWheelKind::ryb: {
        static const PickerPicture picture = drawWheelImage(ColorWheelKind::ryb);
        return picture;
    }
    case ColorWheelKind::normalMap: {
        static const PickerPicture picture = drawWheelImage(ColorWheelKind::normalMap);
        return picture;
    }
    }
    // Reached only by a value outside the four kinds, which drawWheelImage draws as the RGB disc.
    return drawWheelImage(kind);
}

PickerPicture drawWheelImage(ColorWheelKind kind, PictureLanes lanes)
{
    constexpr int side = wheelPictureSide;
    // Four bytes a pixel, rows from the top without padding. The vector is not resized afterwards,
    // so the pointer taken from it stays valid while the rows are drawn.
    PickerPicture picture {side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4, 0)};
    std::uint8_t* p = picture.rgba.data();
    if (kind == ColorWheelKind::spectrum) {
        // hslToRGB(255, hue of x, 1, lightness of y) split as it computes:
        // the hue's sector and edge per column, chroma and base per row.
        struct Run {
            int begin, end, sector;
        };
        // The hue depends only on x, so the sector and the middle channel's share of the chroma
        // are worked out once per column and reused in all 256 rows.
        std::array<double, side> edges {};
        std::vector<Run> runs;
        for (int x = 0; x < side; ++x) {
            const double h = x / 255.0 * 360.0;
            edges[std::size_t(x)] = 1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0);
            // The last column has hue 360 and stays in sector 5 with edge 0, so there are six runs
            // and no seventh. Columns 0 to 42 form the first, as 42 gives 59.3 degrees and 43
            // gives 60.7.
            const int sector = h < 60 ? 0 : h < 120 ? 1 : h < 180 ? 2 : h < 240 ? 3 : h < 300 ? 4 : 5;
            if (runs.empty() || runs.back().sector != sector) runs.push_back({x, x, sector});
            runs.back().end = x + 1;
        }
        for (int y = 0; y < side; ++y, p += std::size_t(side) * 4) {
            // Lightness falls from 1 in the top row, where c is 0 and m is 1, which is white, to 0
            // at the bottom. Row 127 has l = 0.502, c = 0.996 and m = 0.004, close to the pure
            // hue.
            const double l = 1.0 - y / 255.0;
            const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * 1.0;
            const double m = l - c / 2.0;
            for (const Run& run : runs)
                picture::withSector(run.sector, [&]<int Sector>() {
                    // The sector is a template argument, so it is chosen once per run and the loop
                    // over the columns has no branch on it.
                    for (int x = run.begin; x < run.end; ++x) {
                        picture::putHSB<Sector>(p + std::size_t(x) * 4, c, c * edges[std::size_t(x)], m);
                        p[std::size_t(x) * 4 + 3] = 255;
                    }
                });
        }
        return picture;
    }
    if (kind == ColorWheelKind::normalMap)
        drawNormalMap(p, lanes);
    else
        drawHueWheel(p, kind == ColorWheelKind::ryb, lanes);
    return picture;
}

PickerPoint wheelPoint(ColorWheelKind kind, double hueDegrees, double saturation, double radius)
{
    // The hue is an RGB hue for both discs, and the RYB disc places it at its own angle. This is
    // the reverse of the mapping applyWheelDrag uses there.
    const double degrees = kind == ColorWheelKind::ryb ? rgbToRYBHue(hueDegrees) : hueDegrees;
    const double angle = degrees * std::numbers::pi / 180.0;
    // The sine is subtracted because y grows downwards: on the RGB disc hue 90 at saturation 0.5
    // and radius 100 lands at (100, 50).
    return {radius + std::cos(angle) * saturation * radius, radius - std::sin(angle) * saturation * radius};
}

std::vector<PickerPoint> markerPoints(
    ColorWheelKind kind, ColorHarmony harmony, const ColorChannels& c, double width, double height)
{
    const double r = std::min(width, height) / 2.0;
    switch (kind) {
    case ColorWheelKind::spectrum: {
        // The HSL lightness of an HSB colour: full saturation and brightness give 0.5, half
        // height. The spectrum has a single marker, whatever the harmony.
        const double l = (1.0 - c.saturation / 2.0) * c.brightness;
        return {{c.hue * width, (1.0 - l) * height}};
    }
    case ColorWheelKind::normalMap: {
        // Maps 0 to 255 onto -1 to 1, so green 255 sits at the top edge. Blue takes no part, and
        // the harmony is ignored here too.
        const double nx = c.red / 127.5 - 1.0;
        const double ny = c.green / 127.5 - 1.0;
        return {{r + r * nx, r - r * ny}};
    }
    case ColorWheelKind::rgb:
    case ColorWheelKind::ryb:
        break;
    }
    std::vector<PickerPoint> points {wheelPoint(kind, c.hue * 360.0, c.saturation, r)};
    // The offset is added to the RGB hue before wheelPoint maps it, so on the RYB disc
    // complementary markers need not lie opposite each other. The remainder can be negative, as
    // with hue 10 and offset -30, which gives -20; sine and cosine accept that, and the RYB
    // mapping normalises it.
    for (double offset : harmonyOffsets(harmony))
        points.push_back(wheelPoint(kind, std::fmod(c.hue * 360.0 + offset, 360.0), c.saturation, r));
    return points;
}

void applyWheelDrag(ColorWheelKind kind, ColorChannels& c, double px, double py, double width, double height)
{
    if (kind == ColorWheelKind::spectrum) {
        // Clamping lets a drag that leaves the view go on writing the colour of the nearest edge.
        const double fx = clampUnit(width > 1.0 ? px / width : px);
        const double fy = clampUnit(height > 1.0 ? py / height : py);
        // The point is a fully saturated HSL colour, turned into HSB by way of RGB. At fy = 0.25
        // the lightness is 0.75, which gives saturation of about 0.5 at brightness 1; markerPoints
        // leads back to (1 - 0.25) x 1 = 0.75.
        const PixelColor rgb = hslToRGB(255, fx * 360.0, 1, 1.0 - fy);
        const HSB hsb = rgbToHSB(rgb.r, rgb.g, rgb.b);
        c.hue = hsb.hue / 360.0;
        c.saturation = hsb.saturation;
        c.brightness = hsb.brightness;
        return;
    }
    const double r = std::min(width, height) / 2.0;
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > 0.0)) return;
    double dx = (px - r) / r;
    double dy = (py - r) / r;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    if (kind == ColorWheelKind::normalMap) {
        const double d2 = dx * dx + dy * dy;
        // A drag beyond the rim is pulled back along its own direction to length 1, so the normal
        // stays a unit vector.
        if (d2 > 1.0) {
            const double d = std::sqrt(d2);
            dx /= d;
            dy /= d;
        }
        // After that scaling the difference can fall just below 0 by rounding, and its root would
        // be NaN.
        const double nz = std::sqrt(std::max(0.0, 1.0 - dx * dx - dy * dy));
        // The reverse of markerPoints' normal-map case. The centre gives red and green 127.5 and
        // blue 255. The values are not rounded, so the marker stays under the pointer.
        c.red = (dx * 0.5 + 0.5) * 255.0;
        c.green = (0.5 - dy * 0.5) * 255.0;
        c.blue = (nz * 0.5 + 0.5) * 255.0;
        return;
    }
    // Beyond the rim only the angle goes on changing. Brightness is left alone, as the discs show
    // full brightness whatever the colour's own.
    const double s = std::min(std::sqrt(dx * dx + dy * dy), 1.0);
    const double angle = screenAngleDegrees(dx, dy);
    const double hue = kind == ColorWheelKind::ryb ? rybToRGBHue(angle) : angle;
    c.hue = hue / 360.0;
    c.saturation = s;
}

double brightnessForBarPosition(double py, double height)
{
    // The top is full brightness: py = 25 in a height of 100 gives 0.75. A height of 1 or less
    // divides by 1, which avoids a division by zero.
    return clampUnit(1.0 - py / (height > 1.0 ? height : 1.0));
}

double brightnessBarThumbOffset(double brightness, double height)
{
    // The travel is shortened by the thumb's own 2 points, so at brightness 0 it ends flush with
    // the bottom. After a drag to 25 of 100 it starts at 24.5 and still covers the pointer.
    return (1.0 - brightness) * (height - 2.0);
}

} // namespace ferno
