#include "kit/SquareLanes.h"

#include "kit/HueSectorRuns.h"
#include "kit/WideLanes.h"
#include "model/PixelColor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
// The intrinsics leave lanes undefined on purpose, which GCC takes for
// uninitialised values.
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
#endif

namespace ferno::picture {

namespace {

std::atomic<bool> wideAllowed {true};

// byte / 255, as rgbToHSB divides.
const double* unitValues()
{
    static const std::array<double, 256> values = [] {
        std::array<double, 256> v {};
        for (int i = 0; i < 256; ++i) v[std::size_t(i)] = static_cast<double>(i) / 255.0;
        return v;
    }();
    return values.data();
}

// A byte of a value known to lie in [0, 256) (no NaN): what saturatingByte
// gives, without its branches, so the loops vectorise.
inline std::uint8_t inRangeByte(double v)
{
    return static_cast<std::uint8_t>(static_cast<int>(v < 255.0 ? v : 255.0));
}

// hsbToRGB(rgbToHSB(r, g, b)) for channel values (bytes / 255), with the
// same operations in the same order, so the same bytes, written without
// branches. The library remainders drop out: the first sees a ratio within
// [-1, 1] (itself), the second a value in [0, 6) (one exact subtraction); a
// hue of bytes is never within a rounding of 360, and no sum here is a
// negative zero.
inline void throughHSBPixel(double r, double g, double b, std::uint8_t& outR, std::uint8_t& outG, std::uint8_t& outB)
{
    const double max = std::max(std::max(r, g), b);
    const double min = std::min(std::min(r, g), b);
    const double d = max - min;
    const bool maxIsR = max == r;
    const bool maxIsG = !maxIsR & (max == g);
    const double num = maxIsR ? g - b : (maxIsG ? b - r : r - g);
    const double offset = maxIsR ? 0.0 : (maxIsG ? 2.0 : 4.0);
    const bool chroma = d > 0;
    double h = (num / (chroma ? d : 1.0) + offset) * 60.0;
    h = h < 0 ? h + 360.0 : h;
    h = chroma ? h : 0.0;
    const double s = max == 0 ? 0.0 : d / (max == 0 ? 1.0 : max);
    const double hp = h / 60.0;
    const double c = s * max;
    const double f = hp - (hp >= 4 ? 4.0 : (hp >= 2 ? 2.0 : 0.0));
    const double x = c * (1.0 - std::fabs(f - 1.0));
    const double m = max - s * max;
    const double r1 = ((hp < 1) | (hp >= 5)) ? c : (((hp < 2) | (hp >= 4)) ? x : 0.0);
    const double g1 = hp < 4 ? (((hp >= 1) & (hp < 3)) ? c : x) : 0.0;
    const double b1 = hp < 2 ? 0.0 : (((hp >= 3) & (hp < 5)) ? c : x);
    outR = inRangeByte((m + r1) * 255.0);
    outG = inRangeByte((m + g1) * 255.0);
    outB = inRangeByte((m + b1) * 255.0);
}

// The scratch planes of a row of n pixels.
struct Planes {
    std::uint8_t *r, *g, *b;
    Planes(SquareRowScratch& scratch, std::size_t n)
    {
        scratch.planes.resize(3 * n);
        r = scratch.planes.data(), g = r + n, b = g + n;
    }
    // Copied into the picture's RGBA row (alpha stays).
    void interleave(std::size_t n, std::uint8_t* out) const
    {
        for (std::size_t i = 0; i < n; ++i, out += 4) out[0] = r[i], out[1] = g[i], out[2] = b[i];
    }
};

void hueRowNarrow(
    int sector, double edge, const double* xs, std::size_t n, double b, std::uint8_t* rgba, SquareRowScratch& scratch)
{
    // Every value stays within [0, 1]: putHSB's bytes without its branches,
    // a plane of each channel at a time (which vectorises), then
    // interleaved.
    const Planes planes(scratch, n);
    withSector(sector, [=]<int Sector>() {
        for (std::size_t i = 0; i < n; ++i) {
            const double s = xs[i];
            const double c = s * b;
            double r1, g1, b1;
            sectorChannels<Sector>(c, c * edge, r1, g1, b1);
            const double m = b - s * b;
            planes.r[i] = inRangeByte((m + r1) * 255.0);
            planes.g[i] = inRangeByte((m + g1) * 255.0);
            planes.b[i] = inRangeByte((m + b1) * 255.0);
        }
    });
    planes.interleave(n, rgba);
}

void tintShadeRowNarrow(const double* inner, std::size_t stride, std::size_t n, double k, double white,
    std::uint8_t* rgba, SquareRowScratch& scratch)
{
    const double* unit = unitValues();
    scratch.units.resize(3 * n);
    double* ur = scratch.units.data();
    double* ug = ur + n;
    double* ub = ug + n;
    for (std::size_t i = 0; i < n; ++i) {
        const double* at = inner + i;
        ur[i] = unit[saturatingByte(white + k * at[0])];
        ug[i] = unit[saturatingByte(white + k * at[stride])];
        ub[i] = unit[saturatingByte(white + k * at[2 * stride])];
    }
    const Planes planes(scratch, n);
    for (std::size_t i = 0; i < n; ++i) throughHSBPixel(ur[i], ug[i], ub[i], planes.r[i], planes.g[i], planes.b[i]);
    planes.interleave(n, rgba);
}

void roundTripNarrow(const std::uint32_t* in, std::size_t n, std::uint32_t* out)
{
    const double* unit = unitValues();
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t r, g, b;
        throughHSBPixel(unit[in[i] & 0xFF], unit[(in[i] >> 8) & 0xFF], unit[(in[i] >> 16) & 0xFF], r, g, b);
        out[i] = std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | 0xFF000000u;
    }
}

} // namespace

