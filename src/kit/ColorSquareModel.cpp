#include "kit/ColorSquareModel.h"

#include "kit/HueSectorRuns.h"
#include "kit/WideLanes.h"
#include "model/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ferno {

using picture::putHSB;
using picture::withSector;

namespace {

// Rounded halves away from zero, then limited to a byte (the RGB squares
// round where everything else truncates).
std::uint8_t roundedByte(double v)
{
    return saturatingByte(std::round(v));
}

RGBBytes throughHSB(RGBBytes c)
{
    const HSB hsb = rgbToHSB(c.r, c.g, c.b);
    return hsbToRGB(hsb.hue, hsb.saturation, hsb.brightness);
}

} // namespace

double clampUnit(double v)
{
    if (!(v > 0.0)) return 0.0;
    return v > 1.0 ? 1.0 : v;
}

double squareSlice(ColorPickerMode mode, const ColorChannels& c)
{
    switch (mode) {
    case ColorPickerMode::hue:
    case ColorPickerMode::tintShade:
        return c.hue;
    case ColorPickerMode::saturation:
        return c.saturation;
    case ColorPickerMode::brightness:
        return c.brightness;
    case ColorPickerMode::red:
        return c.red;
    case ColorPickerMode::green:
        return c.green;
    case ColorPickerMode::blue:
        return c.blue;
    }
    return 0;
}

SquareGradientKey squareKey(ColorPickerMode mode, const ColorChannels& c)
{
    return {mode, squareSlice(mode, c)};
}

GradientCacheKey stripKey(ColorPickerMode mode, const ColorChannels& c)
{
    switch (mode) {
    case ColorPickerMode::hue:
    case ColorPickerMode::tintShade:
        return {mode, 0, 0};
    case ColorPickerMode::saturation:
        return {mode, c.hue, c.brightness};
    case ColorPickerMode::brightness:
        return {mode, c.hue, c.saturation};
    case ColorPickerMode::red:
        return {mode, c.green, c.blue};
    case ColorPickerMode::green:
        return {mode, c.red, c.blue};
    case ColorPickerMode::blue:
        return {mode, c.red, c.green};
    }
    return {mode, 0, 0};
}

RGBBytes tintShadeMix(double hue, double x, double y)
{
    const RGBBytes pure = hsbToRGB(hue * 360.0, 1, 1);
    auto mix = [&](std::uint8_t p) {
        double c = x * 127.5 + (1.0 - x) * double(p);
        if (y < 0.5) {
            const double k = 2.0 * y;
            c = (1.0 - k) * 255.0 + k * c;
        } else {
            const double k = 1.0 - 2.0 * (y - 0.5);
            c = k * c;
        }
        return saturatingByte(c);
    };
    return {mix(pure.r), mix(pure.g), mix(pure.b)};
}

namespace {

// hsbToRGB split into what the hue alone decides (its sector and the
// falling or rising edge's factor) and the per-pixel rest, with the same
// operations in the same order so the bytes are the same.
struct HueSector {
    int sector = 0;
    double edge = 0;
    explicit HueSector(double hue)
    {
        const double hp = hue / 60.0;
        edge = 1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0);
        sector = hp < 1 ? 0 : hp < 2 ? 1 : hp < 3 ? 2 : hp < 4 ? 3 : hp < 5 ? 4 : 5;
    }
};

// A byte of a value known to lie in [0, 256) (no NaN): what saturatingByte
// gives, without its branches, so the loops vectorise.
inline std::uint8_t inRangeByte(double v)
{
    return static_cast<std::uint8_t>(static_cast<int>(v < 255.0 ? v : 255.0));
}

// putHSB for c, x and m within [0, 1] (a finite hue, the square's own
// saturation and brightness), into three planes.
template <int Sector>
inline void hsbInRange(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b, double c, double x, double m)
{
    double r1, g1, b1;
    picture::sectorChannels<Sector>(c, x, r1, g1, b1);
    r = inRangeByte((m + r1) * 255.0);
    g = inRangeByte((m + g1) * 255.0);
    b = inRangeByte((m + b1) * 255.0);
}

