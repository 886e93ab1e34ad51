#pragma once

// Masks from the layers panel: a layer's mask is a layer of its own, marked
// as a mask and linked from its owner. Each command records one step whose
// undo and redo find the owner and the mask by id and change nothing when
// they are gone.

namespace ferno {

class EditorSession;

// "Add Mask": a new top-level mask layer "<name> Mask" directly above the
// layer, opaque white in the active frame only, linked from the layer and
// made active. Nothing for a layer that is a mask or has one already.
bool addMask(EditorSession& session, int layerIndex);
// "Remove Mask": unlinks the layer from its mask; the mask layer stays.
bool removeMask(EditorSession& session, int layerIndex);

} // namespace ferno
