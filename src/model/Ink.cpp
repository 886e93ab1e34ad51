/*
 * Computes what one painted pixel becomes from the source colour, the colour already there and the
 * ink's context. compositor() maps an ink type to a shared constant object, whose composite()
 * returns the new pixel, or no value when the ink has nothing to write. The channel and HSL blends
 * first work out a mixed colour and then lay it over the destination with the source's scaled
 * alpha, whereas ramp shading ignores the source and moves the destination's colour along a ramp.
 */
#include "model/Ink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ferno {

namespace {

std::uint8_t scaledAlpha(double opacity, std::uint8_t alpha)
{
    return saturatingByte(opacity * alpha);
}

PixelColor over(PixelColor top, PixelColor bottom)
{
    return PixelColor::composited(top, bottom);
}

// The lock refuses only fully transparent destinations; a pixel with alpha 1 already passes.
bool gatedByTransparencyLock(PixelColor destination, const InkContext& context)
{
    return destination.a == 0 && context.isTransparencyLocked;
}

} // namespace

std::string_view storedValue(InkType ink)
{
    return enumText(ink, inkTypeTable);
}

std::optional<InkType> inkTypeFromStoredValue(std::string_view text)
{
    return enumFromText(text, inkTypeTable);
}

std::vector<InkType> allInkTypes()
{
    std::vector<InkType> out;
    for (const auto& e : inkTypeTable) out.push_back(e.value);
    return out;
}

std::optional<PixelColor> NormalInk::composite(
    PixelColor source, PixelColor destination, const InkContext& context) const
{
    if (gatedByTransparencyLock(destination, context)) return std::nullopt;
    // At full opacity the source replaces the destination, alpha included: a source with alpha 128
    // leaves alpha 128 even on an opaque pixel. Below full opacity the two are blended instead.
    if (context.opacity >= 1.0) return source;
    source.a = scaledAlpha(context.opacity, source.a);
    return over(source, destination);
}

// There is no shortcut at full opacity, so a translucent source is blended with what lies beneath
// it, where NormalInk would replace it.
std::optional<PixelColor> AlphaCompositingInk::composite(
    PixelColor source, PixelColor destination, const InkContext& context) const
{
    if (gatedByTransparencyLock(destination, context)) return std::nullopt;
    source.a = scaledAlpha(context.opacity, source.a);
    return over(source, destination);
}

// The destination's colour never enters the result. Alpha 200 at opacity 0.5 overwrites an opaque
// pixel with alpha 100.
std::optional<PixelColor> CopyAlphaColorInk::composite(
    PixelColor source, PixelColor destination, const InkContext& context) const
{
    if (gatedByTransparencyLock(destination, context)) return std::nullopt;
    if (context.opacity >= 1.0) return source;
    source.a = scaledAlpha(context.opacity, source.a);
    return source;
}

// The destination's alpha is kept in both results, so the transparency lock needs no test of its
// own. The source's alpha is not used. At opacity 0.25, a source channel of 200 over 100 gives 50
// + 75 = 125.
std::optional<PixelColor> LockAlphaInk::composite(
    PixelColor source, PixelColor destination, const InkContext& context) const
{
    if (destination.a == 0) return std::nullopt;
    if (context.opacity >= 1.0) return PixelColor {source.r, source.g, source.b, destination.a};
    const double o = context.opacity;
    const auto mix = [o](std::uint8_t s, std::uint8_t d) { return saturatingByte(o * s + (1.0 - o) * d); };
    return PixelColor {
        mix(source.r, destination.r), mix(source.g, destination.g), mix(source.b, destination.b), destination.a};
}

namespace {

// 3 x tolerance² with the tolerance held where the result cannot overflow:
// beyond 256 every colour lies within reach anyway.
std::int64_t reachSquared(int tolerance)
{
    // The greatest possible distance is 3 x 255² = 195075, below the 196608 that 256 gives. A
    // tolerance of 10 gives 300, just enough for a colour that is 10 off in each channel.
    const std::int64_t t = std::min(tolerance, 256);
    return 3 * t * t;
}

std::int64_t distanceSquared(PixelColor c, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const std::int64_t dr = int(c.r) - int(r), dg = int(c.g) - int(g), db = int(c.b) - int(b);
    return dr * dr + dg * dg + db * db;
}

bool sameRGB(PixelColor c, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return c.r == r && c.g == g && c.b == b;
}

} // namespace

