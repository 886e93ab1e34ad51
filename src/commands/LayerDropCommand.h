#pragma once

// The release of a dragged layer row: the drop the drag's last targets
// describe. A drop on the add-layer button duplicates the layer ("Duplicate
// Layer"); a drop into a group or at an insert position moves the layer,
// a group with what it holds, or the whole multi-selection, and records one
// "Reorder Layers" step whose undo and redo find the layers by id.

#include "commands/LayerDropTarget.h"

namespace ferno {

class EditorSession;

enum class LayerDropResult {
    nothing, // no target, the layers are gone, or the order stays as it was
    duplicated, // the add-layer button's duplicate
    moved, // one "Reorder Layers" step
    refused, // it would put a group inside itself
};

LayerDropResult performLayerDrop(EditorSession& session, const LayerDragState& drag);

} // namespace ferno
