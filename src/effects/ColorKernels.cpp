/*
 * Recolours the selected visible pixels of an image and returns the result as a new buffer. The
 * kernels pass mapVisiblePixels a lambda that rewrites the three colour bytes in place and leaves
 * p[3] alone. Fill and hue/saturation compute each pixel, while lightness/contrast and curves
 * first build 256-entry tables, so that a pixel costs them three lookups.
 */
#include "effects/ColorKernels.h"

#include "effects/BlendFormulas.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

PixelBuffer hueSaturation(const PixelBuffer& image, const KernelSelection& selection, double hueShift,
    double saturationScale, double brightnessShift, bool changeBrightness)
{
    // A NaN or infinite shift would make fmod return NaN. The other two parameters need no such
    // step, as unitClamped turns NaN into 0.
    hueShift = finiteOr(hueShift, 0.0);
    return mapVisiblePixels(image, selection, 8, [&](std::uint8_t* p, int, int) {
        const HSB hsb = rgbToHSB(p[0], p[1], p[2]);
        double hue = std::fmod(hsb.hue + hueShift, 360.0);
        // fmod keeps the sign of its first argument: hue 30 with a shift of -90 gives -60, which
        // becomes 300.
        if (hue < 0) hue += 360.0;
        const double s = unitClamped(hsb.saturation * saturationScale);
        const double v = changeBrightness ? unitClamped(hsb.brightness + brightnessShift) : hsb.brightness;
        const RGBBytes rgb = hsbToRGB(hue, s, v);
        p[0] = rgb.r;
        p[1] = rgb.g;
        p[2] = rgb.b;
        return true;
    });
}

// A total order on x (NaN first) so the sort is well defined whatever a file holds.
bool xBefore(const CurvePoint& a, const CurvePoint& b)
{
    const bool an = std::isnan(a.x), bn = std::isnan(b.x);
    if (an || bn) return an && !bn;
    return a.x < b.x;
}

} // namespace

PixelBuffer applyFill(const PixelBuffer& image, const KernelSelection& selection, PixelColor color, BlendMode blendMode)
{
    const double opacity = color.a / 255.0;
    if (color.a == 0) return image;
    const BlendRGB fill = blendRGBOf(color);
    return mapVisiblePixels(image, selection, 2, [&](std::uint8_t* p, int, int) {
        const BlendRGB base {double(p[0]), double(p[1]), double(p[2])};
        const BlendRGB b = blendMode == BlendMode::normal ? fill : blendColor(blendMode, fill, base);
        // The fill's alpha sets the mix and the pixel's own alpha plays no part: fill 200 at alpha
        // 128 over 100 gives about 150.2.
        p[0] = saturatingByte(b.r * opacity + (1.0 - opacity) * base.r);
        p[1] = saturatingByte(b.g * opacity + (1.0 - opacity) * base.g);
        p[2] = saturatingByte(b.b * opacity + (1.0 - opacity) * base.b);
        return true;
    });
}

PixelBuffer applyHueSaturation(const PixelBuffer& image, const KernelSelection& selection, double hueShift,
    double saturationScale, double brightnessShift)
{
    return hueSaturation(image, selection, hueShift, saturationScale, brightnessShift, true);
}

PixelBuffer adjustHueSaturation(
    const PixelBuffer& image, const KernelSelection& selection, double hueShift, double saturationScale)
{
    return hueSaturation(image, selection, hueShift, saturationScale, 0.0, false);
}

PixelBuffer applyLightnessContrast(
    const PixelBuffer& image, const KernelSelection& selection, double lightness, double contrast)
{
    // Every channel maps through the same function of its byte: one table.
    std::array<std::uint8_t, 256> table;
    // Contrast stretches around the middle, then lightness shifts. With contrast 1 and lightness
    // 0, byte 100 gives about 72.5.
    for (int c = 0; c < 256; ++c) table[c] = saturatingByte(((c / 255.0 - 0.5) * (1.0 + contrast) + 0.5 + lightness) * 255.0);
    return mapVisiblePixels(image, selection, 1, [&](std::uint8_t* p, int, int) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
        return true;
    });
}

std::array<std::uint8_t, 256> makeCurveTable(const std::vector<CurvePoint>& points)
{
    std::array<std::uint8_t, 256> table;
    if (points.size() < 2) {
        for (int i = 0; i < 256; ++i) table[i] = std::uint8_t(i);
        return table;
    }
    std::vector<CurvePoint> p = points;
    std::stable_sort(p.begin(), p.end(), xBefore);
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        std::size_t k = 0;
        bool found = false;
        for (; k + 1 < p.size(); ++k) {
            // The first matching segment wins, so an x shared by two segments takes the end of the
            // left one. A point with a NaN x matches no segment.
            if (p[k].x <= x && x <= p[k + 1].x) {
                found = true;
                break;
            }
        }
        // Outside the points t leaves 0...1: with (0.25, 0.25) and (0.75, 0.5), x = 1 gives t =
        // 1.5 and y = 0.625.
        const CurvePoint a = found ? p[k] : p.front();
        const CurvePoint b = found ? p[k + 1] : p.back();
        // Ends with the same x, or a NaN x, give t = 0 and so a.y, without a division by zero.
        const double t = b.x - a.x > 0 ? (x - a.x) / (b.x - a.x) : 0.0;
        table[i] = saturatingByte((a.y + (b.y - a.y) * t) * 255.0);
    }
    return table;
}

PixelBuffer applyColorCurves(const PixelBuffer& image, const std::vector<CurvePoint>& red,
    const std::vector<CurvePoint>& green, const std::vector<CurvePoint>& blue, const KernelSelection& selection)
{
    const auto r = makeCurveTable(red);
    const auto g = makeCurveTable(green);
    const auto b = makeCurveTable(blue);
    return mapVisiblePixels(image, selection, 1, [&](std::uint8_t* p, int, int) {
        p[0] = r[p[0]];
        p[1] = g[p[1]];
        p[2] = b[p[2]];
        return true;
    });
}

} // namespace ferno