std::size_t paddedToLanes(std::size_t n)
{
    return (n + squarePadding - 1) / squarePadding * squarePadding;
}

bool allowWideSquareLanes(bool allowed)
{
    return wideAllowed.exchange(allowed);
}

#if defined(__x86_64__)

// The AVX-512 parts of the x86-64-v4 level, by name: not every compiler
// knows the level's own name.
#define FERNO_WIDE __attribute__((target("avx2,fma,bmi,bmi2,avx512f,avx512bw,avx512cd,avx512dq,avx512vl")))
#define FERNO_WIDE_INLINE [[gnu::always_inline]] inline FERNO_WIDE

namespace {

// For each 8-bit mask, byte i counts the bits set at or below bit i.
const std::uint64_t* runCounts()
{
    static const std::array<std::uint64_t, 256> counts = [] {
        std::array<std::uint64_t, 256> t {};
        for (unsigned mask = 0; mask < 256; ++mask) {
            unsigned seen = 0;
            for (unsigned bit = 0; bit < 8; ++bit) {
                seen += (mask >> bit) & 1;
                t[mask] |= std::uint64_t(seen) << (8 * bit);
            }
        }
        return t;
    }();
    return counts.data();
}

// The correctly rounded a / b from y, the correctly rounded 1 / b: the
// product is within an ulp of the quotient, so its remainder is exact and
// one fused step rounds it right (the same number a division gives; the
// tests check every value that reaches here).
FERNO_WIDE_INLINE __m512d quotient(__m512d a, __m512d b, __m512d y)
{
    const __m512d q = _mm512_mul_pd(a, y);
    return _mm512_fmadd_pd(_mm512_fnmadd_pd(q, b, a), y, q);
}

FERNO_WIDE_INLINE __m512d splat(double v)
{
    return _mm512_set1_pd(v);
}

// Truncated bytes of values within [0, 256), packed r | g << 8 | b << 16
// with alpha 255. Every value here is at most a rounding above 255 (sums of
// parts of one brightness of at most 1), so truncating gives the 255 that
// saturatingByte's upper bound gives.
FERNO_WIDE_INLINE __m256i truncatedBytes(__m512d v)
{
    return _mm512_cvttpd_epi32(v);
}

FERNO_WIDE_INLINE __m256i packed(__m256i r8, __m256i g8, __m256i b8)
{
    const __m256i rg = _mm256_or_si256(r8, _mm256_slli_epi32(g8, 8));
    return _mm256_or_si256(_mm256_or_si256(rg, _mm256_slli_epi32(b8, 16)), _mm256_set1_epi32(int(0xFF000000u)));
}

FERNO_WIDE_INLINE __m256i packedBytes(__m512d r, __m512d g, __m512d b)
{
    return packed(truncatedBytes(r), truncatedBytes(g), truncatedBytes(b));
}

// Eight pixels at rgba, or the first n of them at the end of a row.
FERNO_WIDE_INLINE void storePixels(std::uint8_t* rgba, __m256i pixels, std::size_t n)
{
    const __mmask8 keep = n >= squareLaneCount ? __mmask8(0xFF) : __mmask8((1u << n) - 1);
    _mm256_mask_storeu_epi32(rgba, keep, pixels);
}

// The byte of a channel by its rank: the top, bottom or middle value.
FERNO_WIDE_INLINE __m256i ranked(
    __m256i byte, __mmask8 isMax, __m256i minByte, __m256i top, __m256i middle, __m256i bottom)
{
    const __m256i lowOrMiddle = _mm256_mask_mov_epi32(middle, _mm256_cmpeq_epi32_mask(byte, minByte), bottom);
    return _mm256_mask_mov_epi32(lowOrMiddle, isMax, top);
}

// throughHSBPixel in eight lanes from the channel bytes, operation for
// operation, except that the divisions by 255 and by 60 are correctly
// rounded quotients from reciprocals. Selections are blends under compare
// masks; the largest and smallest channel come from the bytes (a byte's
// unit value is the largest exactly when the byte is).
//
// hsbToRGB gives the largest channel m + c, the smallest m and the middle
// one m + x, whatever the sector: so each channel takes one of the three by
// its byte's rank. Where two channels tie, the tie puts the hue exactly on
// a sector edge, where x is c (a tie at the top) or 0 (at the bottom), so
// both get the same.
FERNO_WIDE_INLINE __m256i roundTripLanes(__m256i r8, __m256i g8, __m256i b8)
{
    const __m512d zero = _mm512_setzero_pd(), one = splat(1.0);
    const __m512d inv255 = splat(1.0 / 255.0), c255 = splat(255.0);
    const __m256i maxByte = _mm256_max_epi32(_mm256_max_epi32(r8, g8), b8);
    const __m256i minByte = _mm256_min_epi32(_mm256_min_epi32(r8, g8), b8);
    const __m256i midByte
        = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(r8, g8), b8), _mm256_add_epi32(maxByte, minByte));
    const __m512d max = quotient(_mm512_cvtepi32_pd(maxByte), c255, inv255);
    const __m512d min = quotient(_mm512_cvtepi32_pd(minByte), c255, inv255);
    const __m512d mid = quotient(_mm512_cvtepi32_pd(midByte), c255, inv255);
    const __m512d d = _mm512_sub_pd(max, min);
    const __mmask8 rIsMax = _mm256_cmpeq_epi32_mask(r8, maxByte);
    const __mmask8 gIsMax = _mm256_cmpeq_epi32_mask(g8, maxByte);
    const __mmask8 bIsMax = _mm256_cmpeq_epi32_mask(b8, maxByte);
    const __mmask8 maxIsG = __mmask8(~rIsMax & gIsMax);
    const __mmask8 maxIsB = __mmask8(~rIsMax & ~gIsMax);
    // The numerator g - b (max r), b - r (max g) or r - g (max b) is the
    // middle less the minimum, negated (exactly) where the channel named
    // first is the smaller; a zero keeps its sign where it matters not.
    const __mmask8 negative = __mmask8((rIsMax & _mm256_cmplt_epi32_mask(g8, b8))
        | (maxIsG & _mm256_cmplt_epi32_mask(b8, r8)) | (maxIsB & _mm256_cmplt_epi32_mask(r8, g8)));
    const __m512d spread = _mm512_sub_pd(mid, min);
    const __m512d num = _mm512_mask_sub_pd(spread, negative, zero, spread);
    __m512d offset = splat(4.0);
    offset = _mm512_mask_mov_pd(offset, maxIsG, splat(2.0));
    offset = _mm512_mask_mov_pd(offset, rIsMax, zero);
    const __mmask8 chroma = _mm512_cmp_pd_mask(zero, d, _CMP_LT_OQ);
    const __m512d ratio = _mm512_div_pd(num, _mm512_mask_mov_pd(one, chroma, d));
    __m512d h = _mm512_mul_pd(_mm512_add_pd(ratio, offset), splat(60.0));
    h = _mm512_mask_add_pd(h, _mm512_cmp_pd_mask(h, zero, _CMP_LT_OQ), h, splat(360.0));
    h = _mm512_maskz_mov_pd(chroma, h);
    // s = d / max, 0 where max is 0.
    const __m512d s = _mm512_div_pd(d, _mm512_mask_mov_pd(one, _mm512_cmp_pd_mask(zero, max, _CMP_LT_OQ), max));
    const __m512d hp = quotient(h, splat(60.0), splat(1.0 / 60.0));
    const __m512d c = _mm512_mul_pd(s, max);
    // f = hp - (4, 2 or 0) is exact, so f - 1 is hp less 5, 3 or 1 rounded
    // once; x = c (1 - |f - 1|).
    __m512d odd = _mm512_mask_mov_pd(splat(5.0), _mm512_cmp_pd_mask(hp, splat(4.0), _CMP_LT_OQ), splat(3.0));
    odd = _mm512_mask_mov_pd(odd, _mm512_cmp_pd_mask(hp, splat(2.0), _CMP_LT_OQ), one);
    const __m512d x = _mm512_mul_pd(c, _mm512_sub_pd(one, _mm512_abs_pd(_mm512_sub_pd(hp, odd))));
    const __m512d m = _mm512_sub_pd(max, c);
    const __m256i top = truncatedBytes(_mm512_mul_pd(_mm512_add_pd(m, c), c255));
    const __m256i middle = truncatedBytes(_mm512_mul_pd(_mm512_add_pd(m, x), c255));
    // m + 0 is m (m is never -0).
    const __m256i bottom = truncatedBytes(_mm512_mul_pd(m, c255));
    return packed(ranked(r8, rIsMax, minByte, top, middle, bottom), ranked(g8, gIsMax, minByte, top, middle, bottom),
        ranked(b8, bIsMax, minByte, top, middle, bottom));
}

