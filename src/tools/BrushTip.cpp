/*
 * Computes which pixels a dab touches, as offsets from its centre, and decides which of them a
 * dither lets through. Built-in shapes and custom masks each yield an offset list, which can then
 * be rotated. The pressure factor feeds the choice of pattern name, and that name selects the
 * per-pixel test. Nothing is kept between calls; the random source is the one thing advanced, and
 * only by the noise pattern.
 */
#include "tools/BrushTip.h"

#include "tools/RandomSource.h"
#include "tools/StrokeGeometry.h"
#include "tools/ToolContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace ferno {

std::int64_t roundedHalfAway(double v)
{
    return std::int64_t(std::round(v));
}

TipOffsets shapeTipOffsets(BrushShape shape, int size)
{
    if (size <= 1) return {{0, 0}};
    const int h = size / 2;
    TipOffsets result;
    switch (shape) {
    case BrushShape::circle: {
        // Puts the box on a whole-pixel corner for both parities: sizes 4 and 5 both start at -2,
        // and end at 2 and 3.
        const double o = double(size % 2) * 0.5 - double(size) * 0.5;
        for (const PixelPoint& p : ellipsePixelPoints({{o, o}, {double(size), double(size)}}))
            result.push_back({int(p.x), int(p.y)});
        return result;
    }
    case BrushShape::diamond:
        for (int dy = -h; dy <= size - h - 1; ++dy) {
            // The row width depends on the half size alone, so size 5 has rows of 1, 3, 5, 3, 1
            // and size 4 the same without the last.
            const int w = h - std::abs(dy);
            for (int dx = -w; dx <= w; ++dx) result.push_back({dx, dy});
        }
        return result;
    case BrushShape::square:
    case BrushShape::custom:
        return canvasAlignedSquare(size);
    }
    return result;
}

int customTipScale(int width, int height, int size)
{
    // Whole-number division: size 20 with an 8 x 6 mask gives 2. A size below the mask's larger
    // side still gives 1, so a mask is never shrunk, and the inner 1 prevents division by zero.
    return std::max(size / std::max({width, height, 1}), 1);
}

TipOffsets customStampOffsets(std::span<const std::uint8_t> mask, int width, int height, int size)
{
    TipOffsets result;
    if (width < 1 || height < 1) return result;
    const int k = customTipScale(width, height, size);
    // Half of the enlarged width, not the enlarged half: 3 columns at factor 2 are 6 wide and run
    // from -3 to 2.
    const int hw = width * k / 2;
    const int hh = height * k / 2;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const std::size_t index = std::size_t(r) * std::size_t(width) + std::size_t(c);
            if (index >= mask.size() || mask[index] == 0) continue;
            if (k == 1) {
                result.push_back({c - hw, r - hh});
                continue;
            }
            // Each covered mask pixel becomes a k x k block, so enlarged offsets come out block by
            // block rather than in full rows.
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) result.push_back({c * k + i - hw, r * k + j - hh});
        }
    return result;
}

TipOffsets canvasAlignedSquare(int size)
{
    const int h = size / 2;
    TipOffsets result;
    for (int dy = -h; dy <= size - h - 1; ++dy)
        for (int dx = -h; dx <= size - h - 1; ++dx) result.push_back({dx, dy});
    return result;
}

TipOffsets rotatedOffsets(const TipOffsets& offsets, double degrees)
{
    const double a = degrees * 3.141592653589793 / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    TipOffsets result;
    result.reserve(offsets.size());
    std::set<std::pair<int, int>> seen;
    for (const IntPoint& o : offsets) {
        const IntPoint r {int(roundedHalfAway(c * o.x - s * o.y)), int(roundedHalfAway(s * o.x + c * o.y))};
        // Rounding can merge pixels: at 45 degrees (1, 0) and (2, 0) both land on (1, 1), and the
        // second is dropped. Gaps opened by the turn are not filled.
        if (seen.insert({r.x, r.y}).second) result.push_back(r);
    }
    return result;
}

bool passesDabDither(std::string_view pattern, std::int64_t gx, std::int64_t gy, double threshold, RandomSource& random)
{
    // The remainder of a negative number is negative in C++, so the absolute value keeps the table
    // index in range; the pattern mirrors about zero, with -1 reading the same column as 1.
    const std::int64_t ax = std::llabs(gx);
    const std::int64_t ay = std::llabs(gy);
    // The comparison includes equality, so threshold 0 still passes the cell holding 0, and 0.5
    // passes 9 of the 16 cells.
    if (pattern == "bayer4x4") return double(bayer4Table[(ay % 4) * 4 + ax % 4]) / 16.0 <= threshold;
    if (pattern == "bayer8x8") return double(bayer8Table[(ay % 8) * 8 + ax % 8]) / 64.0 <= threshold;
    if (pattern == "noise") return random.nextUnit() <= threshold;
    return threshold >= 0;
}

std::optional<float> dabPressureFactor(const ToolContext& context)
{
    if (!context.isTabletInput || !context.brushPressureEnabled) return std::nullopt;
    // The floor keeps the lightest touch from vanishing: at sensitivity 0.5 it yields 0.525.
    const float p = std::max(context.tabletPressure, 0.05f);
    const float sensitivity = float(context.brushPressureSensitivity);
    return (1.0f - sensitivity) + p * sensitivity;
}

std::optional<std::string> dabDitherPattern(const ToolContext& context, std::optional<float> pressure)
{
    if (context.brushAlgorithmicDitherPatterns && !context.brushAlgorithmicDitherPatterns->empty()) {
        const auto& names = *context.brushAlgorithmicDitherPatterns;
        const double t = pressure ? double(*pressure) : 0.5;
        const auto n = std::int64_t(names.size());
        // Full pressure would index one past the end: with 4 names, 1.0 gives 4, clamped to 3,
        // while 0.5 gives 2.
        const std::int64_t i = std::clamp(std::int64_t(std::floor(t * double(n))), std::int64_t(0), n - 1);
        return names[std::size_t(i)];
    }
    return context.brushDitherPattern;
}

} // namespace ferno
