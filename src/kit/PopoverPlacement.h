#pragma once

#include "kit/PanePlacement.h"

#include <optional>
#include <vector>

namespace ferno {

// The side of its control on which a persistent popover opens.
enum class PopoverEdge { top, leading, bottom, trailing };

// What a leading or trailing popover is attached to: the side of the
// scrolling panel that holds its control, or the control itself.
enum class PopoverAttachmentStrategy { nearestScrollView, window };

// Of the scroll views enclosing a control, nearest first, the one a side
// popover attaches to: moving outward, a view that does not scroll
// vertically is taken at once; otherwise the outermost. Empty without any.
std::optional<std::size_t> attachmentScrollView(const std::vector<bool>& scrollsVertically);

// The 2 x 2 point the popover points at, in the control's coordinates
// (y down): the middle of the chosen side of the control, or, for a side
// popover attached to a scroll view (`scrollRect`, in the same
// coordinates), that view's side level with the control's middle.
PaneRect popoverTarget(PopoverEdge edge, PopoverAttachmentStrategy strategy, const PaneRect& bounds,
    const std::optional<PaneRect>& scrollRect);

// The popover's frame beside a target given on the screen: on the asked
// side with a small gap, on the opposite side when it does not fit there
// and does there, centred on the target along the other axis and kept
// inside the visible area.
PaneRect placePopover(PopoverEdge edge, const PaneRect& target, double width, double height, const PaneRect& visible);

} // namespace ferno