template <int Sector>
FERNO_WIDE void hueRowWide(double edge, const double* xs, std::size_t n, double brightness, std::uint8_t* rgba)
{
    const __m512d b = splat(brightness), e = splat(edge), c255 = splat(255.0);
    for (std::size_t i = 0; i < n; i += squareLaneCount) {
        const __m512d s = _mm512_loadu_pd(xs + i);
        const __m512d c = _mm512_mul_pd(s, b);
        const __m512d x = _mm512_mul_pd(c, e);
        const __m512d m = _mm512_sub_pd(b, _mm512_mul_pd(s, b));
        // m + c, m + x and m (m + 0 is m: no -0 here, and a byte of either is 0).
        const __m512d full = _mm512_mul_pd(_mm512_add_pd(m, c), c255);
        const __m512d part = _mm512_mul_pd(_mm512_add_pd(m, x), c255);
        const __m512d base = _mm512_mul_pd(m, c255);
        __m256i pixels;
        if constexpr (Sector == 0)
            pixels = packedBytes(full, part, base);
        else if constexpr (Sector == 1)
            pixels = packedBytes(part, full, base);
        else if constexpr (Sector == 2)
            pixels = packedBytes(base, full, part);
        else if constexpr (Sector == 3)
            pixels = packedBytes(base, part, full);
        else if constexpr (Sector == 4)
            pixels = packedBytes(part, base, full);
        else
            pixels = packedBytes(full, base, part);
        storePixels(rgba + i * 4, pixels, n - i);
    }
}

