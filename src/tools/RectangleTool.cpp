/*
 * Builds a rectangle row by row, as a solid shape or a border with rounded corners, and passes the
 * pixels on for mirroring.
 */
#include "tools/RectangleTool.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Half the width of a rounded row at distance d from the corner's centre row.
std::int64_t cornerOffset(std::int64_t r, std::int64_t d)
{
    return std::int64_t(std::floor(std::sqrt(double(r * r - d * d))));
}

} // namespace

std::vector<PixelPoint> roundedRectanglePixels(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1,
    bool filled, int lineWidth, int cornerRadius)
{
    std::vector<PixelPoint> pixels;
    if (x1 < x0 || y1 < y0) return pixels;
    const std::int64_t w = lineWidth;
    // The radius is at most half the shorter extent, so opposite corners cannot overlap: a height
    // of 0...5 caps it at 2.
    const std::int64_t r = std::min(std::min(x1 - x0, y1 - y0) / 2, std::int64_t(cornerRadius));
    const auto span = [&](std::int64_t y, std::int64_t from, std::int64_t to) {
        for (std::int64_t x = from; x <= to; ++x) pixels.push_back({x, y});
    };
    // A border too thick to leave an interior is drawn solid: with x 0...3 and width 2, the inner
    // edges would be 2 and 1.
    const bool solid = filled || x0 + w > x1 - w || y0 + w > y1 - w;
    const std::int64_t ix0 = x0 + w;
    const std::int64_t ix1 = x1 - w;
    const std::int64_t iy0 = y0 + w;
    const std::int64_t iy1 = y1 - w;
    const std::int64_t ir = std::max(r - w, std::int64_t(0));
    for (std::int64_t y = y0; y <= y1; ++y) {
        std::int64_t left = x0;
        std::int64_t right = x1;
        if (r >= 1 && (y < y0 + r || y > y1 - r)) {
            // `off` is the circle's reach at this row. With r = 4 the top row has d = -4 and off
            // 0, so it starts at x0 + 4; the next has d = -3 and off 2, so it starts at x0 + 2.
            const std::int64_t off = cornerOffset(r, y - (y < y0 + r ? y0 + r : y1 - r));
            left = x0 + r - off;
            right = x1 - r + off;
        }
        if (solid || y < iy0 || y > iy1) {
            span(y, left, right);
            continue;
        }
        std::int64_t innerLeft = ix0;
        std::int64_t innerRight = ix1;
        // The inner corner shares the outer one's centre, with the radius reduced by the line
        // width; once that falls below 1 the hole has square corners.
        if (r - w >= 1 && (y < iy0 + ir || y > iy1 - ir)) {
            const std::int64_t off = cornerOffset(ir, y - (y < iy0 + ir ? iy0 + ir : iy1 - ir));
            innerLeft = ix0 + ir - off;
            innerRight = ix1 - ir + off;
        }
        span(y, left, innerLeft - 1);
        span(y, innerRight + 1, right);
    }
    return pixels;
}

std::vector<PixelPoint> RectangleTool::shapePoints(
    PixelPoint start, PixelPoint end, const ToolContext& context, const Artwork& artwork, bool final) const
{
    (void)final;
    // Taking the minimum and maximum lets the drag run in any direction.
    return withMirrors(roundedRectanglePixels(std::min(start.x, end.x), std::max(start.x, end.x),
                           std::min(start.y, end.y), std::max(start.y, end.y), filled, lineWidth, cornerRadius),
        context, artwork);
}

} // namespace ferno