// An exact RGB match wins before any distance is measured, and a tolerance below 1 allows nothing
// else. Duplicates and equally near colours resolve to the lowest index, because the comparison is
// strict. Alpha is ignored.
std::optional<int> RampShadingInk::findPaletteIndex(
    std::uint8_t r, std::uint8_t g, std::uint8_t b, const Palette& palette, int tolerance)
{
    const auto& colors = palette.colors;
    for (std::size_t i = 0; i < colors.size(); ++i)
        if (sameRGB(colors[i], r, g, b)) return static_cast<int>(i);
    if (tolerance < 1 || colors.empty()) return std::nullopt;
    std::size_t best = 0;
    std::int64_t bestDistance = distanceSquared(colors[0], r, g, b);
    for (std::size_t i = 1; i < colors.size(); ++i) {
        const auto d = distanceSquared(colors[i], r, g, b);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (bestDistance > reachSquared(tolerance)) return std::nullopt;
    return static_cast<int>(best);
}

std::optional<PixelColor> RampShadingInk::composite(PixelColor, PixelColor destination, const InkContext& context) const
{
    if (destination.a == 0 || !context.palette) return std::nullopt;
    const Palette& palette = *context.palette;
    const int count = static_cast<int>(palette.colors.size());
    // A plain click steps to the previous entry, an option or right click to the next.
    const int step = (context.isOptionClick || context.isRightClick) ? 1 : -1;
    const auto validIndex = [count](int index) { return index >= 0 && index < count; };

    int target = 0;
    // Without a ramp the whole palette serves as one, in its own order. Stepping past either end
    // paints nothing; it does not wrap around.
    if (context.ramp.empty()) {
        const auto index
            = findPaletteIndex(destination.r, destination.g, destination.b, palette, context.rampTolerance);
        if (!index) return std::nullopt;
        target = *index + step;
        if (!validIndex(target)) return std::nullopt;
    } else {
        const auto& ramp = context.ramp;
        std::optional<std::size_t> position;
        // position counts places in the ramp, while the ramp's values are palette indices. With
        // ramp 7, 3, 9 and a destination in colour 3, a plain click leads to 7 and a right click
        // to 9. Entries outside the palette are skipped, and the first match wins if a colour
        // occurs twice.
        for (std::size_t k = 0; k < ramp.size() && !position; ++k) {
            if (!validIndex(ramp[k])) continue;
            if (sameRGB(palette.colors[static_cast<std::size_t>(ramp[k])], destination.r, destination.g, destination.b))
                position = k;
        }
        if (!position && context.rampTolerance >= 1) {
            std::optional<std::size_t> best;
            std::int64_t bestDistance = 0;
            for (std::size_t k = 0; k < ramp.size(); ++k) {
                if (!validIndex(ramp[k])) continue;
                const auto d = distanceSquared(
                    palette.colors[static_cast<std::size_t>(ramp[k])], destination.r, destination.g, destination.b);
                if (!best || d < bestDistance) {
                    best = k;
                    bestDistance = d;
                }
            }
            if (best && bestDistance <= reachSquared(context.rampTolerance)) position = best;
        }
        if (!position) return std::nullopt;
        // Signed arithmetic lets place 0 with step -1 become -1, which the next test catches; an
        // unsigned value would wrap.
        const auto next = static_cast<std::ptrdiff_t>(*position) + step;
        if (next < 0 || next >= static_cast<std::ptrdiff_t>(ramp.size())) return std::nullopt;
        target = ramp[static_cast<std::size_t>(next)];
        // A neighbour that points outside the palette ends the step here; the search does not go
        // on to the entry after it.
        if (!validIndex(target)) return std::nullopt;
    }
    const PixelColor to = palette.colors[static_cast<std::size_t>(target)];
    // Neighbouring entries can hold the same RGB, in which case there is no change to report.
    if (sameRGB(to, destination.r, destination.g, destination.b)) return std::nullopt;
    return PixelColor {to.r, to.g, to.b, destination.a};
}

std::optional<PixelColor> ChannelBlendInk::composite(
    PixelColor source, PixelColor destination, const InkContext& context) const
{
    if (gatedByTransparencyLock(destination, context)) return std::nullopt;
    // combine() works on values from 0 to 1. Results outside that range are pinned to 0 or 255
    // before the conversion to a byte.
    const auto channel = [this](std::uint8_t s, std::uint8_t d) -> std::uint8_t {
        const double v = combine(s / 255.0, d / 255.0);
        if (v < 0.0) return 0;
        if (v >= 1.0) return 255;
        return saturatingByte(v * 255.0);
    };
    // Opacity does not enter the blend formula; it only thins the mixed colour's alpha before that
    // colour is laid over the destination.
    const PixelColor blended {channel(source.r, destination.r), channel(source.g, destination.g),
        channel(source.b, destination.b), scaledAlpha(context.opacity, source.a)};
    return over(blended, destination);
}

namespace {

struct HSL {
    double h, s, l;
};

// All three parts run from 0 to 1, hue included: pure green gives 2 / 6, a third of the way round.
// Greys return early with hue and saturation 0, which also avoids dividing by a zero d.
HSL toHSL(PixelColor c)
{
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    if (mx == mn) return {0.0, 0.0, l};
    const double d = mx - mn;
    const double s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    double h;
    if (mx == r)
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (mx == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    return {h / 6.0, s, l};
}

// Gives one channel's level between the lowest, p, and the highest, q. The level rises over the
// first sixth of the circle, holds until a half, falls until two thirds and then stays at p. One
// wrap either way is enough, since callers shift a hue by no more than a third.
double hueToChannel(double p, double q, double t)
{
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 1.0 / 2.0) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

} // namespace

std::optional<PixelColor> HSLBlendInk::composite(
    PixelColor source, PixelColor destination, const InkContext& context) const
{
    if (gatedByTransparencyLock(destination, context)) return std::nullopt;
    const HSL s = toHSL(source), d = toHSL(destination);
    HSL out = d;
    switch (mode) {
    case Mode::hue:
        // A grey source has hue 0, so this mode turns a coloured destination red at its own
        // saturation and lightness.
        out = {s.h, d.s, d.l};
        break;
    case Mode::saturation:
        out = {d.h, s.s, d.l};
        break;
    case Mode::color:
        out = {s.h, s.s, d.l};
        break;
    case Mode::luminosity:
        out = {d.h, d.s, s.l};
        break;
    }
    double r, g, b;
    if (out.s <= 0.0) {
        r = g = b = out.l;
    } else {
        // q and p are the highest and lowest channel levels, with the lightness midway between
        // them: l = 0.5 and s = 1 give q = 1 and p = 0.
        const double q = out.l < 0.5 ? out.l * (1.0 + out.s) : out.l + out.s - out.l * out.s;
        const double p = 2.0 * out.l - q;
        r = hueToChannel(p, q, out.h + 1.0 / 3.0);
        g = hueToChannel(p, q, out.h);
        b = hueToChannel(p, q, out.h - 1.0 / 3.0);
    }
    const PixelColor blended {saturatingByte(r * 255.0), saturatingByte(g * 255.0), saturatingByte(b * 255.0),
        scaledAlpha(context.opacity, source.a)};
    return over(blended, destination);
}

namespace blend {
double multiply(double s, double d)
{
    return s * d;
}
// Multiplies the inverses and inverts the result, so it never darkens: 0.5 on 0.5 gives 0.75.
double screen(double s, double d)
{
    return s + d - s * d;
}
// The destination picks the branch, whereas hardLight has the same formulas with the source
// picking. Both branches give s at d = 0.5, so there is no jump.
double overlay(double s, double d)
{
    return d < 0.5 ? 2.0 * s * d : 1.0 - 2.0 * (1.0 - s) * (1.0 - d);
}
double darken(double s, double d)
{
    return std::min(s, d);
}
double lighten(double s, double d)
{
    return std::max(s, d);
}
double colorDodge(double s, double d)
{
    // The test keeps 1 - s from being a zero divisor; a full source channel gives 1 even on black.
    // Otherwise s = 0.5 lifts d = 0.3 to 0.6.
    return s >= 1.0 ? 1.0 : std::min(d / (1.0 - s), 1.0);
}
double colorBurn(double s, double d)
{
    // Here s is the divisor, so zero is handled first and gives 0 even on white. With s = 0.5, d =
    // 0.8 falls to 1 - 0.2 / 0.5 = 0.6.
    return s <= 0.0 ? 0.0 : std::max(1.0 - (1.0 - d) / s, 0.0);
}
double hardLight(double s, double d)
{
    return s < 0.5 ? 2.0 * s * d : 1.0 - 2.0 * (1.0 - s) * (1.0 - d);
}
double softLight(double s, double d)
{
    // At s = 0.5 the destination is unchanged; lower values darken it and higher ones lighten it.
    if (s <= 0.5) return d - (1.0 - 2.0 * s) * d * (1.0 - d);
    // The two curves meet at d = 0.25, where both give 0.5.
    const double D = d <= 0.25 ? ((16.0 * d - 12.0) * d + 4.0) * d : std::sqrt(d);
    return d + (2.0 * s - 1.0) * (D - d);
}
double difference(double s, double d)
{
    return std::fabs(s - d);
}
double exclusion(double s, double d)
{
    // A source of 0.5 gives 0.5 whatever the destination; 0 leaves it alone and 1 inverts it.
    return s + d - 2.0 * s * d;
}
} // namespace blend

// The compositors are made on the first call and last until the program ends, so a caller can keep
// the reference through a whole stroke. They are const and shared by all callers; what varies from
// pixel to pixel comes in through InkContext.
const InkCompositor& compositor(InkType ink)
{
    static const NormalInk normal;
    static const AlphaCompositingInk alphaCompositing;
    static const CopyAlphaColorInk copyAlpha;
    static const LockAlphaInk lockAlpha;
    static const RampShadingInk rampShading;
    static const ChannelBlendInk multiply {blend::multiply}, screen {blend::screen}, overlay {blend::overlay},
        darken {blend::darken}, lighten {blend::lighten}, colorDodge {blend::colorDodge}, colorBurn {blend::colorBurn},
        hardLight {blend::hardLight}, softLight {blend::softLight}, difference {blend::difference},
        exclusion {blend::exclusion};
    static const HSLBlendInk hue {HSLBlendInk::Mode::hue}, saturation {HSLBlendInk::Mode::saturation},
        color {HSLBlendInk::Mode::color}, luminosity {HSLBlendInk::Mode::luminosity};
    switch (ink) {
    case InkType::normal:
        return normal;
    case InkType::alphaCompositing:
        return alphaCompositing;
    case InkType::copyAlpha:
        return copyAlpha;
    case InkType::lockAlpha:
        return lockAlpha;
    case InkType::rampShading:
        return rampShading;
    case InkType::multiply:
        return multiply;
    case InkType::screen:
        return screen;
    case InkType::overlay:
        return overlay;
    case InkType::darken:
        return darken;
    case InkType::lighten:
        return lighten;
    case InkType::colorDodge:
        return colorDodge;
    case InkType::colorBurn:
        return colorBurn;
    case InkType::hardLight:
        return hardLight;
    case InkType::softLight:
        return softLight;
    case InkType::difference:
        return difference;
    case InkType::exclusion:
        return exclusion;
    case InkType::hue:
        return hue;
    case InkType::saturation:
        return saturation;
    case InkType::color:
        return color;
    case InkType::luminosity:
        return luminosity;
    }
    // Reached only by a value that matches none of the cases, such as one cast from an integer; it
    // paints as normal ink.
    return normal;
}

} // namespace ferno
