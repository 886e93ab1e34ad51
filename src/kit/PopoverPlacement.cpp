/*
 * Finds what a persistent popover attaches to, the small target it points at and its frame on the
 * screen. attachmentScrollView picks an index among the enclosing scroll views, popoverTarget
 * works in the control's coordinates, and placePopover expects the target in screen coordinates,
 * so the caller converts between the last two.
 */
#include "kit/PopoverPlacement.h"

#include <algorithm>

namespace ferno {

std::optional<std::size_t> attachmentScrollView(const std::vector<bool>& scrollsVertically)
{
    if (scrollsVertically.empty()) return std::nullopt;
    // The loop leaves out the last entry because that one is returned either way: {true, false,
    // true} gives 1, and so does {true, true}.
    for (std::size_t i = 0; i + 1 < scrollsVertically.size(); ++i)
        if (!scrollsVertically[i]) return i;
    return scrollsVertically.size() - 1;
}

PaneRect popoverTarget(PopoverEdge edge, PopoverAttachmentStrategy strategy, const PaneRect& bounds,
    const std::optional<PaneRect>& scrollRect)
{
    const double midX = bounds.x + bounds.width / 2, midY = bounds.y + bounds.height / 2;
    const bool side = edge == PopoverEdge::leading || edge == PopoverEdge::trailing;
    // Without a scroll rectangle, a side popover falls through to the control's own edge below.
    if (side && strategy == PopoverAttachmentStrategy::nearestScrollView && scrollRect) {
        // Subtracting 2 keeps the target inside the right edge, as its width is 2.
        const double x = edge == PopoverEdge::leading ? scrollRect->x : scrollRect->right() - 2;
        return {x, midY - 1, 2, 2};
    }
    switch (edge) {
    case PopoverEdge::top: return {midX - 1, bounds.y, 2, 2};
    case PopoverEdge::bottom: return {midX - 1, bounds.bottom() - 2, 2, 2};
    case PopoverEdge::leading: return {bounds.x, midY - 1, 2, 2};
    case PopoverEdge::trailing: return {bounds.right() - 2, midY - 1, 2, 2};
    }
    return {};
}

PaneRect placePopover(PopoverEdge edge, const PaneRect& target, double width, double height, const PaneRect& visible)
{
    constexpr double gap = 4;
    // Free room on the two sides of the target, measured along the axis on which the popover
    // opens.
    const double before = edge == PopoverEdge::top || edge == PopoverEdge::bottom ? target.y - visible.y
                                                                                  : target.x - visible.x;
    const double after = edge == PopoverEdge::top || edge == PopoverEdge::bottom ? visible.bottom() - target.bottom()
                                                                                 : visible.right() - target.right();
    const bool vertical = edge == PopoverEdge::top || edge == PopoverEdge::bottom;
    const double need = (vertical ? height : width) + gap;
    bool first = edge == PopoverEdge::top || edge == PopoverEdge::leading; // above or to the left
    // The side changes just when the other one has the room; if neither has it, the asked side
    // stays. With edge top, a visible area from 0 to 800, a target from 50 to 52 and a height of
    // 100, the need is 104: 50 above is too little, 748 below is enough, so y becomes 56.
    if (first && before < need && after >= need) first = false;
    else if (!first && after < need && before >= need) first = true;

    PaneRect frame {0, 0, width, height};
    if (vertical) {
        frame.y = first ? target.y - gap - height : target.bottom() + gap;
        frame.x = target.x + target.width / 2 - width / 2;
    } else {
        frame.x = first ? target.x - gap - width : target.right() + gap;
        frame.y = target.y + target.height / 2 - height / 2;
    }
    // A visible area without width leaves the frame unclamped. Otherwise the outer max lets the
    // left and top edges win when the popover is larger than the area.
    if (visible.width > 0) {
        frame.x = std::max(std::min(frame.x, visible.right() - width), visible.x);
        frame.y = std::max(std::min(frame.y, visible.bottom() - height), visible.y);
    }
    return frame;
}

} // namespace ferno
