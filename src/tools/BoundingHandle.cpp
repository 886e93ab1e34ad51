/*
 * Finds the grabbed part by turning the pointer into the box's own unrotated frame, then testing
 * circles around the handles and finally the rectangle. The order of the tests decides between
 * overlapping parts.
 */
#include "tools/BoundingHandle.h"

#include <algorithm>
#include <cmath>

namespace ferno {

std::optional<BoundingHandle> hitTestBoundingHandle(const TransformBoxGeometry& box, double x, double y, double zoom)
{
    // The standardised rectangle.
    const double x0 = std::min(box.rect.origin.x, box.rect.origin.x + box.rect.size.width);
    // Negative sizes are accepted: origin 10 with width -4 spans 6 to 10.
    const double x1 = std::max(box.rect.origin.x, box.rect.origin.x + box.rect.size.width);
    const double y0 = std::min(box.rect.origin.y, box.rect.origin.y + box.rect.size.height);
    const double y1 = std::max(box.rect.origin.y, box.rect.origin.y + box.rect.size.height);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    if (box.rotation != 0) {
        // Turn the point back so the rest works on the unrotated box.
        const double dx = x - cx, dy = y - cy;
        // This is the inverse rotation. At a quarter turn (c = 0, s = 1) a point 5 below the
        // centre maps to 5 right of it.
        const double c = std::cos(box.rotation), s = std::sin(box.rotation);
        x = cx + dx * c + dy * s;
        y = cy - dx * s + dy * c;
    }
    const auto within = [&](double px, double py, double radius) { return std::hypot(x - px, y - py) <= radius; };
    if (box.showRotateHandles) {
        // The radius is 14 view points, so 7 canvas pixels at zoom 2; tiny or zero zooms use a
        // fixed 1400 instead of dividing. Each circle's centre lies r out on both axes, which
        // leaves the corner itself outside the zone.
        const double r = zoom <= 0.01 ? 1400.0 : 14.0 / zoom;
        if (within(x0 - r, y0 - r, r)) return BoundingHandle::rotateTopLeft;
        if (within(x1 + r, y0 - r, r)) return BoundingHandle::rotateTopRight;
        if (within(x0 - r, y1 + r, r)) return BoundingHandle::rotateBottomLeft;
        if (within(x1 + r, y1 + r, r)) return BoundingHandle::rotateBottomRight;
    }
    if (box.showScaleHandles) {
        // Eight view points, but at least 6 canvas pixels: zoom 1 gives 8, and zoom 2 gives 6
        // rather than 4.
        const double h = std::max(8.0 / zoom, 6.0);
        const struct {
            double px, py;
            BoundingHandle handle;
        } handles[] = {
            {x0, y0, BoundingHandle::topLeft},
            {cx, y0, BoundingHandle::top},
            {x1, y0, BoundingHandle::topRight},
            {x0, cy, BoundingHandle::left},
            {x1, cy, BoundingHandle::right},
            {x0, y1, BoundingHandle::bottomLeft},
            {cx, y1, BoundingHandle::bottom},
            {x1, y1, BoundingHandle::bottomRight},
        };
        // On a small box the circles overlap and the earliest entry wins, not the nearest.
        for (const auto& hd : handles)
            if (within(hd.px, hd.py, h)) return hd.handle;
    }
    // Half-open, so a box of zero width or height has no interior.
    if (x >= x0 && x < x1 && y >= y0 && y < y1) return BoundingHandle::interior;
    return std::nullopt;
}

} // namespace ferno