// One row of each channel, copied into the picture's RGBA row (alpha stays).
struct RowPlanes {
    explicit RowPlanes(int w, int padded = 0)
        : n(std::size_t(w))
        , r(std::size_t(std::max(w, padded)))
        , g(std::size_t(std::max(w, padded)))
        , b(std::size_t(std::max(w, padded)))
    {
    }
    void interleave(std::uint8_t* out) const
    {
        for (std::size_t i = 0; i < n; ++i, out += 4) out[0] = r[i], out[1] = g[i], out[2] = b[i];
    }
    std::size_t n;
    std::vector<std::uint8_t> r, g, b;
};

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

// hsbToRGB(rgbToHSB(r, g, b)) for rows of channel values (bytes / 255),
// with the same operations in the same order, so the same bytes, written
// without branches so the loop vectorises. The library remainders drop out:
// the first sees a ratio within [-1, 1] (itself), the second a value in
// [0, 6) (one exact subtraction); a hue of bytes is never within a rounding
// of 360, and no sum here is a negative zero.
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

void throughHSBRow(const double* rs, const double* gs, const double* bs, RowPlanes& out)
{
    const std::size_t n = out.n;
    std::uint8_t* pr = out.r.data();
    std::uint8_t* pg = out.g.data();
    std::uint8_t* pb = out.b.data();
    for (std::size_t i = 0; i < n; ++i) throughHSBPixel(rs[i], gs[i], bs[i], pr[i], pg[i], pb[i]);
}

#if defined(__x86_64__)
// Every lane does what throughHSBPixel does, operation for operation, so
// the bytes are the same as the scalar rows above.
using picture::LaneInts;
using picture::LaneMask;
using picture::Lanes;
using picture::laneCount;

// The lanes' pick with this file's wide target: a helper without one may
// not pass vectors to these rows under every compiler.
[[gnu::always_inline]] inline __attribute__((target("arch=x86-64-v4"))) Lanes pick(LaneMask mask, Lanes a, Lanes b)
{
    return (Lanes)(((LaneMask)a & mask) | ((LaneMask)b & ~mask));
}

