#pragma once

// The sampled pictures under the colour pickers' square, strip and wheel:
// 8-bit RGBA bitmaps drawn stretched, sampled again only when their key
// changes.

#include "model/ColorPickerMode.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ferno {

// Bytes r, g, b, a per pixel, rows top first, straight alpha.
struct PickerPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// What a strip's picture depends on besides its own channel.
struct GradientCacheKey {
    ColorPickerMode mode = ColorPickerMode::hue;
    double v1 = 0;
    double v2 = 0;
    // Numeric equality of the doubles: 0 equals -0.
    friend bool operator==(const GradientCacheKey&, const GradientCacheKey&) = default;
};

// What a square's picture depends on: the channel it holds fixed.
struct SquareGradientKey {
    ColorPickerMode mode = ColorPickerMode::hue;
    double slice = 0;
    friend bool operator==(const SquareGradientKey&, const SquareGradientKey&) = default;
};

// A 1-pixel-wide column of max(height, 1) samples at t = i / n (t = 1 is
// never sampled), so a collapsed strip still shows its top colour.
PickerPicture renderStrip(int height, const std::function<RGBBytes(double t)>& colorFn);

// Sampled at half the size along each axis (at least 1), at fx = i / w and
// fy = j / h, row by row from the top.
PickerPicture renderSquare(int width, int height, const std::function<RGBBytes(double x, double y)>& colorFn);

} // namespace ferno
