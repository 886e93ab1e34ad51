#pragma once

// The size rules of a floating panel's window (a card with a 24-point
// header over the panel's content) and of the canvas drop target that
// docks a dragged panel on the canvas edge it is dropped near.
// Coordinates are the desktop's: origin top-left, y downward.

#include "base/Geometry.h"
#include "docking/DockablePanel.h"

#include <optional>

namespace ferno {

inline constexpr double floatingHeaderHeight = 24;
inline constexpr double floatingDefaultWidth = 220;
// Header and content of a panel without a preferred height.
inline constexpr double floatingDefaultHeight = 274;

// Width: the panel's preferred width, else 220. Height: the header alone
// when collapsed, else the preferred height plus the header, else 274.
Size floatingPanelSize(const DockablePanel& panel, bool collapsed);
// The window centred on a desktop point.
Rect floatingPanelFrame(const DockablePanel& panel, bool collapsed, Point centre);
// The smallest size the user can give the window: the panel's minimum width
// (its width without one) by its minimum height plus the header.
Size floatingPanelMinimumSize(const DockablePanel& panel);
// The window after a collapse or an expand: its top edge, left edge and
// width stay, the height follows the new state.
Rect resizedFloatingFrame(const Rect& current, const DockablePanel& panel, bool collapsed);

// A drop this close to a canvas edge (strictly less) docks on that edge's
// side; also the depth of the band the canvas shows for it.
inline constexpr double canvasDockThreshold = 65;

// The side a panel dropped at a point of a canvas area of that size docks
// on: the nearest edge closer than the threshold whose side is not the one
// the panel was dragged from; equal distances choose left, right, top,
// bottom in that order. None: the panel floats.
std::optional<DockingSide> canvasDropSide(
    Point point, Size area, std::optional<DockingSide> sourceSide, double threshold = canvasDockThreshold);

// What the canvas shows under a panel drag: nothing; a band along the edge
// with a line at its outer side; or, when the panel would float, an outline
// inset from every edge. Rectangles in the area's own coordinates.
struct CanvasDropIndicator {
    enum class Kind { none, band, outline };
    static constexpr double lineWidth = 3;
    static constexpr double outlineInset = 8;
    static constexpr double outlineRadius = 8;
    Kind kind = Kind::none;
    Rect band;
    Rect line;
    Rect outline;
    friend bool operator==(const CanvasDropIndicator&, const CanvasDropIndicator&) = default;
};
CanvasDropIndicator canvasDropIndicator(
    bool isTargeted, std::optional<DockingSide> side, Size area, double threshold = canvasDockThreshold);

} // namespace ferno