// One row of the tint/shade square, eight pixels at a time: each channel
// mixed with white or black as tintShadeMix does, to a byte, then
// hsbToRGB(rgbToHSB(byte)) with the same operations in the same order. The
// library remainders drop out: the first sees a ratio within [-1, 1]
// (itself), the second a value in [0, 6) (one exact subtraction); a hue of
// bytes is never within a rounding of 360, and no sum here is a negative
// zero, so the comparisons below stand for fabs, min and max.
__attribute__((target("arch=x86-64-v4"))) void tintShadeRowWide(const double* inner, std::size_t stride, std::size_t n,
    double k, double white, bool lighter, std::uint8_t* outR, std::uint8_t* outG, std::uint8_t* outB)
{
    const Lanes zero {}, one = zero + 1.0, two = zero + 2.0, three = zero + 3.0, four = zero + 4.0, five = zero + 5.0;
    const Lanes byteMax = zero + 255.0;
    for (std::size_t i = 0; i < n; i += laneCount) {
        // Only inlined helpers: a call would leave this function's target.
        Lanes unit[3];
        for (std::size_t ch = 0; ch < 3; ++ch) {
            Lanes in;
            __builtin_memcpy(&in, inner + ch * stride + i, sizeof in);
            Lanes v = lighter ? white + k * in : k * in;
            v = pick(zero < v, v, zero); // saturatingByte: nothing here is NaN
            v = pick(v < byteMax, v, byteMax);
            unit[ch] = __builtin_convertvector(__builtin_convertvector(v, LaneInts), Lanes) / 255.0;
        }
        const Lanes r = unit[0], g = unit[1], b = unit[2];
        const Lanes maxRG = pick(r < g, g, r), minRG = pick(g < r, g, r);
        const Lanes max = pick(maxRG < b, b, maxRG);
        const Lanes min = pick(b < minRG, b, minRG);
        const Lanes d = max - min;
        // max == r and max == g as "not below": max is never below either.
        const LaneMask rBelow = r < max, gBelow = g < max;
        const Lanes num = pick(rBelow, pick(gBelow, r - g, b - r), g - b);
        const Lanes offset = pick(rBelow, pick(gBelow, four, two), zero);
        const LaneMask chroma = zero < d;
        Lanes h = (num / pick(chroma, d, one) + offset) * 60.0;
        h = pick(h < zero, h + 360.0, h);
        h = pick(chroma, h, zero);
        const LaneMask lit = zero < max;
        const Lanes s = pick(lit, d / pick(lit, max, one), zero);
        const Lanes hp = h / 60.0;
        const LaneMask lt1 = hp < one, lt2 = hp < two, lt3 = hp < three, lt4 = hp < four, lt5 = hp < five;
        const Lanes c = s * max;
        const Lanes f = hp - pick(lt2, zero, pick(lt4, two, four));
        const Lanes fromOne = f - 1.0;
        const Lanes x = c * (1.0 - pick(fromOne < zero, -fromOne, fromOne));
        const Lanes m = max - s * max;
        const Lanes r1 = pick(lt1 | ~lt5, c, pick(lt2 | ~lt4, x, zero));
        const Lanes g1 = pick(lt4, pick(~lt1 & lt3, c, x), zero);
        const Lanes b1 = pick(lt2, zero, pick(~lt3 & lt5, c, x));
        const Lanes out[3] = {(m + r1) * 255.0, (m + g1) * 255.0, (m + b1) * 255.0};
        std::uint8_t* const to[3] = {outR + i, outG + i, outB + i};
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const LaneInts bytes = __builtin_convertvector(pick(out[ch] < byteMax, out[ch], byteMax), LaneInts);
            for (int l = 0; l < laneCount; ++l) to[ch][l] = static_cast<std::uint8_t>(bytes[l]);
        }
    }
}
#else
constexpr int laneCount = 1;
void tintShadeRowWide(
    const double*, std::size_t, std::size_t, double, double, bool, std::uint8_t*, std::uint8_t*, std::uint8_t*)
{
}
#endif

} // namespace

