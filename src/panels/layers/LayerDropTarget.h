#pragma once

// Where a dragged layer row would land while the pointer moves: an insert
// position between rows, a group row that would take the layer in, or the
// add-layer button below the list (a drop there duplicates). Worked out from
// the rows' heights and the drag's translation, so the panel's view only
// reports the pointer (and whether it is on the add button).

#include "commands/LayerDropCommand.h"
#include "model/Artwork.h"

#include <set>
#include <vector>

namespace ferno {

struct LayerRowHeights {
    double row = 32; // one layer row
    double effectRow = 28; // each open effect sub-row under it
};

// The drag would put its layer above every layer (not into a group): the
// line over the list then shows the accent.
inline bool insertsAboveEveryLayer(const LayerDragState& drag, int layerCount)
{
    return drag.isActive() && drag.insertionIndex == layerCount && !drag.dropTargetGroupId;
}

// The effects shown under the layer's row when it is open: the active
// frame's effective effects; none outside the lists.
std::vector<LayerEffect> shownEffects(const Artwork& artwork, int layerIndex);
// The height of the layer's displayed row with its open effect sub-rows.
double displayedRowHeight(const Artwork& artwork, int layerIndex, const LayerRowHeights& heights);

// Recomputes the insertion index, the target group and the add-button flag
// of the drag of state.draggedLayerId by (dx, dy). A dragged layer that is
// gone or not displayed leaves them as they were. A group the drop could
// only enter by going inside itself is never a target: nothing is targeted.
// Past the bottom of the list the layer goes to the bottom; only with the
// pointer on the add button itself (the view says so) does a drop duplicate.
void updateLayerDropTarget(LayerDragState& state, const Artwork& artwork, const std::set<int>& selected, double dx,
    double dy, const LayerRowHeights& heights = {}, bool overAddButton = false);

} // namespace ferno
