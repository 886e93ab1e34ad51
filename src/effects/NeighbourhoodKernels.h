#pragma once

// Kernels that look at a pixel's neighbourhood: outline, drop shadow and box
// blur. Each returns a copy of the picture's size; nothing is drawn outside.

#include "effects/EffectSupport.h"
#include "model/BlendMode.h"
#include "model/PixelBuffer.h"

#include <cstdint>
#include <set>
#include <string>

namespace ferno {

// Directions are "N", "S", "E", "W", "NE", "NW", "SE", "SW" (y downwards);
// other names are ignored. Tolerance 0...1 sets the alpha above which a
// pixel is solid. Any thickness is accepted: beyond the picture's size it
// changes nothing more.
PixelBuffer applyOutline(const PixelBuffer& image, std::int64_t thickness, PixelColor color, bool outsideOnly,
    const std::set<std::string>& directions, BlendMode blendMode, const KernelSelection& selection, double tolerance);

PixelBuffer applyDropShadow(const PixelBuffer& image, std::int64_t offsetX, std::int64_t offsetY, PixelColor color,
    std::int64_t blur, bool cast, BlendMode blendMode, const KernelSelection& selection);

// Square box of side 2 × radius + 1 over all four channels alike (straight
// alpha), edges extended, rounded to nearest. The radius is kept within the picture.
PixelBuffer boxBlur(const PixelBuffer& image, std::int64_t radius);
// The same on raw RGBA bytes (src and dst must not overlap).
void boxBlurBytes(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int radius);

} // namespace ferno
