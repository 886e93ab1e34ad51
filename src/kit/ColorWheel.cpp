#include "kit/ColorWheel.h"

#include "kit/HueSectorRuns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ferno {

namespace {

struct Breakpoint {
    double ryb;
    double rgb;
};

constexpr std::array<Breakpoint, 8> rybHueBreakpoints = {{
    {0, 0},
    {60, 35},
    {122, 60},
    {165, 120},
    {218, 180},
    {275, 240},
    {330, 300},
    {360, 360},
}};

double normalisedDegrees(double a)
{
    return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
}

template <double Breakpoint::*From, double Breakpoint::*To> double mapHue(double a)
{
    const double n = normalisedDegrees(a);
    for (std::size_t i = 1; i < rybHueBreakpoints.size(); ++i) {
        const Breakpoint& hi = rybHueBreakpoints[i];
        if (hi.*From >= n) {
            const Breakpoint& lo = rybHueBreakpoints[i - 1];
            return lo.*To + (hi.*To - lo.*To) * (n - lo.*From) / std::max(hi.*From - lo.*From, 0.0001);
        }
    }
    return n; // only NaN gets here
}

// atan2 in degrees, 0 to the right and growing counter-clockwise on a
// screen whose y grows downwards; never negative, never -0.
double screenAngleDegrees(double dx, double dy)
{
    double angle = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360.0;
    return angle + 0.0;
}

constexpr double noOffsets[] = {0};
constexpr double complementaryOffsets[] = {180};
constexpr double analogousOffsets[] = {-30, 30};
constexpr double triadicOffsets[] = {120, 240};
constexpr double splitOffsets[] = {150, 210};
constexpr double tetradicOffsets[] = {90, 180, 270};

} // namespace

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

ColorHarmony colorHarmonyFromStoredValue(std::string_view text)
{
    for (ColorHarmony harmony : allColorHarmonies)
        if (storedValue(harmony) == text) return harmony;
    return ColorHarmony::none;
}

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

double rybToRGBHue(double angle)
{
    return mapHue<&Breakpoint::ryb, &Breakpoint::rgb>(angle);
}

double rgbToRYBHue(double hue)
{
    return mapHue<&Breakpoint::rgb, &Breakpoint::ryb>(hue);
}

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
    return drawWheelImage(kind);
}

PickerPicture drawWheelImage(ColorWheelKind kind)
{
    constexpr int side = wheelPictureSide;
    PickerPicture picture {side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4, 0)};
    std::uint8_t* p = picture.rgba.data();
    if (kind == ColorWheelKind::spectrum) {
        // hslToRGB(255, hue of x, 1, lightness of y) split as it computes:
        // the hue's sector and edge per column, chroma and base per row.
        struct Run {
            int begin, end, sector;
        };
        std::array<double, side> edges {};
        std::vector<Run> runs;
        for (int x = 0; x < side; ++x) {
            const double h = x / 255.0 * 360.0;
            edges[std::size_t(x)] = 1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0);
            const int sector = h < 60 ? 0 : h < 120 ? 1 : h < 180 ? 2 : h < 240 ? 3 : h < 300 ? 4 : 5;
            if (runs.empty() || runs.back().sector != sector) runs.push_back({x, x, sector});
            runs.back().end = x + 1;
        }
        for (int y = 0; y < side; ++y, p += std::size_t(side) * 4) {
            const double l = 1.0 - y / 255.0;
            const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * 1.0;
            const double m = l - c / 2.0;
            for (const Run& run : runs)
                picture::withSector(run.sector, [&]<int Sector>() {
                    for (int x = run.begin; x < run.end; ++x) {
                        picture::putHSB<Sector>(p + std::size_t(x) * 4, c, c * edges[std::size_t(x)], m);
                        p[std::size_t(x) * 4 + 3] = 255;
                    }
                });
        }
        return picture;
    }
    if (kind == ColorWheelKind::normalMap) {
        // Red follows x, green y; blue the height over the disc.
        std::array<std::uint8_t, side> reds {};
        std::array<double, side> offsets {};
        for (int x = 0; x < side; ++x) {
            const double dx = (x - 127.5) / 127.5;
            offsets[std::size_t(x)] = dx;
            reds[std::size_t(x)] = saturatingByte((dx * 0.5 + 0.5) * 255.0);
        }
        std::array<std::uint8_t, side> blues {};
        std::array<bool, side> inside {};
        for (int y = 0; y < side; ++y, p += std::size_t(side) * 4) {
            const double dy = (y - 127.5) / 127.5;
            const std::uint8_t green = saturatingByte((0.5 - dy * 0.5) * 255.0);
            for (int x = 0; x < side; ++x) {
                const double dx = offsets[std::size_t(x)];
                const double d2 = dx * dx + dy * dy;
                inside[std::size_t(x)] = !(d2 > 1.04);
                // In [127.5, 255]: the byte without saturatingByte's branches.
                const double v = (std::sqrt(std::max(0.0, 1.0 - d2)) * 0.5 + 0.5) * 255.0;
                blues[std::size_t(x)] = static_cast<std::uint8_t>(static_cast<int>(v < 255.0 ? v : 255.0));
            }
            for (int x = 0; x < side; ++x) {
                if (!inside[std::size_t(x)]) continue;
                std::uint8_t* q = p + std::size_t(x) * 4;
                q[0] = reds[std::size_t(x)], q[1] = green, q[2] = blues[std::size_t(x)], q[3] = 255;
            }
        }
        return picture;
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x, p += 4) {
            const double dx = (x - 127.5) / 127.5;
            const double dy = (y - 127.5) / 127.5;
            const double d2 = dx * dx + dy * dy;
            if (d2 > 1.04) continue;
            const double angle = screenAngleDegrees(dx, dy);
            const double hue = kind == ColorWheelKind::ryb ? rybToRGBHue(angle) : angle;
            const RGBBytes c = hsbToRGB(hue, std::min(std::sqrt(d2), 1.0), 1);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    }
    return picture;
}