PickerPicture renderSquarePicture(ColorPickerMode mode, const ColorChannels& c, int width, int height)
{
    const int w = std::max(width / 2, 1);
    const int h = std::max(height / 2, 1);
    PickerPicture picture {w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 255)};
    std::uint8_t* p = picture.rgba.data();
    std::vector<double> xs(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i) xs[std::size_t(i)] = double(i) / double(w);
    const auto rowY = [h](int j) { return double(j) / double(h); };

    switch (mode) {
    case ColorPickerMode::hue: {
        const HueSector hue(c.hue * 360.0);
        if (hue.edge >= 0 && hue.edge <= 1) {
            // Every value stays within [0, 1]: branch-free bytes, a row of
            // each channel at a time (which vectorises), then interleaved.
            RowPlanes planes(w);
            withSector(hue.sector, [p, h, w, edge = hue.edge, x = xs.data(), &rowY, &planes]<int Sector>() {
                std::uint8_t* pr = planes.r.data();
                std::uint8_t* pg = planes.g.data();
                std::uint8_t* pb = planes.b.data();
                for (int j = 0; j < h; ++j) {
                    const double b = 1.0 - rowY(j);
                    for (int i = 0; i < w; ++i) {
                        const double s = x[i];
                        const double cc = s * b;
                        hsbInRange<Sector>(pr[i], pg[i], pb[i], cc, cc * edge, b - s * b);
                    }
                    planes.interleave(p + std::size_t(j) * std::size_t(w) * 4);
                }
            });
            return picture;
        }
        // Locals, not captures: every byte stored may alias what a
        // reference points at, which would reload it per pixel.
        withSector(hue.sector, [p, h, w, edge = hue.edge, x = xs.data(), &rowY]<int Sector>() {
            for (int j = 0; j < h; ++j) {
                const double b = 1.0 - rowY(j);
                std::uint8_t* row = p + std::size_t(j) * std::size_t(w) * 4;
                for (int i = 0; i < w; ++i) {
                    const double s = x[i];
                    const double cc = s * b;
                    putHSB<Sector>(row + std::size_t(i) * 4, cc, cc * edge, b - s * b);
                }
            }
        });
        return picture;
    }
    case ColorPickerMode::saturation:
    case ColorPickerMode::brightness: {
        // The hue runs along x, so each sector is one run of columns, and
        // c and m are the same along a row.
        std::vector<double> edges(static_cast<std::size_t>(w));
        struct Run {
            int begin, end, sector;
        };
        std::vector<Run> runs;
        for (int i = 0; i < w; ++i) {
            const HueSector hue(xs[std::size_t(i)] * 360.0);
            edges[std::size_t(i)] = hue.edge;
            if (runs.empty() || runs.back().sector != hue.sector) runs.push_back({i, i, hue.sector});
            runs.back().end = i + 1;
        }
        const bool saturationFixed = mode == ColorPickerMode::saturation;
        for (int j = 0; j < h; ++j) {
            const double v = 1.0 - rowY(j);
            const double s = saturationFixed ? c.saturation : v;
            const double b = saturationFixed ? v : c.brightness;
            const double cc = s * b;
            const double m = b - s * b;
            for (const Run& run : runs)
                withSector(run.sector, [&]<int Sector>() {
                    for (int i = run.begin; i < run.end; ++i)
                        putHSB<Sector>(p + std::size_t(i) * 4, cc, cc * edges[std::size_t(i)], m);
                });
            p += std::size_t(w) * 4;
        }
        return picture;
    }
    case ColorPickerMode::red:
    case ColorPickerMode::green:
    case ColorPickerMode::blue: {
        // Each channel follows x, y or nothing: one byte per column and per row.
        const FieldRGB fixedField = fieldColor(mode, 0, 0, c.red, c.green, c.blue);
        const int fixedChannel = mode == ColorPickerMode::red ? 0 : mode == ColorPickerMode::green ? 1 : 2;
        const std::uint8_t fixed = roundedByte(fixedChannel == 0 ? fixedField.r
                : fixedChannel == 1                              ? fixedField.g
                                                                 : fixedField.b);
        const int xChannel = fixedChannel == 0 ? 1 : 0;
        const int yChannel = fixedChannel == 2 ? 1 : 2;
        std::vector<std::uint8_t> columnBytes(static_cast<std::size_t>(w));
        for (int i = 0; i < w; ++i) columnBytes[std::size_t(i)] = roundedByte(xs[std::size_t(i)] * 255.0);
        for (int j = 0; j < h; ++j) {
            const std::uint8_t rowByte = roundedByte((1.0 - rowY(j)) * 255.0);
            for (int i = 0; i < w; ++i, p += 4) {
                p[fixedChannel] = fixed;
                p[xChannel] = columnBytes[std::size_t(i)];
                p[yChannel] = rowByte;
            }
        }
        return picture;
    }
    case ColorPickerMode::tintShade: {
        // tintShadeMix splits into a part per column (each channel of the
        // pure hue mixed with the grey) and a factor per row.
        const RGBBytes pure = hsbToRGB(c.hue * 360.0, 1, 1);
        const double channels[3] = {double(pure.r), double(pure.g), double(pure.b)};
        // A plane per channel, padded to whole lanes (the padding's bytes
        // are computed and dropped).
        const std::size_t stride = (std::size_t(w) + laneCount - 1) / laneCount * laneCount;
        std::vector<double> inner(stride * 3, 0.0);
        for (int i = 0; i < w; ++i)
            for (int k = 0; k < 3; ++k) {
                const double x = xs[std::size_t(i)];
                inner[std::size_t(k) * stride + std::size_t(i)] = x * 127.5 + (1.0 - x) * channels[k];
            }
        RowPlanes planes(w, int(stride));
        const bool wide = picture::hasWideLanes();
        const double* unit = unitValues();
        std::vector<double> units(static_cast<std::size_t>(w) * 3);
        double* ur = units.data();
        double* ug = ur + w;
        double* ub = ug + w;
        for (int j = 0; j < h; ++j) {
            const double y = rowY(j);
            const bool lighter = y < 0.5;
            const double k = lighter ? 2.0 * y : 1.0 - 2.0 * (y - 0.5);
            const double white = (1.0 - k) * 255.0;
            if (wide) {
                tintShadeRowWide(inner.data(), stride, std::size_t(w), k, white, lighter, planes.r.data(),
                    planes.g.data(), planes.b.data());
            } else {
                const double* in = inner.data();
                for (int i = 0; i < w; ++i) {
                    const double* at = in + i;
                    ur[i] = unit[saturatingByte(lighter ? white + k * at[0] : k * at[0])];
                    ug[i] = unit[saturatingByte(lighter ? white + k * at[stride] : k * at[stride])];
                    ub[i] = unit[saturatingByte(lighter ? white + k * at[2 * stride] : k * at[2 * stride])];
                }
                throughHSBRow(ur, ug, ub, planes);
            }
            planes.interleave(p + std::size_t(j) * std::size_t(w) * 4);
        }
        return picture;
    }
    }
    for (int j = 0; j < h; ++j) {
        const double fy = rowY(j);
        for (int i = 0; i < w; ++i, p += 4) {
            const RGBBytes rgb = squareColor(mode, c, xs[std::size_t(i)], fy);
            p[0] = rgb.r, p[1] = rgb.g, p[2] = rgb.b;
        }
    }
    return picture;
}

