/*
 * Turns a tip shape into a square on/off stamp by one of two routes. A custom mask that passes the
 * size checks is copied pixel for pixel into a square that holds it whole. Otherwise the clamped
 * preview side gives the square, and a generated shape or a lone centre pixel goes into it. Both
 * routes clear the stamp at its final size before setting pixels.
 */
#include "tools/BrushSizePreview.h"

#include "tools/StrokeGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace ferno {

namespace {

// Above this a custom tip is drawn at the preview's own side only.
constexpr int largestCustomSide = 512;

} // namespace

BrushSizePreviewImage brushSizePreview(BrushShape shape, const std::optional<std::vector<std::uint8_t>>& customPixels,
    int customWidth, int customHeight, int previewDimension)
{
    BrushSizePreviewImage image;
    const int dimension = std::clamp(previewDimension, 1, largestCustomSide);
    // The sides are tested before the byte count, so no negative side is cast to an unsigned size,
    // and the count then lets the copy loop index the mask without a bounds test.
    const bool usableMask = shape == BrushShape::custom && customPixels && customWidth > 0 && customHeight > 0
        && customWidth <= largestCustomSide && customHeight <= largestCustomSide
        && customPixels->size() >= std::size_t(customWidth) * std::size_t(customHeight);
    if (usableMask) {
        image.side = std::max({customWidth, customHeight, dimension});
        image.stamp.assign(std::size_t(image.side) * std::size_t(image.side), false);
        // The side is at least as large as the mask, so neither margin is negative; an odd
        // remainder goes right or below, as a 3-wide mask in 16 gets 6 columns left and 7 right.
        const int left = (image.side - customWidth) / 2;
        const int top = (image.side - customHeight) / 2;
        for (int y = 0; y < customHeight; ++y)
            for (int x = 0; x < customWidth; ++x) {
                const std::size_t from = std::size_t(y) * std::size_t(customWidth) + std::size_t(x);
                if ((*customPixels)[from] == 0) continue;
                const std::size_t to = std::size_t(top + y) * std::size_t(image.side) + std::size_t(left + x);
                image.stamp[to] = true;
            }
        return image;
    }
    image.side = dimension;
    image.stamp.assign(std::size_t(dimension) * std::size_t(dimension), false);
    // A side of 16 gives n = 12 and left = 2; a side of 1 or 2 gives n = 1 and takes the
    // single-pixel path below.
    const int n = std::max(1, 3 * dimension / 4);
    const int left = (dimension - n) / 2;
    auto set = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < dimension && y < dimension)
            image.stamp[std::size_t(y) * std::size_t(dimension) + std::size_t(x)] = true;
    };
    if (n < 2 || shape == BrushShape::custom) {
        set(dimension / 2, dimension / 2);
        return image;
    }
    switch (shape) {
    case BrushShape::square:
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) set(left + x, left + y);
        break;
    case BrushShape::diamond: {
        // Rows and columns run from -half to half, so an even n spans one pixel more: n = 12 draws
        // 13.
        const int half = n / 2;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx)
                if (std::abs(dx) <= half - std::abs(dy)) set(left + half + dx, left + half + dy);
        break;
    }
    case BrushShape::circle:
        for (const PixelPoint& p : ellipsePixelSet(Rect {{0, 0}, {double(n), double(n)}}))
            set(left + int(p.x), left + int(p.y));
        break;
    case BrushShape::custom:
        break;
    }
    return image;
}

} // namespace ferno
