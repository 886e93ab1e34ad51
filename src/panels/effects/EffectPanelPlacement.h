#pragma once

// Where the floating effect panel goes: beside the Layers panel, level with
// the effect row that opened it, inside the window's safe content frame.

#include "base/Geometry.h"
#include "docking/DockablePanel.h"

#include <optional>

namespace ferno {

struct EffectPanelPlacementInput {
    double containerWidth = 0;
    double containerHeight = 0;
    double panelWidth = 0; // as last measured; 0 before the first measure
    double panelHeight = 0;
    std::optional<Rect> anchorFrame;
    std::optional<Rect> layersPanelFrame;
    std::optional<DockingSide> layersPanelSide;
    std::optional<Rect> safeContentFrame;
};

inline constexpr double effectPanelGap = 6;

// The panel's top-left corner: 6 points beside the Layers panel on the side
// away from the window's edge (beside the row when no Layers panel frame is
// known), then held inside the safe frame with a 4-point floor; a panel
// larger than the room keeps its top-left bound. (-10000, -10000) until the
// panel has been measured.
Point panelOrigin(const EffectPanelPlacementInput& input);

// The height between the top bound the placement keeps (the safe frame's
// top, at least 4) and the nearer of the safe frame's and the container's
// bottoms: the most a panel may be high to be placed whole. A safe frame
// with no area stands for the whole container, as in the clip.
double panelRoomHeight(const EffectPanelPlacementInput& input);

} // namespace ferno
