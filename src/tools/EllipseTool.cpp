/*
 * Builds an ellipse outline by subtracting a smaller, inset ellipse from the full one, then passes
 * the pixels through the symmetry mirrors.
 */
#include "tools/EllipseTool.h"

#include <algorithm>

namespace ferno {

std::vector<PixelPoint> EllipseTool::ellipsePixels(PixelPoint start, PixelPoint end) const
{
    const std::int64_t minX = std::min(start.x, end.x);
    const std::int64_t maxX = std::max(start.x, end.x);
    const std::int64_t minY = std::min(start.y, end.y);
    const std::int64_t maxY = std::max(start.y, end.y);
    // Back on the press pixel: that pixel alone.
    if (minX == maxX && minY == maxY) return {{minX, minY}};
    const Rect box {{double(minX), double(minY)}, {double(maxX - minX), double(maxY - minY)}};
    std::vector<PixelPoint> outer = ellipsePixelPoints(box);
    const double inset = lineWidth;
    // An inset box with no inside leaves the ellipse filled.
    if (filled || lineWidth <= 0 || box.size.width - 2 * inset <= 0 || box.size.height - 2 * inset <= 0) return outer;
    const PixelPointSet inner = ellipsePixelSet(Rect {{box.origin.x + inset, box.origin.y + inset},
        {box.size.width - 2 * inset, box.size.height - 2 * inset}});
    // Erasing in place keeps the remaining pixels in their original order; the set is used just
    // for lookup.
    std::erase_if(outer, [&](const PixelPoint& p) { return inner.contains(p); });
    return outer;
}

std::vector<PixelPoint> EllipseTool::shapePoints(
    PixelPoint start, PixelPoint end, const ToolContext& context, const Artwork& artwork, bool final) const
{
    (void)final;
    return withMirrors(ellipsePixels(start, end), context, artwork);
}

} // namespace ferno
