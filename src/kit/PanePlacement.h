#pragma once

#include <vector>

namespace ferno {

// Rectangles in screen coordinates with y growing downward (as Qt has them).
struct PaneRect {
    double x = 0, y = 0, width = 0, height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool intersects(const PaneRect& o) const
    {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool operator==(const PaneRect&) const = default;
};

struct PanePlacement {
    PaneRect frame;
    // The content was taller than the screen: the pane is cut to the
    // visible height and its content scrolls.
    bool scrolls = false;
};

// A dropdown under its anchor: at least the anchor's width, centred on it,
// kept inside the visible area horizontally (the left edge wins); below the
// anchor when at least h + 10 is free there, else above; then kept on the
// screen vertically, cut to the screen's height when taller.
PanePlacement placeDropdown(const PaneRect& anchor, double contentWidth, double contentHeight, const PaneRect& visible);

// A context menu hanging from the pointer (standing on it when there is no
// room below), kept inside the visible area.
PanePlacement placeAtPointer(double pointerX, double pointerY, double width, double height, const PaneRect& visible);

// An anchored popup of exactly width x height: below or above the anchor
// with a 6-point gap and 4 points from the screen's edges, and stepped 6
// points aside from the first open popup it would overlap.
PaneRect placeAnchoredPopup(
    const PaneRect& anchor, double width, double height, const PaneRect& visible, const std::vector<PaneRect>& others);

// A flyout beside its anchor: right of it with a 6-point gap, left of it
// when the right has no room (an anchor at the screen's right edge), its
// top level with the anchor's and kept on the screen 4 points from its
// edges.
PaneRect placeBesideAnchor(const PaneRect& anchor, double width, double height, const PaneRect& visible);

} // namespace ferno