PickerPoint wheelPoint(ColorWheelKind kind, double hueDegrees, double saturation, double radius)
{
    const double degrees = kind == ColorWheelKind::ryb ? rgbToRYBHue(hueDegrees) : hueDegrees;
    const double angle = degrees * std::numbers::pi / 180.0;
    return {radius + std::cos(angle) * saturation * radius, radius - std::sin(angle) * saturation * radius};
}

std::vector<PickerPoint> markerPoints(
    ColorWheelKind kind, ColorHarmony harmony, const ColorChannels& c, double width, double height)
{
    const double r = std::min(width, height) / 2.0;
    switch (kind) {
    case ColorWheelKind::spectrum: {
        const double l = (1.0 - c.saturation / 2.0) * c.brightness;
        return {{c.hue * width, (1.0 - l) * height}};
    }
    case ColorWheelKind::normalMap: {
        const double nx = c.red / 127.5 - 1.0;
        const double ny = c.green / 127.5 - 1.0;
        return {{r + r * nx, r - r * ny}};
    }
    case ColorWheelKind::rgb:
    case ColorWheelKind::ryb:
        break;
    }
    std::vector<PickerPoint> points {wheelPoint(kind, c.hue * 360.0, c.saturation, r)};
    for (double offset : harmonyOffsets(harmony))
        points.push_back(wheelPoint(kind, std::fmod(c.hue * 360.0 + offset, 360.0), c.saturation, r));
    return points;
}

void applyWheelDrag(ColorWheelKind kind, ColorChannels& c, double px, double py, double width, double height)
{
    if (kind == ColorWheelKind::spectrum) {
        const double fx = clampUnit(width > 1.0 ? px / width : px);
        const double fy = clampUnit(height > 1.0 ? py / height : py);
        const PixelColor rgb = hslToRGB(255, fx * 360.0, 1, 1.0 - fy);
        const HSB hsb = rgbToHSB(rgb.r, rgb.g, rgb.b);
        c.hue = hsb.hue / 360.0;
        c.saturation = hsb.saturation;
        c.brightness = hsb.brightness;
        return;
    }
    const double r = std::min(width, height) / 2.0;
    if (!(r > 0.0)) return;
    double dx = (px - r) / r;
    double dy = (py - r) / r;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    if (kind == ColorWheelKind::normalMap) {
        const double d2 = dx * dx + dy * dy;
        if (d2 > 1.0) {
            const double d = std::sqrt(d2);
            dx /= d;
            dy /= d;
        }
        const double nz = std::sqrt(std::max(0.0, 1.0 - dx * dx - dy * dy));
        c.red = (dx * 0.5 + 0.5) * 255.0;
        c.green = (0.5 - dy * 0.5) * 255.0;
        c.blue = (nz * 0.5 + 0.5) * 255.0;
        return;
    }
    const double s = std::min(std::sqrt(dx * dx + dy * dy), 1.0);
    const double angle = screenAngleDegrees(dx, dy);
    const double hue = kind == ColorWheelKind::ryb ? rybToRGBHue(angle) : angle;
    c.hue = hue / 360.0;
    c.saturation = s;
}

double brightnessForBarPosition(double py, double height)
{
    return clampUnit(1.0 - py / (height > 1.0 ? height : 1.0));
}

double brightnessBarThumbOffset(double brightness, double height)
{
    return (1.0 - brightness) * (height - 2.0);
}

} // namespace ferno
