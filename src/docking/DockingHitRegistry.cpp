/*
 * Keeps the latest usable frame of each group, end zone, bar and canvas pane for the layout
 * engine's hit test, so a bad measurement never replaces a good one.
 */
#include "docking/DockingHitRegistry.h"

#include <cmath>

namespace ferno {

bool DockingHitRegistry::isUsable(const Rect& frame)
{
    const double parts[] = {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    for (double part : parts)
        if (!std::isfinite(part)) return false;
    if (frame.size.width < 0 || frame.size.height < 0) return false;
    // Only the all-zero rectangle is refused here; one with zero width at x = 10 is stored, though
    // rectContains finds no point in it.
    return !(frame == Rect {});
}

bool DockingHitRegistry::setGroup(const Uuid& groupId, const GroupHit& hit)
{
    if (!isUsable(hit.frame)) return false;
    groups_[groupId] = hit;
    return true;
}

bool DockingHitRegistry::setEndZone(DockingSide side, const Rect& frame)
{
    if (!isUsable(frame)) return false;
    endZones_[side] = frame;
    return true;
}

bool DockingHitRegistry::setHorizontalBar(DockingSide side, const Rect& frame)
{
    if (!isUsable(frame)) return false;
    horizontalBars_[side] = frame;
    return true;
}

bool DockingHitRegistry::setCanvasArea(int pane, const Rect& frame)
{
    if (!isUsable(frame)) return false;
    canvasAreas_[pane] = frame;
    return true;
}

bool rectContains(const Rect& rect, Point point)
{
    // Half-open edges give x = 100 to just one of two neighbours spanning 0 to 100 and 100 to 200.
    return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
}

} // namespace ferno