// The byte of white + k x inner (k x inner without white): nothing here is
// NaN or negative, and the sum is at most a rounding above 255, so
// truncating is saturatingByte.
template <bool Lighter> FERNO_WIDE_INLINE __m256i mixedBytes(const double* inner, __m512d white, __m512d k)
{
    const __m512d shade = _mm512_mul_pd(k, _mm512_loadu_pd(inner));
    return truncatedBytes(Lighter ? _mm512_add_pd(white, shade) : shade);
}

template <bool Lighter>
FERNO_WIDE_INLINE __m256i mixedPixels(const double* inner, std::size_t stride, __m512d white, __m512d k)
{
    return packed(mixedBytes<Lighter>(inner, white, k), mixedBytes<Lighter>(inner + stride, white, k),
        mixedBytes<Lighter>(inner + 2 * stride, white, k));
}

// The row's mixed colours compressed to runs (see tintShadeRowWide), with
// where each run starts; returns the number of runs.
template <bool Lighter>
FERNO_WIDE_INLINE std::size_t mixedRuns(const double* inner, std::size_t stride, std::size_t n, double k, double white,
    std::uint32_t* runs, std::uint16_t* starts)
{
    constexpr std::size_t block = 2 * squareLaneCount;
    const __m512d kk = splat(k), w = splat(white);
    __m512i previous = _mm512_setzero_si512();
    std::size_t count = 0;
    for (std::size_t bi = 0, i = 0; i < n; ++bi, i += block) {
        const __m512i colours
            = _mm512_inserti64x4(_mm512_castsi256_si512(mixedPixels<Lighter>(inner + i, stride, w, kk)),
                mixedPixels<Lighter>(inner + i + squareLaneCount, stride, w, kk), 1);
        const __mmask16 inRow = n - i >= block ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        // Each lane against the one before it (the first against the last
        // of the block before).
        const __m512i before = _mm512_alignr_epi32(colours, previous, 15);
        const __mmask16 start = _mm512_mask_cmpneq_epi32_mask(inRow, colours, before);
        _mm512_storeu_si512(runs + count, _mm512_maskz_compress_epi32(start, colours));
        starts[bi] = start;
        count += std::size_t(__builtin_popcount(start));
        previous = colours;
    }
    return count;
}