RGBBytes squareColor(ColorPickerMode mode, const ColorChannels& c, double x, double y)
{
    switch (mode) {
    case ColorPickerMode::hue:
        return hsbToRGB(c.hue * 360.0, x, 1.0 - y);
    case ColorPickerMode::saturation:
        return hsbToRGB(x * 360.0, c.saturation, 1.0 - y);
    case ColorPickerMode::brightness:
        return hsbToRGB(x * 360.0, 1.0 - y, c.brightness);
    case ColorPickerMode::red:
    case ColorPickerMode::green:
    case ColorPickerMode::blue: {
        const FieldRGB f = fieldColor(mode, x, y, c.red, c.green, c.blue);
        return {roundedByte(f.r), roundedByte(f.g), roundedByte(f.b)};
    }
    case ColorPickerMode::tintShade:
        return throughHSB(tintShadeMix(c.hue, x, y));
    }
    return {};
}

bool isNearSlice(ColorPickerMode mode, const ColorChannels& c, PixelColor color, double tolerance)
{
    const HSB hsb = rgbToHSB(color.r, color.g, color.b);
    switch (mode) {
    case ColorPickerMode::hue:
    case ColorPickerMode::tintShade: {
        const double d = std::fabs(hsb.hue / 360.0 - c.hue);
        return std::min(d, 1.0 - d) <= tolerance;
    }
    case ColorPickerMode::saturation:
        return std::fabs(hsb.saturation - c.saturation) <= tolerance;
    case ColorPickerMode::brightness:
        return std::fabs(hsb.brightness - c.brightness) <= tolerance;
    case ColorPickerMode::red:
        return std::fabs(double(color.r) - c.red) <= tolerance * 255.0;
    case ColorPickerMode::green:
        return std::fabs(double(color.g) - c.green) <= tolerance * 255.0;
    case ColorPickerMode::blue:
        return std::fabs(double(color.b) - c.blue) <= tolerance * 255.0;
    }
    return false;
}

