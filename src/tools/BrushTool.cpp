#include "tools/BrushTool.h"

#include <algorithm>
#include <cmath>

namespace ferno {

TipOffsets BrushTool::tipAtSize(int s) const
{
    TipOffsets tip;
    if (s <= 1) {
        tip = {{0, 0}};
    } else if (shape != BrushShape::custom) {
        tip = shapeTipOffsets(shape, s);
    } else if (customPixels && customWidth >= 1 && customHeight >= 1) {
        tip = customStampOffsets(*customPixels, customWidth, customHeight, s);
    }
    // A dab always covers its centre.
    if (std::find(tip.begin(), tip.end(), IntPoint {0, 0}) == tip.end()) tip.push_back({0, 0});
    return tip;
}

std::vector<Point> BrushTool::footprint(std::int64_t x, std::int64_t y)
{
    std::vector<Point> points;
    for (const IntPoint& o : stampOffsets()) points.push_back({double(x + o.x), double(y + o.y)});
    return points;
}

void BrushTool::stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy)
{
    writeTipDab(x, y, artwork, context, copy);
}

bool BrushTool::dragReachesNextDab(PixelPoint last, PixelPoint to, const ToolContext& context) const
{
    (void)context;
    if (size < 2) return true;
    // Half the tip apart at least, so a slow pointer does not pile dabs up.
    const double m = std::max(double(size) / 2, 1.0);
    const double dx = double(to.x - last.x);
    const double dy = double(to.y - last.y);
    return dx * dx + dy * dy >= m * m;
}

std::vector<PixelPoint> BrushTool::dragDabs(PixelPoint last, PixelPoint to, const ToolContext& context) const
{
    // A fast pointer spreads the dabs up to three times the spacing apart,
    // but never further than the tip is wide: the dabs still touch, so a
    // quick stroke stays a line (a 1-pixel tip then paints every pixel).
    const double spacing = std::max(double(size) * 0.5, 1.0);
    double speed = context.cursorSpeed / 500;
    speed = speed >= 1 ? std::min(speed, 3.0) : 1.0; // also for a speed that is not a number
    speed = std::min(speed, std::max(double(size), 1.0) / spacing);
    return spacedDabs(last, to, spacing, speed);
}

} // namespace ferno