// A row of the tint/shade square repeats most of its colours in runs (the
// bytes change every second column or so): each run goes through HSB once.
// The row's mixed colours are compressed to their runs (every packed
// colour has alpha 255, so none equals the zero before the first), the
// runs' colours converted, and each run's colour spread back over its
// pixels.
FERNO_WIDE void tintShadeRowWide(const double* inner, std::size_t stride, std::size_t n, double k, double white,
    std::uint8_t* rgba, SquareRowScratch& scratch)
{
    constexpr std::size_t block = 2 * squareLaneCount;
    const std::size_t blocks = (n + block - 1) / block;
    scratch.runs.resize(blocks * block + block);
    scratch.converted.resize(blocks * block + 2 * block + 1);
    scratch.starts.resize(blocks);
    std::uint32_t* runs = scratch.runs.data();
    std::uint32_t* converted = scratch.converted.data();
    std::uint16_t* starts = scratch.starts.data();

    // No white (towards black): 0 + k x inner is k x inner, or +0 for -0,
    // whose byte is 0 too.
    const std::size_t count = white != 0 ? mixedRuns<true>(inner, stride, n, k, white, runs, starts)
                                         : mixedRuns<false>(inner, stride, n, k, white, runs, starts);
    const __m256i low = _mm256_set1_epi32(0xFF);
    for (std::size_t j = 0; j < count; j += squareLaneCount) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(runs + j));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(converted + 1 + j),
            roundTripLanes(_mm256_and_si256(p, low), _mm256_and_si256(_mm256_srli_epi32(p, 8), low),
                _mm256_and_si256(_mm256_srli_epi32(p, 16), low)));
    }
    // Spreading: a pixel takes the colour of the last run started at or
    // before it, counted within its block (a table per half block) from
    // the run before the block, which sits one before the block's first
    // run: converted colours are stored one place on for that.
    const std::uint64_t* counts = runCounts();
    std::size_t first = 0;
    for (std::size_t bi = 0; bi < blocks; ++bi) {
        const std::size_t i = bi * block;
        const unsigned start = starts[bi];
        const unsigned lowRuns = unsigned(__builtin_popcount(start & 0xFF));
        const std::uint64_t lowCounts = counts[start & 0xFF];
        const std::uint64_t highCounts = counts[start >> 8] + lowRuns * 0x0101010101010101ull;
        const __m512i index = _mm512_cvtepu8_epi32(_mm_set_epi64x(std::int64_t(highCounts), std::int64_t(lowCounts)));
        // Up to 17 colours: the run before and one for each pixel.
        const __m512i spread = _mm512_permutex2var_epi32(
            _mm512_loadu_si512(converted + first), index, _mm512_loadu_si512(converted + first + block));
        if (n - i >= block)
            _mm512_storeu_si512(rgba + i * 4, spread);
        else
            _mm512_mask_storeu_epi32(rgba + i * 4, __mmask16((1u << (n - i)) - 1), spread);
        first += lowRuns + unsigned(__builtin_popcount(start >> 8));
    }
}

