/*
 * Computes the floating panel's corner in two steps, a wanted spot beside the Layers panel or the
 * row and then a clamp into the allowed area, and separately the height available there. Both
 * functions depend on their input alone and keep no state.
 */
#include "panels/effects/EffectPanelPlacement.h"

#include <algorithm>

namespace ferno {

Point panelOrigin(const EffectPanelPlacementInput& in)
{
    const double w = in.panelWidth, h = in.panelHeight;
    // Written as a negated comparison so that a NaN size also counts as unmeasured.
    if (!(w > 0) || !(h > 0)) return {-10000, -10000};
    const Rect A = in.anchorFrame.value_or(Rect {});
    const Rect L = in.layersPanelFrame.value_or(Rect {});
    Point p;
    switch (in.layersPanelSide.value_or(DockingSide::right)) {
    case DockingSide::left:
        p = {L.maxX() + effectPanelGap, A.minY()};
        break;
    case DockingSide::top:
        p = {A.minX(), L.maxY() + effectPanelGap};
        break;
    case DockingSide::bottom:
        p = {A.minX(), L.minY() - h - effectPanelGap};
        break;
    // An absent side lands here too. With the Layers panel starting at 1000 and a width of 240, x
    // is 1000 - 240 - 6 = 754.
    case DockingSide::right:
        p = {L.minX() - w - effectPanelGap, A.minY()};
        break;
    }
    // An absent Layers frame became the empty Rect above, so the spot just computed from it is
    // replaced whatever the side.
    if (L == Rect {}) p = {A.maxX() + effectPanelGap, A.minY()};
    const Rect S = in.safeContentFrame.value_or(Rect {{0, 0}, {in.containerWidth, in.containerHeight}});
    const double lowX = std::max(S.minX(), 4.0);
    const double highX = std::min(S.maxX(), in.containerWidth) - w;
    // The inner max keeps the upper bound from falling below the lower one. A 400 wide panel in a
    // 300 wide container has highX = -100, which is raised to lowX = 4, so x is 4.
    p.x = std::max(lowX, std::min(p.x, std::max(lowX, highX)));
    const double lowY = std::max(S.minY(), 4.0);
    const double highY = std::min(S.maxY(), in.containerHeight) - h;
    p.y = std::max(lowY, std::min(p.y, std::max(lowY, highY)));
    return p;
}

double panelRoomHeight(const EffectPanelPlacementInput& in)
{
    Rect S {{0, 0}, {in.containerWidth, in.containerHeight}};
    if (in.safeContentFrame && in.safeContentFrame->size.width > 0 && in.safeContentFrame->size.height > 0)
        S = *in.safeContentFrame;
    return std::max(0.0, std::min(S.maxY(), in.containerHeight) - std::max(S.minY(), 4.0));
}

} // namespace ferno
