#pragma once

// The twelve per-channel blend formulas, shared by the layer effects (fill,
// outline, shadow, light) and by the compositor that stacks layers, so a
// blend mode means the same thing everywhere.
//
// blendChannel and blendColor are the bare formulas. blendPixel and blendRow
// composite a straight-alpha RGBA top over a straight-alpha RGBA base the
// usual separable way: where the base is transparent the top keeps its own
// colour, where it is opaque the formula's result shows, and alpha is
// source-over. Results are rounded half up; all arithmetic is in doubles so
// it is bit-exact wherever the core is built without contraction.

#include "model/BlendMode.h"
#include "model/PixelColor.h"

#include <cstddef>
#include <cstdint>

namespace ferno {

// One channel: t is the top (effect or layer) value, b the base, both 0...1.
constexpr double blendChannel(BlendMode mode, double t, double b)
{
    switch (mode) {
    case BlendMode::normal: return t;
    case BlendMode::multiply: return t * b;
    case BlendMode::screen: return 1.0 - (1.0 - t) * (1.0 - b);
    case BlendMode::overlay: return b < 0.5 ? 2.0 * t * b : 1.0 - 2.0 * (1.0 - t) * (1.0 - b);
    case BlendMode::add: return t + b < 1.0 ? t + b : 1.0;
    case BlendMode::subtract: return b - t > 0.0 ? b - t : 0.0;
    case BlendMode::darken: return t < b ? t : b;
    case BlendMode::lighten: return t > b ? t : b;
    case BlendMode::colorDodge: {
        if (t >= 1.0) return 1.0;
        const double v = b / (1.0 - t);
        return v < 1.0 ? v : 1.0;
    }
    case BlendMode::colorBurn: {
        if (t <= 0.0) return 0.0;
        const double v = (1.0 - b) / t;
        return 1.0 - (v < 1.0 ? v : 1.0);
    }
    case BlendMode::difference: return t > b ? t - b : b - t;
    case BlendMode::exclusion: return t + b - 2.0 * t * b;
    }
    return t;
}

// A colour on the 0...255 scale, unrounded.
struct BlendRGB {
    double r = 0;
    double g = 0;
    double b = 0;
    friend bool operator==(const BlendRGB&, const BlendRGB&) = default;
};

// The formula per channel on value / 255, scaled back by 255 (no rounding).
constexpr BlendRGB blendColor(BlendMode mode, BlendRGB top, BlendRGB base)
{
    return {blendChannel(mode, top.r / 255.0, base.r / 255.0) * 255.0,
            blendChannel(mode, top.g / 255.0, base.g / 255.0) * 255.0,
            blendChannel(mode, top.b / 255.0, base.b / 255.0) * 255.0};
}

constexpr BlendRGB blendRGBOf(PixelColor c) { return {double(c.r), double(c.g), double(c.b)}; }

// Kept within 0...1; NaN and negatives give 0.
constexpr double unitClamped(double v)
{
    if (!(v > 0.0)) return 0.0;
    return v < 1.0 ? v : 1.0;
}

namespace blend_detail {

constexpr std::uint8_t roundedByte(double v) { return saturatingByte(v + 0.5); }

constexpr double clampedOpacity(double opacity) { return unitClamped(opacity); }

template <BlendMode M>
inline void compositePixel(const std::uint8_t* top, std::uint8_t* base, double opacity)
{
    const double sa = top[3] / 255.0 * opacity;
    if (!(sa > 0.0)) return;
    if (base[3] == 0) {
        base[0] = top[0];
        base[1] = top[1];
        base[2] = top[2];
        base[3] = roundedByte(sa * 255.0);
        return;
    }
    const double ba = base[3] / 255.0;
    if (M == BlendMode::normal && sa >= 1.0) {
        base[0] = top[0];
        base[1] = top[1];
        base[2] = top[2];
        base[3] = 255;
        return;
    }
    const double under = ba * (1.0 - sa);
    const double ao = sa + under;
    for (int c = 0; c < 3; ++c) {
        const double t = top[c] / 255.0;
        const double b = base[c] / 255.0;
        const double mixed = (1.0 - ba) * t + ba * blendChannel(M, t, b);
        base[c] = roundedByte((sa * mixed + under * b) / ao * 255.0);
    }
    base[3] = roundedByte(ao * 255.0);
}

template <BlendMode M>
inline void compositeRow(const std::uint8_t* top, std::uint8_t* base, std::size_t count, double opacity)
{
    for (std::size_t i = 0; i < count; ++i) compositePixel<M>(top + 4 * i, base + 4 * i, opacity);
}

} // namespace blend_detail

// Composites one straight-alpha RGBA pixel (4 bytes) over another in place,
// the top's alpha scaled by opacity (0...1).
void blendPixel(BlendMode mode, const std::uint8_t* top, std::uint8_t* base, double opacity = 1.0);

// The same over count pixels; the mode is chosen once for the row.
void blendRow(BlendMode mode, const std::uint8_t* top, std::uint8_t* base, std::size_t count, double opacity = 1.0);

} // namespace ferno
