#pragma once

// Per-pixel colour kernels of the fill, hue/saturation, lightness/contrast
// and colour-curve effects, also used by the matching destructive commands.
// Each returns a changed copy; only pixels with alpha above 0 that pass the
// selection are touched, alpha never changes, transparent pixels keep their
// colour bytes and the index planes are carried over.

#include "effects/EffectSupport.h"
#include "model/BlendMode.h"
#include "model/LayerEffect.h"
#include "model/PixelBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ferno {

PixelBuffer applyFill(const PixelBuffer& image, const KernelSelection& selection, PixelColor color, BlendMode blendMode);
PixelBuffer applyHueSaturation(const PixelBuffer& image, const KernelSelection& selection, double hueShift,
    double saturationScale, double brightnessShift);
// The command variant: brightness unchanged.
PixelBuffer adjustHueSaturation(
    const PixelBuffer& image, const KernelSelection& selection, double hueShift, double saturationScale);
PixelBuffer applyLightnessContrast(
    const PixelBuffer& image, const KernelSelection& selection, double lightness, double contrast);
// Piecewise linear through the points (sorted by x), extended along the line
// through the first and last point outside their range; fewer than two
// points give the identity.
std::array<std::uint8_t, 256> makeCurveTable(const std::vector<CurvePoint>& points);
PixelBuffer applyColorCurves(const PixelBuffer& image, const std::vector<CurvePoint>& red,
    const std::vector<CurvePoint>& green, const std::vector<CurvePoint>& blue, const KernelSelection& selection);

// Runs f(px, x, y) over every pixel of a copy with alpha above 0 that passes
// the selection, rows in bands on several threads; f returns true when it
// wrote the pixel. The written rectangle is marked dirty at the end.
template <class PerPixel>
PixelBuffer mapVisiblePixels(
    const PixelBuffer& image, const KernelSelection& selection, std::size_t costPerPixel, PerPixel&& f);

} // namespace ferno

#include <mutex>

namespace ferno {

template <class PerPixel>
PixelBuffer mapVisiblePixels(
    const PixelBuffer& image, const KernelSelection& selection, std::size_t costPerPixel, PerPixel&& f)
{
    PixelBuffer out = image;
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1 || image.nonEmptyTileCount() == 0) return out;
    std::uint8_t* px = out.mutablePixels().data();
    std::mutex lock;
    PixelRect written;
    parallelRows(h, std::size_t(w) * costPerPixel, [&](int y0, int y1) {
        PixelRect mine;
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = px + std::size_t(y) * std::size_t(w) * 4;
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = row + std::size_t(x) * 4;
                if (p[3] == 0 || !selection.passes(x, y)) continue;
                if (f(p, x, y)) mine.include(x, y);
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        written.unite(mine);
    });
    markRectDirty(out, written);
    return out;
}

} // namespace ferno
