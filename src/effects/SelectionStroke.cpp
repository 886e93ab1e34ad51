/*
 * Draws a band along chosen sides of a selection, just inside or just outside its edge. The
 * selection becomes a byte mask over a limited region, a directional distance is measured for each
 * enabled side, and pixels within the width are gathered in one shared mask. The colour is written
 * to a copy only after that, so overlapping sides paint a pixel once.
 */
#include "effects/SelectionStroke.h"

#include <algorithm>

namespace ferno {

PixelBuffer strokeSelection(const PixelBuffer& pixels, const KernelSelection& selection, std::int64_t width,
    const std::set<int>& enabledSides, PixelColor color, StrokePixelStyle pixelStyle, StrokeLocation location)
{
    const int W = pixels.width(), H = pixels.height();
    if (width < 1 || enabledSides.empty() || !selection.selection || W < 1 || H < 1) return pixels;
    const Selection& sel = *selection.selection;
    // The selection's bounds moved into the buffer and clipped (max exclusive).
    const std::int64_t x0 = std::max<std::int64_t>(sel.left() - selection.celX, 0);
    const std::int64_t y0 = std::max<std::int64_t>(sel.top() - selection.celY, 0);
    const std::int64_t x1 = std::min<std::int64_t>(sel.left() + sel.integerWidth() - selection.celX, W);
    const std::int64_t y1 = std::min<std::int64_t>(sel.top() + sel.integerHeight() - selection.celY, H);
    // A selection that lies wholly off the buffer leaves nothing to stroke.
    if (x1 <= x0 || y1 <= y0) return pixels;
    const PixelRect bounds {int(x0), int(y0), int(x1 - 1), int(y1 - 1)};
    // No distance inside the picture exceeds W + H.
    const int reachLimit = int(std::min<std::int64_t>(width, std::int64_t(W) + H + 1));
    const bool outside = location == StrokeLocation::outside;
    // An outside stroke lands beyond the bounds, so the region grows by the reach; an inside
    // stroke cannot leave them.
    const PixelRect region = outside ? expandRect(bounds, reachLimit, W, H) : bounds;
    const int rw = region.width();
    std::vector<std::uint8_t> selected(std::size_t(rw) * std::size_t(region.height()));
    for (int y = region.minY; y <= region.maxY; ++y)
        for (int x = region.minX; x <= region.maxX; ++x)
            selected[std::size_t(y - region.minY) * std::size_t(rw) + std::size_t(x - region.minX)] =
                x >= bounds.minX && x <= bounds.maxX && y >= bounds.minY && y <= bounds.maxY && selection.passes(x, y);
    std::vector<std::uint8_t> target(selected.size());
    // Marks the pixels to measure towards: selected ones for an outside stroke, unselected ones
    // for an inside stroke. The rest are candidates for paint.
    for (std::size_t i = 0; i < selected.size(); ++i) target[i] = outside ? selected[i] : !selected[i];

    // For an offset of (1, 1) the Manhattan distance is 2 and the Chebyshev distance 1, so
    // diagonals use up the width sooner in the staircase style.
    const ReachMetric metric = pixelStyle == StrokePixelStyle::staircase ? ReachMetric::manhattan : ReachMetric::chebyshev;
    std::vector<std::uint8_t> painted(selected.size(), 0);
    std::vector<std::int32_t> reach;
    for (int code : enabledSides) {
        if (code < 0 || code > 8 || code == 4) continue;
        // The offset from the selected pixel to the unselected one.
        const int ox = code % 3 - 1, oy = code / 3 - 1;
        // Code 1 is the offset (0, -1), the top side. Inside, the step keeps that direction;
        // outside it is reversed to (0, 1), back towards the selection.
        const int sx = outside ? -ox : ox, sy = outside ? -oy : oy;
        // Inside: pixels beyond the region but in the picture are unselected; the picture's outside never counts.
        directionalReach(target, region, W, H, sx, sy, metric, !outside, false, reachLimit + 1, reach);
        for (std::size_t i = 0; i < reach.size(); ++i)
            if (reach[i] <= reachLimit && !target[i]) painted[i] = 1;
    }
    PixelBuffer out = pixels;
    std::uint8_t* dst = out.mutablePixels().data();
    PixelRect written;
    for (int y = region.minY; y <= region.maxY; ++y)
        for (int x = region.minX; x <= region.maxX; ++x) {
            if (!painted[std::size_t(y - region.minY) * std::size_t(rw) + std::size_t(x - region.minX)]) continue;
            std::uint8_t* p = dst + (std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4;
            // The colour replaces the pixel, alpha included, without blending.
            p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = color.a;
            written.include(x, y);
        }
    markRectDirty(out, written);
    return out;
}

} // namespace ferno
