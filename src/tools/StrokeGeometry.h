#pragma once

// Pixel geometry shared by the freehand and shape tools: the line between two
// pointer events, the 45-degree constraint of a shift-drag, the removal of
// L-shaped corners and the pixels inside an ellipse. Stateless; each call
// allocates only its result.

#include "base/Geometry.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace ferno {

// A pixel position: x to the right, y downwards.
struct PixelPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
    friend auto operator<=>(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelPointHash {
    std::size_t operator()(const PixelPoint& p) const noexcept
    {
        return std::hash<std::uint64_t> {}(std::uint64_t(p.x) * 0x9E3779B97F4A7C15ULL ^ std::uint64_t(p.y));
    }
};

using PixelPointSet = std::unordered_set<PixelPoint, PixelPointHash>;

// Every pixel from `from` to `to`, both included, in drawing order (integer
// Bresenham line, 8-connected): max(|dx|, |dy|) + 1 pixels. Every tool that
// joins two events uses this, so a pair of events always gives the same pixels.
std::vector<PixelPoint> strokeLinePixels(PixelPoint from, PixelPoint to);

// The point moved onto the nearest multiple of 45 degrees around the anchor,
// at the pointer's own distance (both roundings half away from zero).
PixelPoint snapToAngle45(PixelPoint anchor, PixelPoint point);

// The path without consecutive duplicates and without the corner pixel of
// each L; first and last pixels stay. Corners are judged against the
// neighbours in the de-duplicated path, so a staircase loses every inner pixel.
std::vector<PixelPoint> filterLCorners(const std::vector<PixelPoint>& path);

// The pixels whose centres lie inside or on the ellipse inscribed in the
// rectangle; empty for a side that is not positive or not finite.
PixelPointSet ellipsePixelSet(const Rect& rect);
// The same pixels row by row, top to bottom, each row left to right.
std::vector<PixelPoint> ellipsePixelPoints(const Rect& rect);

} // namespace ferno
