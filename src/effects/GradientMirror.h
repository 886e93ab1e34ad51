#pragma once

// The gradient fills and the mirror of the layer effects.

#include "model/PixelBuffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

struct GradientSample {
    double r = 0, g = 0, b = 0, a = 0;
};

// Linear interpolation through the colours at t (0...1), unrounded.
GradientSample sampleGradient(const std::vector<PixelColor>& colors, double t);

// t = x / width × cos + y / height × sin; never dithered.
PixelBuffer applyGradientByAngle(const PixelBuffer& image, const std::vector<PixelColor>& colors, double angle);

// Along a direction from a start point (buffer coordinates) over a length,
// optionally quantised in levels with an ordered, noise or even threshold.
PixelBuffer applyGradientByPoints(const PixelBuffer& image, int startX, int startY, bool useDithering,
    const std::string& pattern, std::int64_t noiseIntensity, std::int64_t smoothStops,
    const std::vector<PixelColor>& colors, double directionX, double directionY, double length);

// The noise threshold of a pixel, in [0, 1): the same on every run and machine.
double gradientNoiseValue(int x, int y);

// Reflection of the shape in its own bounding box's edge ("+x", "-x", "-y", else "+y").
PixelBuffer applyMirror(const PixelBuffer& image, int minX, int minY, int maxX, int maxY, const std::string& axis,
    const std::string& fadeCurve, double fadeLength, double opacity, int extent, bool palettize,
    const std::vector<PixelColor>* palette);

} // namespace ferno