PickerPoint markerPosition(ColorPickerMode mode, PixelColor color)
{
    const HSB hsb = rgbToHSB(color.r, color.g, color.b);
    switch (mode) {
    case ColorPickerMode::hue:
        return {hsb.saturation, 1.0 - hsb.brightness};
    case ColorPickerMode::saturation:
        return {hsb.hue / 360.0, 1.0 - hsb.brightness};
    case ColorPickerMode::brightness:
        return {hsb.hue / 360.0, 1.0 - hsb.saturation};
    case ColorPickerMode::red:
        return {color.g / 255.0, 1.0 - color.b / 255.0};
    case ColorPickerMode::green:
        return {color.r / 255.0, 1.0 - color.b / 255.0};
    case ColorPickerMode::blue:
        return {color.r / 255.0, 1.0 - color.g / 255.0};
    case ColorPickerMode::tintShade:
        return {1.0 - hsb.saturation, 1.0 - hsb.brightness};
    }
    return {};
}

std::optional<PixelColor> snapTarget(
    ColorPickerMode mode, const ColorChannels& c, std::span<const PixelColor> palette, double x, double y)
{
    for (const PixelColor& color : palette) {
        if (Palette::isEmptySlot(color) || !isNearSlice(mode, c, color, paletteMarkerTolerance)) continue;
        const PickerPoint p = markerPosition(mode, color);
        if (std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y)) <= paletteSnapDistance) return color;
    }
    return std::nullopt;
}

void applySquarePoint(ColorPickerMode mode, ColorChannels& c, TintShadeCursor& tst, double x, double y,
    std::span<const PixelColor> palette, bool snapToPalette)
{
    if (snapToPalette && !palette.empty()) {
        if (const auto target = snapTarget(mode, c, palette, x, y)) {
            const HSB hsb = rgbToHSB(target->r, target->g, target->b);
            c.hue = hsb.hue / 360.0;
            c.saturation = hsb.saturation;
            c.brightness = hsb.brightness;
            c.red = target->r;
            c.green = target->g;
            c.blue = target->b;
            return;
        }
    }
    switch (mode) {
    case ColorPickerMode::hue:
        c.saturation = x;
        c.brightness = 1.0 - y;
        return;
    case ColorPickerMode::saturation:
        c.hue = x;
        c.brightness = 1.0 - y;
        return;
    case ColorPickerMode::brightness:
        c.hue = x;
        c.saturation = 1.0 - y;
        return;
    case ColorPickerMode::red:
        c.green = x * 255.0;
        c.blue = (1.0 - y) * 255.0;
        return;
    case ColorPickerMode::green:
        c.red = x * 255.0;
        c.blue = (1.0 - y) * 255.0;
        return;
    case ColorPickerMode::blue:
        c.red = x * 255.0;
        c.green = (1.0 - y) * 255.0;
        return;
    case ColorPickerMode::tintShade: {
        tst.x = x;
        tst.y = y;
        const RGBBytes mixed = tintShadeMix(c.hue, x, y);
        const HSB hsb = rgbToHSB(mixed.r, mixed.g, mixed.b);
        c.hue = hsb.hue / 360.0;
        c.saturation = hsb.saturation;
        c.brightness = hsb.brightness;
        const RGBBytes back = hsbToRGB(c.hue * 360.0, c.saturation, c.brightness);
        c.red = back.r;
        c.green = back.g;
        c.blue = back.b;
        return;
    }
    }
}

