#include "kit/ColorSquareModel.h"

#include "kit/HueSectorRuns.h"
#include "kit/SquareLanes.h"
#include "model/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ferno {

using picture::hueSquareRow;
using picture::paddedToLanes;
using picture::putHSB;
using picture::SquareRowScratch;
using picture::tintShadeSquareRow;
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
            // Every value stays within [0, 1]: branch-free rows.
            xs.resize(paddedToLanes(xs.size()), 0.0);
            SquareRowScratch scratch;
            for (int j = 0; j < h; ++j)
                hueSquareRow(hue.sector, hue.edge, xs.data(), std::size_t(w), 1.0 - rowY(j),
                    p + std::size_t(j) * std::size_t(w) * 4, scratch);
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
        const std::size_t stride = paddedToLanes(std::size_t(w));
        std::vector<double> inner(stride * 3, 0.0);
        for (int i = 0; i < w; ++i)
            for (int k = 0; k < 3; ++k) {
                const double x = xs[std::size_t(i)];
                inner[std::size_t(k) * stride + std::size_t(i)] = x * 127.5 + (1.0 - x) * channels[k];
            }
        SquareRowScratch scratch;
        for (int j = 0; j < h; ++j) {
            const double y = rowY(j);
            const bool lighter = y < 0.5;
            const double k = lighter ? 2.0 * y : 1.0 - 2.0 * (y - 0.5);
            // Towards black no white is added: 0 + k x c is k x c (or +0
            // for -0, whose byte is 0 too).
            const double white = lighter ? (1.0 - k) * 255.0 : 0.0;
            tintShadeSquareRow(
                inner.data(), stride, std::size_t(w), k, white, p + std::size_t(j) * std::size_t(w) * 4, scratch);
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
