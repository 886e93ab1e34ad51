/*
 * Computes where dropdowns, context menus, popups and flyouts go on the screen, from plain
 * rectangles and without touching a window. Each function picks a side of its anchor or pointer
 * from the free room, then pulls the result back towards the visible area. Dropdowns and pointer
 * menus may be cut in height and marked as scrolling, while popups and flyouts keep the size they
 * were given.
 */
#include "kit/PanePlacement.h"

#include <algorithm>

namespace ferno {

namespace {

// Right edge first, then the left edge, which wins for a pane wider than
// the visible area.
double keepInsideHorizontally(double x, double width, const PaneRect& visible, double margin = 0)
{
    // In a visible area from 0 to 1000, a pane 300 wide at x 900 moves to 700. One 1200 wide goes
    // to -200 here, and the next test brings it back to 0.
    if (visible.right() - margin < x + width) x = visible.right() - margin - width;
    if (x < visible.x + margin) x = visible.x + margin;
    return x;
}

void keepInsideVertically(PanePlacement& placement, const PaneRect& visible)
{
    PaneRect& frame = placement.frame;
    if (visible.height <= 0) return;
    // The height is cut before the clamp because std::clamp needs its lower bound not to exceed
    // its upper one.
    if (frame.height > visible.height) {
        frame.height = visible.height;
        placement.scrolls = true;
    }
    frame.y = std::clamp(frame.y, visible.y, visible.bottom() - frame.height);
}

} // namespace

PanePlacement placeDropdown(const PaneRect& anchor, double contentWidth, double contentHeight, const PaneRect& visible)
{
    PanePlacement placement;
    PaneRect& frame = placement.frame;
    frame.width = std::max(contentWidth, anchor.width);
    frame.height = contentHeight;
    // The width is settled first, since centring depends on it: an anchor at x 100, 80 wide, with
    // content 200 wide gives x 40.
    frame.x = keepInsideHorizontally(anchor.x + anchor.width / 2 - frame.width / 2, frame.width, visible);
    const double spaceBelow = visible.bottom() - anchor.bottom();
    frame.y = spaceBelow < frame.height + 10 ? anchor.y - frame.height : anchor.bottom();
    keepInsideVertically(placement, visible);
    return placement;
}

PanePlacement placeAtPointer(double pointerX, double pointerY, double width, double height, const PaneRect& visible)
{
    PanePlacement placement;
    PaneRect& frame = placement.frame;
    frame.width = width;
    frame.height = height;
    frame.y = pointerY + height > visible.bottom() ? pointerY - height : pointerY;
    frame.x = keepInsideHorizontally(pointerX, width, visible);
    keepInsideVertically(placement, visible);
    return placement;
}

PaneRect placeAnchoredPopup(
    const PaneRect& anchor, double width, double height, const PaneRect& visible, const std::vector<PaneRect>& others)
{
    constexpr double gap = 6, margin = 4;
    const double belowY = anchor.bottom() + gap;
    const double aboveY = anchor.y - gap - height;
    // Both tests include the gap and the margin. When both sides fit, the roomier one wins and a
    // tie goes below; when neither fits, the popup is pushed against the screen margin on the
    // roomier side and may cover its anchor.
    const bool fitsBelow = belowY + height <= visible.bottom() - margin;
    const bool fitsAbove = aboveY >= visible.y + margin;
    const double spaceBelow = visible.bottom() - anchor.bottom();
    const double spaceAbove = anchor.y - visible.y;
    double y;
    if (fitsBelow)
        y = fitsAbove && spaceAbove > spaceBelow ? aboveY : belowY;
    else if (fitsAbove)
        y = aboveY;
    else if (spaceAbove <= spaceBelow)
        y = std::min(visible.bottom() - margin - height, belowY);
    else
        y = std::max(aboveY, visible.y + margin);
    double x = keepInsideHorizontally(anchor.x + anchor.width / 2 - width / 2, width, visible, margin);
    const PaneRect placed {x, y, width, height};
    // The step aside changes x alone and prefers the left. Against a popup at x 300, a width of
    // 100 gives 194. With no room on either side x stays, and popups later in the list are not
    // looked at.
    for (const PaneRect& other : others) {
        if (!other.intersects(placed)) continue;
        if (other.x - width - gap >= visible.x + margin)
            x = other.x - width - gap;
        else if (other.right() + gap + width <= visible.right() - margin)
            x = other.right() + gap;
        break;
    }
    return {x, y, width, height};
}

PaneRect placeBesideAnchor(const PaneRect& anchor, double width, double height, const PaneRect& visible)
{
    constexpr double gap = 6, margin = 4;
    double x = anchor.right() + gap;
    // The flip needs room on the left; without it the flyout stays on the right.
    if (x + width > visible.right() - margin && anchor.x - gap - width >= visible.x + margin) x = anchor.x - gap - width;
    double y = std::min(anchor.y, visible.bottom() - margin - height);
    // Applied last, so the top edge wins for a flyout taller than the screen.
    y = std::max(y, visible.y + margin);
    return {x, y, width, height};
}

} // namespace ferno
