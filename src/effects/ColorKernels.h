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

} // namespace ferno
