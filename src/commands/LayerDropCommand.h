#pragma once

// The release of a dragged layer row: the drop the drag's last targets
// describe. A drop on the add-layer button duplicates the layer ("Duplicate
// Layer"); a drop into a group or at an insert position moves the layer,
// a group with what it holds, or the whole multi-selection, and records one
// "Reorder Layers" step whose undo and redo find the layers by id.

#include "base/Uuid.h"
#include "model/Artwork.h"

#include <optional>
#include <set>
#include <vector>

namespace ferno {

class EditorSession;

// The panel's drag of one layer row; every field is back at its initial
// value once the drag ends.
struct LayerDragState {
    std::optional<Uuid> draggedLayerId;
    double dragOffset = 0; // vertical translation in points, negative upward
    double dragOffsetX = 0; // horizontal translation, negative leftward
    // A layer index counted before the dragged layer is taken out: inserting
    // at k puts it directly above the layer at k - 1.
    std::optional<int> insertionIndex;
    std::optional<Uuid> dropTargetGroupId;
    bool isDragOverAddButton = false;
    bool isActive() const { return draggedLayerId.has_value(); }
    friend bool operator==(const LayerDragState&, const LayerDragState&) = default;
};

// Leftward movement beyond this never targets a group, and a plain layer
// dropped so goes to the top level.
inline constexpr double layerDragOutdent = 30;

// The layers a drop of the dragged layer moves, ascending: the
// multi-selection when it holds two or more layers and the dragged one;
// else a group with everything inside it; else the layer alone.
std::vector<int> layersMovedByDrop(const Artwork& artwork, int draggedIndex, const std::set<int>& selected);
// Whether making the moved layers members of the group would put a group
// inside itself (the group is one of them, or lies inside one of them).
bool dropIntoGroupMakesCycle(const Artwork& artwork, const std::vector<int>& moved, int groupIndex);

enum class LayerDropResult {
    nothing, // no target, the layers are gone, or the order stays as it was
    duplicated, // the add-layer button's duplicate
    moved, // one "Reorder Layers" step
    refused, // it would put a group inside itself
    unsaveable, // no file could hold the result (groups nested too deeply); the canvas says why
};

LayerDropResult performLayerDrop(EditorSession& session, const LayerDragState& drag);

} // namespace ferno
