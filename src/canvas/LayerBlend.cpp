#include "canvas/LayerBlend.h"

#include <utility>

// The lane helpers below are always inlined; no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

// Four pixels at a time: lane i of every vector is pixel i of the group.
// Each lane does exactly the scalar steps of LayerBlend.h (IEEE arithmetic
// is the same lane by lane), so the vector road gives the same bytes; lanes
// that take a short cut (transparent top or backdrop, an opaque normal
// pixel) or that land near a rounding edge are settled afterwards. The
// dispatcher is compiled twice, for AVX2 (four doubles in one register)
// and for the baseline, and the loader picks one for the machine. (Eight
// lanes measured slower: the lane gathers dominate.)

namespace ferno::layerblend {

namespace {

constexpr int lanes = 4;
using Vd = double __attribute__((vector_size(8 * lanes)));
using Vl = long long __attribute__((vector_size(8 * lanes))); // lane masks of Vd comparisons
using Vi = int __attribute__((vector_size(4 * lanes)));
using Vu = std::uint32_t __attribute__((vector_size(4 * lanes)));

#define FERNO_LANES [[gnu::always_inline]] inline

// table[p[i * stride]] for every lane i.
template <std::size_t... I>
FERNO_LANES Vd gatherLanes(const double* table, const std::uint8_t* p, int stride, std::index_sequence<I...>)
{
    return Vd {table[p[int(I) * stride]]...};
}

FERNO_LANES Vd gather(const double* table, const std::uint8_t* p, int stride = 4)
{
    return gatherLanes(table, p, stride, std::make_index_sequence<lanes> {});
}

template <std::size_t... I> FERNO_LANES Vu bytesLanes(const std::uint8_t* p, std::index_sequence<I...>)
{
    return Vu {p[I]...};
}

FERNO_LANES bool all(Vi mask)
{
    int all = -1;
    for (int i = 0; i < lanes; ++i) all &= mask[i];
    return all != 0;
}

FERNO_LANES bool any(Vi mask)
{
    int any = 0;
    for (int i = 0; i < lanes; ++i) any |= mask[i];
    return any != 0;
}

constexpr double edgeMargin = 1e-9; // as detail::quotientByte

FERNO_LANES Vd pick(Vl mask, Vd a, Vd b)
{
    return (Vd)(((Vl)a & mask) | ((Vl)b & ~mask));
}

FERNO_LANES Vu pick(Vi mask, Vu a, Vu b)
{
    return (a & (Vu)mask) | (b & ~(Vu)mask);
}

FERNO_LANES Vi narrow(Vl mask)
{
    return __builtin_convertvector(mask, Vi);
}

// blendChannel of BlendFormulas.h, lane by lane, term for term.
template <BlendMode M> FERNO_LANES Vd blendLanes(Vd t, Vd b)
{
    const Vd one = Vd {} + 1.0;
    const Vd zero = Vd {};
    if constexpr (M == BlendMode::normal) return t;
    if constexpr (M == BlendMode::multiply) return t * b;
    if constexpr (M == BlendMode::screen) return 1.0 - (1.0 - t) * (1.0 - b);
    if constexpr (M == BlendMode::overlay) return pick(b < 0.5, 2.0 * t * b, 1.0 - 2.0 * (1.0 - t) * (1.0 - b));
    if constexpr (M == BlendMode::add) return pick(t + b < 1.0, t + b, one);
    if constexpr (M == BlendMode::subtract) return pick(b - t > 0.0, b - t, zero);
    if constexpr (M == BlendMode::darken) return pick(t < b, t, b);
    if constexpr (M == BlendMode::lighten) return pick(t > b, t, b);
    if constexpr (M == BlendMode::colorDodge) {
        const Vd v = b / (1.0 - t); // lanes with t = 1 are replaced below
        return pick(t >= 1.0, one, pick(v < 1.0, v, one));
    }
    if constexpr (M == BlendMode::colorBurn) {
        const Vd v = (1.0 - b) / t; // lanes with t = 0 are replaced below
        return pick(t <= 0.0, zero, 1.0 - pick(v < 1.0, v, one));
    }
    if constexpr (M == BlendMode::difference) return pick(t > b, t - b, b - t);
    if constexpr (M == BlendMode::exclusion) return t + b - 2.0 * t * b;
    return t;
}

// roundedByte lane by lane: v + 0.5 truncated, 0 for v <= 0 or NaN, 255 from 255 up.
FERNO_LANES Vu roundedBytes(Vd v)
{
    const Vd zero = Vd {};
    const Vd top = Vd {} + 255.0;
    Vd r = v + 0.5;
    r = pick(r > 0.0, r, zero);
    r = pick(r >= 255.0, top, r);
    return (Vu)__builtin_convertvector(r, Vi);
}

// Four pixels of the layer over four of the backdrop. sa holds each lane's
// source alpha; live marks the lanes that blend at all (the others keep the
// backdrop). Returns the four result pixels.
template <BlendMode M>
FERNO_LANES Vu blendLaneGroup(const std::uint8_t* s, const std::uint8_t* d, Vu sw, Vu dw, Vd sa, Vi live)
{
    // Over a transparent backdrop (or, in the normal mode, from an opaque
    // source) the layer's colour shows as it is.
    const Vu backdropAlpha = dw >> 24;
    const Vi empty = backdropAlpha == 0;
    Vi copy = empty;
    if constexpr (M == BlendMode::normal) copy |= narrow(sa >= 1.0);
    const Vu copyAlpha = pick(empty, roundedBytes(sa * 255.0), Vu {} + 255u);
    const Vu copied = (sw & 0x00FFFFFFu) | (copyAlpha << 24);
    if (all(copy | ~live)) return pick(live, copied, dw); // the first layer over nothing

    const double* u = unitOfByte.data();
    const Vd ba = gather(u, d + 3);
    const Vd under = ba * (1.0 - sa);
    const Vd ao = sa + under;
    const Vd scale = 255.0 / ao;
    const Vd keep = 1.0 - ba;
    const Vd zero = Vd {};
    Vl near = Vl {};
    Vu general = roundedBytes(ao * 255.0) << 24;
    for (int c = 0; c < 3; ++c) {
        const Vd t = gather(u, s + c);
        const Vd b = gather(u, d + c);
        const Vd mixed = keep * t + ba * blendLanes<M>(t, b);
        const Vd e = (sa * mixed + under * b) * scale + 0.5;
        Vl ok = (e > edgeMargin) & (e < 256.0);
        const Vd safe = pick(ok, e, zero);
        const Vi k = __builtin_convertvector(safe, Vi);
        const Vd f = safe - __builtin_convertvector(k, Vd);
        ok &= (f > edgeMargin) & (f < 1.0 - edgeMargin);
        near |= ~ok;
        general |= (Vu)k << (8 * c); // e < 256, so k <= 255
    }
    Vu out = pick(live, pick(copy, copied, general), dw);

    // A result near a rounding edge: the scalar road (which divides there) decides.
    const Vi exact = live & ~copy & narrow(near);
    if (any(exact)) {
        std::uint32_t words[lanes], backdrops[lanes];
        std::memcpy(words, &out, sizeof out);
        std::memcpy(backdrops, &dw, sizeof dw);
        for (int i = 0; i < lanes; ++i) {
            if (!exact[i]) continue;
            std::uint8_t backdrop[4];
            std::memcpy(backdrop, &backdrops[i], 4);
            words[i] = detail::blendPixel<M>(s + 4 * i, backdrop, sa[i], 0);
        }
        std::memcpy(&out, words, sizeof out);
    }
    return out;
}

template <BlendMode M> FERNO_LANES void plainRun(const std::uint8_t* s, std::uint8_t* d, int n, const LayerOpacity& o)
{
    const double* sourceAlpha = o.sourceAlpha.data();
    const bool opaqueCopies = M == BlendMode::normal && o.opacity >= 1.0;
    const Vd zero = Vd {};
    Vu lastS {}, lastD {}, lastOut {};
    bool haveLast = false;
    int i = 0;
    for (; i + lanes <= n; i += lanes, s += 4 * lanes, d += 4 * lanes) {
        Vu sw, dw;
        std::memcpy(&sw, s, sizeof sw);
        std::memcpy(&dw, d, sizeof dw);
        const Vu alpha = sw >> 24;
        if (all(alpha == 0)) continue;
        if (opaqueCopies && all(alpha == 255)) {
            std::memcpy(d, &sw, sizeof sw);
            continue;
        }
        // Pictures repeat colours: pairs equal to the last one reuse its result.
        if (haveLast && all((sw == lastS) & (dw == lastD))) {
            std::memcpy(d, &lastOut, sizeof lastOut);
            continue;
        }
        const Vd sa = gather(sourceAlpha, s + 3);
        const Vu out = blendLaneGroup<M>(s, d, sw, dw, sa, narrow(sa > zero));
        std::memcpy(d, &out, sizeof out);
        lastS = Vu {} + sw[lanes - 1];
        lastD = Vu {} + dw[lanes - 1];
        lastOut = Vu {} + out[lanes - 1];
        haveLast = true;
    }
    if (i < n) blendRun<M>(s, d, n - i, o);
}

template <BlendMode M>
FERNO_LANES void coveredRun(const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n, const LayerOpacity& o)
{
    const double* u = unitOfByte.data();
    const double* sourceAlpha = o.sourceAlpha.data();
    const Vd zero = Vd {};
    int i = 0;
    for (; i + lanes <= n; i += lanes, s += 4 * lanes, d += 4 * lanes, coverage += lanes) {
        Vu sw, dw;
        std::memcpy(&sw, s, sizeof sw);
        std::memcpy(&dw, d, sizeof dw);
        const Vu m = bytesLanes(coverage, std::make_index_sequence<lanes> {});
        const Vi hidden = ((sw >> 24) == 0) | (m == 0);
        if (all(hidden)) continue;
        // The formula's opacity * (m / 255), then alpha / 255 * that.
        const Vd full = gather(sourceAlpha, s + 3);
        const Vd ua = gather(u, s + 3);
        const Vd um = gather(u, coverage, 1);
        const Vl whole = __builtin_convertvector(m == 255, Vl);
        const Vd sa = pick(whole, full, ua * (o.opacity * um));
        const Vu out = blendLaneGroup<M>(s, d, sw, dw, sa, ~hidden & narrow(sa > zero));
        std::memcpy(d, &out, sizeof out);
    }
    if (i < n) blendCoveredRun<M>(s, coverage, d, n - i, o);
}

template <BlendMode M>
FERNO_LANES void run(const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n, const LayerOpacity& o)
{
    if (coverage)
        coveredRun<M>(s, coverage, d, n, o);
    else
        plainRun<M>(s, d, n, o);
}

} // namespace

__attribute__((target_clones("avx2", "default"))) void blendRun(BlendMode mode, const std::uint8_t* s,
    const std::uint8_t* coverage, std::uint8_t* d, int n, const LayerOpacity& opacity)
{
    if (n <= 0 || !(opacity.opacity > 0.0)) return;
    switch (mode) {
    case BlendMode::normal: return run<BlendMode::normal>(s, coverage, d, n, opacity);
    case BlendMode::multiply: return run<BlendMode::multiply>(s, coverage, d, n, opacity);
    case BlendMode::screen: return run<BlendMode::screen>(s, coverage, d, n, opacity);
    case BlendMode::overlay: return run<BlendMode::overlay>(s, coverage, d, n, opacity);
    case BlendMode::add: return run<BlendMode::add>(s, coverage, d, n, opacity);
    case BlendMode::subtract: return run<BlendMode::subtract>(s, coverage, d, n, opacity);
    case BlendMode::darken: return run<BlendMode::darken>(s, coverage, d, n, opacity);
    case BlendMode::lighten: return run<BlendMode::lighten>(s, coverage, d, n, opacity);
    case BlendMode::colorDodge: return run<BlendMode::colorDodge>(s, coverage, d, n, opacity);
    case BlendMode::colorBurn: return run<BlendMode::colorBurn>(s, coverage, d, n, opacity);
    case BlendMode::difference: return run<BlendMode::difference>(s, coverage, d, n, opacity);
    case BlendMode::exclusion: return run<BlendMode::exclusion>(s, coverage, d, n, opacity);
    }
    run<BlendMode::normal>(s, coverage, d, n, opacity);
}

} // namespace ferno::layerblend