FERNO_WIDE void roundTripWide(const std::uint32_t* in, std::size_t n, std::uint32_t* out)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    for (std::size_t i = 0; i < n; i += squareLaneCount) {
        const __mmask8 keep = n - i >= squareLaneCount ? __mmask8(0xFF) : __mmask8((1u << (n - i)) - 1);
        const __m256i p = _mm256_maskz_loadu_epi32(keep, in + i);
        const __m256i pixels = roundTripLanes(_mm256_and_si256(p, low), _mm256_and_si256(_mm256_srli_epi32(p, 8), low),
            _mm256_and_si256(_mm256_srli_epi32(p, 16), low));
        storePixels(reinterpret_cast<std::uint8_t*>(out + i), pixels, n - i);
    }
}

} // namespace

bool wideSquareLanes()
{
    return hasWideLanes() && wideAllowed.load(std::memory_order_relaxed);
}

void hueSquareRow(
    int sector, double edge, const double* xs, std::size_t n, double b, std::uint8_t* rgba, SquareRowScratch& scratch)
{
    if (!wideSquareLanes()) return hueRowNarrow(sector, edge, xs, n, b, rgba, scratch);
    withSector(sector, [=]<int Sector>() { hueRowWide<Sector>(edge, xs, n, b, rgba); });
}

void tintShadeSquareRow(const double* inner, std::size_t stride, std::size_t n, double k, double white,
    std::uint8_t* rgba, SquareRowScratch& scratch)
{
    if (!wideSquareLanes()) return tintShadeRowNarrow(inner, stride, n, k, white, rgba, scratch);
    tintShadeRowWide(inner, stride, n, k, white, rgba, scratch);
}

void roundTripHSB(const std::uint32_t* in, std::size_t n, std::uint32_t* out)
{
    if (!wideSquareLanes()) return roundTripNarrow(in, n, out);
    roundTripWide(in, n, out);
}

#else

bool wideSquareLanes()
{
    return false;
}

void hueSquareRow(
    int sector, double edge, const double* xs, std::size_t n, double b, std::uint8_t* rgba, SquareRowScratch& scratch)
{
    hueRowNarrow(sector, edge, xs, n, b, rgba, scratch);
}

void tintShadeSquareRow(const double* inner, std::size_t stride, std::size_t n, double k, double white,
    std::uint8_t* rgba, SquareRowScratch& scratch)
{
    tintShadeRowNarrow(inner, stride, n, k, white, rgba, scratch);
}

void roundTripHSB(const std::uint32_t* in, std::size_t n, std::uint32_t* out)
{
    roundTripNarrow(in, n, out);
}

#endif

} // namespace ferno::picture
