/*
 * Gives effect kernels their rectangle arithmetic, the closing step after flat pixel writes, and a
 * distance sweep along one direction. The bounds of the drawn pixels can be grown by an effect's
 * reach to get a working area; once pixels in it are written, the tiles and dirty state are
 * brought up to date from the same kind of rectangle. Rectangles are inclusive at both ends, and
 * no state is kept between calls.
 */
#include "effects/EffectSupport.h"

namespace ferno {

PixelRect expandRect(int minX, int minY, int maxX, int maxY, std::int64_t margin, int width, int height)
{
    if (maxX < minX || maxY < minY || width < 1 || height < 1) return PixelRect::empty();
    // The clamp keeps the 64-bit sums below from overflowing. A negative margin shrinks: 2...5
    // with margin -2 becomes 4...3, which the later check turns into an empty rectangle.
    const std::int64_t m = std::clamp<std::int64_t>(margin, -(std::int64_t(1) << 40), std::int64_t(1) << 40);
    const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(minX) - m, 0);
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t(minY) - m, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(maxX) + m, width - 1);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(maxY) + m, height - 1);
    if (x1 < x0 || y1 < y0) return PixelRect::empty();
    return {int(x0), int(y0), int(x1), int(y1)};
}

PixelRect alphaBounds(const PixelBuffer& image, std::uint8_t threshold)
{
    PixelRect r;
    image.forEachOpaquePixel([&](int x, int y, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t a) {
        if (a > threshold) r.include(x, y);
        return true;
    });
    return r;
}

void markRectDirty(PixelBuffer& buffer, PixelRect rect)
{
    if (rect.isEmpty()) return;
    // rect is a copy, so clipping does not touch the caller's. If nothing is left after it, the
    // generation stays as it was.
    rect.minX = std::max(rect.minX, 0);
    rect.minY = std::max(rect.minY, 0);
    rect.maxX = std::min(rect.maxX, buffer.width() - 1);
    rect.maxY = std::min(rect.maxY, buffer.height() - 1);
    if (rect.isEmpty() || rect.maxY < rect.minY) return;
    buffer.syncTilesFromPixels(rect);
    buffer.includeInDirtyRect(rect);
    if (buffer.isTrackingMutationDirty()) buffer.includeInMutationDirtyRect(rect);
    buffer.advanceGeneration();
}

void directionalReach(const std::vector<std::uint8_t>& isTarget, const PixelRect& region, int width, int height,
    int sx, int sy, ReachMetric metric, bool insideIsTarget, bool outsideIsTarget, std::int32_t cap,
    std::vector<std::int32_t>& out)
{
    const int rw = region.width();
    const int rh = region.height();
    out.assign(std::size_t(rw) * std::size_t(rh), cap);
    if (rw < 1 || rh < 1) return;
    auto beyond = [&](int x, int y) -> std::int32_t {
        const bool inPicture = x >= 0 && y >= 0 && x < width && y < height;
        return (inPicture ? insideIsTarget : outsideIsTarget) ? 0 : cap;
    };
    // Tests before adding, so a distance never passes cap: with cap 5, a step of 1 takes 3 to 4
    // and 4 to 5, which means none found.
    auto inc = [cap](std::int32_t v, std::int32_t by) { return v >= cap - by ? cap : v + by; };

    // g(x, y): distance to the nearest target in the closed quadrant (or ray)
    // that starts at (x, y), filled from the far side inwards; then each
    // pixel's strict distance is read from its neighbour one step along.
    std::vector<std::int32_t> g(out.size(), cap);
    auto gAt = [&](int x, int y) -> std::int32_t {
        if (x < region.minX || x > region.maxX || y < region.minY || y > region.maxY) return beyond(x, y);
        return g[std::size_t(y - region.minY) * std::size_t(rw) + std::size_t(x - region.minX)];
    };
    // The sweep starts at the edge the direction points to, so the neighbours at x + sx and y + sy
    // are final before a pixel reads them.
    const int yFirst = sy > 0 ? region.maxY : region.minY;
    const int yEnd = sy > 0 ? region.minY - 1 : region.maxY + 1;
    const int yStep = sy > 0 ? -1 : 1;
    const int xFirst = sx > 0 ? region.maxX : region.minX;
    const int xEnd = sx > 0 ? region.minX - 1 : region.maxX + 1;
    const int xStep = sx > 0 ? -1 : 1;
    for (int y = yFirst; y != yEnd; y += yStep) {
        for (int x = xFirst; x != xEnd; x += xStep) {
            const std::size_t i = std::size_t(y - region.minY) * std::size_t(rw) + std::size_t(x - region.minX);
            if (isTarget[i]) {
                g[i] = 0;
                continue;
            }
            std::int32_t best = cap;
            if (sx != 0) best = std::min(best, inc(gAt(x + sx, y), 1));
            if (sy != 0) best = std::min(best, inc(gAt(x, y + sy), 1));
            if (sx != 0 && sy != 0 && metric == ReachMetric::chebyshev) best = std::min(best, inc(gAt(x + sx, y + sy), 1));
            g[i] = best;
        }
    }
    // On a diagonal both offsets must be nonzero, so the first step is diagonal and costs 2 in
    // manhattan. A target at offset (3, 1) leaves (2, 0) after it: 2 + 2 = 4, or 1 + 2 = 3 in
    // chebyshev. A pixel's own target flag never counts toward its distance.
    const std::int32_t firstStep = (sx != 0 && sy != 0 && metric == ReachMetric::manhattan) ? 2 : 1;
    for (int y = region.minY; y <= region.maxY; ++y) {
        for (int x = region.minX; x <= region.maxX; ++x) {
            out[std::size_t(y - region.minY) * std::size_t(rw) + std::size_t(x - region.minX)] =
                inc(gAt(x + sx, y + sy), firstStep);
        }
    }
}

} // namespace ferno