PickerPoint cursorPosition(
    ColorPickerMode mode, const ColorChannels& c, const TintShadeCursor& tst, std::optional<PickerPoint> dragPoint)
{
    if (dragPoint) return *dragPoint;
    switch (mode) {
    case ColorPickerMode::hue:
        return {c.saturation, 1.0 - c.brightness};
    case ColorPickerMode::saturation:
        return {c.hue, 1.0 - c.brightness};
    case ColorPickerMode::brightness:
        return {c.hue, 1.0 - c.saturation};
    case ColorPickerMode::red:
        return {c.green / 255.0, 1.0 - c.blue / 255.0};
    case ColorPickerMode::green:
        return {c.red / 255.0, 1.0 - c.blue / 255.0};
    case ColorPickerMode::blue:
        return {c.red / 255.0, 1.0 - c.green / 255.0};
    case ColorPickerMode::tintShade:
        return {tst.x, tst.y};
    }
    return {};
}

void syncTintShadeCursor(ColorPickerMode mode, const ColorChannels& c, TintShadeCursor& tst)
{
    if (mode != ColorPickerMode::tintShade) return;
    tst.x = 1.0 - c.saturation;
    tst.y = c.brightness >= 0.9999 ? c.saturation * 0.5 : 0.5 + (1.0 - c.brightness) * 0.5;
}

// HSB modes go through hsbToRGB and the RGB modes use the channel values
// directly, rather than a platform colour-space conversion; the two agree
// within one unit.
RGBBytes stripColor(ColorPickerMode mode, const ColorChannels& c, double t)
{
    const double u = 1.0 - t;
    switch (mode) {
    case ColorPickerMode::hue:
    case ColorPickerMode::tintShade:
        return hsbToRGB(u * 360.0, 1, 1);
    case ColorPickerMode::saturation:
        return hsbToRGB(c.hue * 360.0, u, c.brightness);
    case ColorPickerMode::brightness:
        return hsbToRGB(c.hue * 360.0, c.saturation, u);
    case ColorPickerMode::red:
        return {saturatingByte(u * 255.0), saturatingByte(c.green), saturatingByte(c.blue)};
    case ColorPickerMode::green:
        return {saturatingByte(c.red), saturatingByte(u * 255.0), saturatingByte(c.blue)};
    case ColorPickerMode::blue:
        return {saturatingByte(c.red), saturatingByte(c.green), saturatingByte(u * 255.0)};
    }
    return {};
}

void applySliderPosition(ColorPickerMode mode, ColorChannels& c, double t)
{
    const double value = 1.0 - t;
    switch (mode) {
    case ColorPickerMode::hue:
    case ColorPickerMode::tintShade:
        c.hue = value;
        return;
    case ColorPickerMode::saturation:
        c.saturation = value;
        return;
    case ColorPickerMode::brightness:
        c.brightness = value;
        return;
    case ColorPickerMode::red:
        c.red = value * 255.0;
        return;
    case ColorPickerMode::green:
        c.green = value * 255.0;
        return;
    case ColorPickerMode::blue:
        c.blue = value * 255.0;
        return;
    }
}

double sliderPosition(ColorPickerMode mode, const ColorChannels& c)
{
    switch (mode) {
    case ColorPickerMode::hue:
    case ColorPickerMode::tintShade:
        return 1.0 - c.hue;
    case ColorPickerMode::saturation:
        return 1.0 - c.saturation;
    case ColorPickerMode::brightness:
        return 1.0 - c.brightness;
    case ColorPickerMode::red:
        return 1.0 - c.red / 255.0;
    case ColorPickerMode::green:
        return 1.0 - c.green / 255.0;
    case ColorPickerMode::blue:
        return 1.0 - c.blue / 255.0;
    }
    return 0;
}

std::optional<double> alphaForPosition(double x, double width)
{
    if (!(width > 0.0)) return std::nullopt;
    const double clamped = !(x > 0.0) ? 0.0 : std::min(x, width);
    return clamped / width * 255.0;
}

double alphaThumbOffset(double alpha, double width)
{
    return alpha / 255.0 * (width - 8.0);
}

PickerPoint unitPoint(double x, double y, double width, double height)
{
    return {width > 0.0 ? clampUnit(x / width) : 0.0, height > 0.0 ? clampUnit(y / height) : 0.0};
}

} // namespace ferno
