#pragma once

// The compositor's inner loops: runs of layer pixels laid over the picture
// of the layers below, giving exactly the bytes of the blend formulas of
// the effects engine (effects/BlendFormulas.h, blend_detail::compositePixel),
// so a blend mode, an opacity and a mask mean the same on the canvas, in
// the preview and in every export.
//
// The shared formula is written for clarity: per pixel it divides every
// byte by 255, multiplies the top alpha by the opacity and divides each
// channel by the output alpha, all in doubles. Here the same doubles are
// reached more cheaply, and a test holds every mode to the formula over
// every alpha pair:
// - byte / 255 and top alpha / 255 * opacity come from tables (the very
//   doubles the formula computes, so nothing changes);
// - the three divisions by the output alpha become one reciprocal and three
//   multiplications. Both roads land within 1e-13 of the true quotient, so
//   they round to the same byte unless the value lies near a rounding edge;
//   there (rarely) the formula's own division decides;
// - a transparent top is skipped, a transparent backdrop takes the top's
//   colour, the normal mode copies opaque stretches at full opacity, and a
//   pair of pixels equal to the last one reuses its result.
// The mode is chosen once per run, never per pixel; nothing allocates.

#include "effects/BlendFormulas.h"
#include "model/BlendMode.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace ferno::layerblend {

// byte / 255.0 for every byte (evaluated by the compiler, correctly rounded
// like the run-time division).
inline constexpr std::array<double, 256> unitOfByte = [] {
    std::array<double, 256> a {};
    for (int i = 0; i < 256; ++i) a[std::size_t(i)] = double(i) / 255.0;
    return a;
}();

// One layer's opacity worked out for every top alpha: the source alpha the
// formula uses (alpha / 255 * opacity) and the alpha a pixel takes over a
// transparent backdrop.
struct LayerOpacity {
    explicit LayerOpacity(double opacity)
        : opacity(opacity)
    {
        for (int a = 0; a < 256; ++a) {
            sourceAlpha[std::size_t(a)] = unitOfByte[std::size_t(a)] * opacity;
            alphaOverEmpty[std::size_t(a)] = blend_detail::roundedByte(sourceAlpha[std::size_t(a)] * 255.0);
        }
    }
    double opacity;
    std::array<double, 256> sourceAlpha;
    std::array<std::uint8_t, 256> alphaOverEmpty;
};

namespace detail {

// roundedByte(num / ao * 255.0) with scale = 255.0 / ao in place of the
// division. The two quotients differ by far less than 1e-9 (a few units in
// the last place of values below 256); when the scaled value is farther
// than that from every rounding edge both round to the same byte.
inline std::uint8_t quotientByte(double num, double ao, double scale)
{
    constexpr double margin = 1e-9;
    const double e = num * scale + 0.5;
    if (e > margin && e < 256.0) {
        const int k = int(e);
        const double f = e - double(k);
        if (f > margin && f < 1.0 - margin) return std::uint8_t(k > 255 ? 255 : k);
    }
    return blend_detail::roundedByte(num / ao * 255.0);
}

// One pixel with its source alpha sa > 0 over a backdrop pixel; the same
// steps as blend_detail::compositePixel, term for term. The result is
// stored with one write (byte writes read back whole would stall).
template <BlendMode M>
inline std::uint32_t blendPixel(const std::uint8_t* s, const std::uint8_t* d, double sa, std::uint8_t overEmpty)
{
    std::uint8_t out[4];
    if (d[3] == 0 || (M == BlendMode::normal && sa >= 1.0)) {
        out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = d[3] == 0 ? overEmpty : 255;
    } else {
        const double ba = unitOfByte[d[3]];
        const double under = ba * (1.0 - sa);
        const double ao = sa + under;
        const double scale = 255.0 / ao;
        const double keep = 1.0 - ba;
        for (int c = 0; c < 3; ++c) {
            const double t = unitOfByte[s[c]];
            const double b = unitOfByte[d[c]];
            const double mixed = keep * t + ba * blendChannel(M, t, b);
            out[c] = quotientByte(sa * mixed + under * b, ao, scale);
        }
        out[3] = blend_detail::roundedByte(ao * 255.0);
    }
    std::uint32_t v;
    std::memcpy(&v, out, 4);
    return v;
}

template <BlendMode M> inline void blendPixelInPlace(const std::uint8_t* s, std::uint8_t* d, double sa, std::uint8_t overEmpty)
{
    const std::uint32_t v = blendPixel<M>(s, d, sa, overEmpty);
    std::memcpy(d, &v, 4);
}

} // namespace detail

template <BlendMode Mode> inline void blendRun(const std::uint8_t* s, std::uint8_t* d, int n, const LayerOpacity& o)
{
    if (Mode == BlendMode::normal && o.opacity >= 1.0) {
        int i = 0;
        while (i < n) {
            int j = i;
            while (j < n && s[std::size_t(j) * 4 + 3] == 255) ++j;
            if (j > i) {
                std::memcpy(d + std::size_t(i) * 4, s + std::size_t(i) * 4, std::size_t(j - i) * 4);
                i = j;
                continue;
            }
            const std::uint8_t a = s[std::size_t(i) * 4 + 3];
            if (a != 0)
                detail::blendPixelInPlace<Mode>(
                    s + std::size_t(i) * 4, d + std::size_t(i) * 4, o.sourceAlpha[a], o.alphaOverEmpty[a]);
            ++i;
        }
        return;
    }
    std::uint32_t lastS = 0, lastD = 0, lastOut = 0;
    bool haveLast = false;
    for (int i = 0; i < n; ++i, s += 4, d += 4) {
        const std::uint8_t a = s[3];
        if (a == 0) continue;
        std::uint32_t sb, db;
        std::memcpy(&sb, s, 4);
        std::memcpy(&db, d, 4);
        if (haveLast && sb == lastS && db == lastD) {
            std::memcpy(d, &lastOut, 4);
            continue;
        }
        const double sa = o.sourceAlpha[a];
        if (!(sa > 0.0)) continue;
        lastOut = detail::blendPixel<Mode>(s, d, sa, o.alphaOverEmpty[a]);
        std::memcpy(d, &lastOut, 4);
        haveLast = true, lastS = sb, lastD = db;
    }
}

// A run with a coverage byte per pixel (a mask's alpha) on top of the opacity.
template <BlendMode Mode>
inline void blendCoveredRun(const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n, const LayerOpacity& o)
{
    for (int i = 0; i < n; ++i, s += 4, d += 4) {
        const std::uint8_t m = coverage[i];
        const std::uint8_t a = s[3];
        if (m == 0 || a == 0) continue;
        if (m == 255) {
            const double sa = o.sourceAlpha[a];
            if (sa > 0.0) detail::blendPixelInPlace<Mode>(s, d, sa, o.alphaOverEmpty[a]);
            continue;
        }
        // The formula's opacity * (m / 255), then alpha / 255 * that.
        const double sa = unitOfByte[a] * (o.opacity * unitOfByte[m]);
        if (sa > 0.0) detail::blendPixelInPlace<Mode>(s, d, sa, blend_detail::roundedByte(sa * 255.0));
    }
}

// Opacity in (0, 1] (callers clamp); coverage may be null (fully covered).
void blendRun(BlendMode mode, const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    const LayerOpacity& opacity);

} // namespace ferno::layerblend
