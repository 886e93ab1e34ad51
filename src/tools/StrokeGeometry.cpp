/*
 * Works out which pixels a stroke or shape covers. Lines are stepped in pure integer arithmetic,
 * the angle snap goes through polar form, and the corner filter looks at three neighbouring pixels
 * at a time. Both ellipse functions run the same EllipseScan, so the set and the list hold the
 * same pixels and differ in container and order.
 */
#include "tools/StrokeGeometry.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace ferno {

std::vector<PixelPoint> strokeLinePixels(PixelPoint from, PixelPoint to)
{
    const std::int64_t dx = std::llabs(to.x - from.x);
    // Kept negative, so that err, the sum of both, can be compared with either one directly.
    const std::int64_t dy = -std::llabs(to.y - from.y);
    const std::int64_t sx = from.x < to.x ? 1 : -1;
    const std::int64_t sy = from.y < to.y ? 1 : -1;
    std::int64_t err = dx + dy;

    std::vector<PixelPoint> result;
    result.reserve(std::size_t(std::max(dx, -dy)) + 1);
    std::int64_t x = from.x;
    std::int64_t y = from.y;
    for (;;) {
        result.push_back({x, y});
        if (x == to.x && y == to.y) break;
        // Both tests use the same e2, so one pass may step in x and in y, which makes a diagonal
        // move. From (0,0) to (3,1) err starts at 2, and the pixels are (0,0), (1,0), (2,1),
        // (3,1).
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return result;
}

PixelPoint snapToAngle45(PixelPoint anchor, PixelPoint point)
{
    constexpr double quarterPi = 0.7853981633974483;
    const std::int64_t dx = point.x - anchor.x;
    const std::int64_t dy = point.y - anchor.y;
    // A point on the anchor gives angle 0 and length 0, and so returns the anchor. With the anchor
    // at (0,0), the point (10,7) lies at about 35 degrees and snaps to 45; its length of about
    // 12.2 then gives (9,9).
    const double angle = std::atan2(double(dy), double(dx));
    const double snapped = std::round(angle / quarterPi) * quarterPi;
    const double length = std::sqrt(double(dx * dx) + double(dy * dy));
    return {anchor.x + std::int64_t(std::round(std::cos(snapped) * length)),
        anchor.y + std::int64_t(std::round(std::sin(snapped) * length))};
}

std::vector<PixelPoint> filterLCorners(const std::vector<PixelPoint>& path)
{
    if (path.size() <= 2) return path;
    std::vector<PixelPoint> unique;
    unique.reserve(path.size());
    // Repeats go first because they would hide a corner: in (0,0), (1,0), (1,0), (1,1) neither
    // copy of (1,0) has neighbours that differ in both axes.
    for (const PixelPoint& p : path)
        if (unique.empty() || unique.back() != p) unique.push_back(p);
    if (unique.size() < 3) return unique;

    std::vector<PixelPoint> result;
    result.reserve(unique.size());
    result.push_back(unique.front());
    for (std::size_t i = 1; i + 1 < unique.size(); ++i) {
        const PixelPoint& p = unique[i - 1];
        const PixelPoint& c = unique[i];
        const PixelPoint& n = unique[i + 1];
        const bool differInBoth = p.x != n.x && p.y != n.y;
        const bool rowThenColumn = p.y == c.y && n.x == c.x;
        const bool columnThenRow = p.x == c.x && n.y == c.y;
        // Drops the middle of a turn such as (0,0), (1,0), (1,1). A pixel within a straight run
        // stays, as its neighbours share a row or column.
        if (differInBoth && (rowThenColumn || columnThenRow)) continue;
        result.push_back(c);
    }
    result.push_back(unique.back());
    return result;
}

namespace {

// The ellipse inscribed in a rectangle and the integer pixels scanned for it.
struct EllipseScan {
    double cx = 0, cy = 0, rx = 0, ry = 0;
    std::int64_t x0 = 0, y0 = 0, w = 0, h = 0;

    static std::optional<EllipseScan> of(const Rect& rect)
    {
        const double width = rect.maxX() - rect.minX();
        const double height = rect.maxY() - rect.minY();
        if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
        EllipseScan s;
        s.rx = width / 2;
        s.ry = height / 2;
        // The radii divide in scan(), so zero must not get through; the negated form turns NaN
        // away as well.
        if (!(s.rx > 0) || !(s.ry > 0)) return std::nullopt;
        s.cx = rect.minX() + s.rx;
        s.cy = rect.minY() + s.ry;
        s.x0 = std::int64_t(std::trunc(rect.minX()));
        s.y0 = std::int64_t(std::trunc(rect.minY()));
        s.w = std::int64_t(std::trunc(width));
        s.h = std::int64_t(std::trunc(height));
        return s;
    }

    // Calls inside(x, y) for each pixel whose centre lies in or on the ellipse, row by row.
    template <class F> void scan(F&& inside) const
    {
        for (std::int64_t y = y0; y < y0 + h; ++y) {
            // The half moves the test to the pixel's centre. In a 4 by 4 square each corner pixel
            // scores 1.125 and is left out, while its neighbour along the edge scores 0.625, so 12
            // of the 16 pixels remain.
            const double ny = (double(y) + 0.5 - cy) / ry;
            for (std::int64_t x = x0; x < x0 + w; ++x) {
                const double nx = (double(x) + 0.5 - cx) / rx;
                if (ny * ny + nx * nx <= 1) inside(x, y);
            }
        }
    }
};

} // namespace

PixelPointSet ellipsePixelSet(const Rect& rect)
{
    PixelPointSet result;
    if (const auto scan = EllipseScan::of(rect))
        scan->scan([&](std::int64_t x, std::int64_t y) { result.insert({x, y}); });
    return result;
}

std::vector<PixelPoint> ellipsePixelPoints(const Rect& rect)
{
    std::vector<PixelPoint> result;
    const auto scan = EllipseScan::of(rect);
    if (!scan) return result;
    // An ellipse fills about 0.785 of its box, so three quarters is a close first guess; the
    // vector grows if more pixels come.
    result.reserve(std::size_t(scan->w * scan->h * 3 / 4 + 1));
    scan->scan([&](std::int64_t x, std::int64_t y) { result.push_back({x, y}); });
    return result;
}

} // namespace ferno
