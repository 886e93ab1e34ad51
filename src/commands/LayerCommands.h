#pragma once

// Add, duplicate and delete layers. Each command acts on the session's
// document, records one step and returns whether it did (false: a guard
// refused and nothing changed).

#include "commands/LayerCommandSupport.h"

namespace ferno {

class EditorSession;

// A new empty layer above the highest selected layer (else the active one);
// refused with a warning at maxLayerCount layers.
bool addLayer(EditorSession& session);
// A copy of the active layer (a group with its contents) above it.
bool duplicateLayer(EditorSession& session);
// Asks "Delete layer?" and deletes the active layer on "Yes"; false when
// the document has a single layer (nothing is asked).
bool confirmDeleteLayer(EditorSession& session, const ConfirmQuestion& ask);
// Deletes the active layer (a group with its contents) at once.
bool deleteLayer(EditorSession& session);

// ---- The layers panel's variants ----
// Each finds its layers by id at undo and redo and changes nothing when
// they are gone.

// "Add Layer" beside the active layer in its group: above it, or below it
// with `below` (the panel's Ctrl-click). With a group active the new layer
// joins the group as its topmost member, or with `below` as its lowest.
// With no layer active it goes on top, outside every group. At
// maxLayerCount layers nothing is added, the top layer becomes active and
// no step is recorded (false).
bool addLayerBesideActive(EditorSession& session, bool below);
// "Add Layer at Top": on top of the stack, outside every group.
bool addLayerAtTop(EditorSession& session);
// "Duplicate Layer" of the layer at the index (a group with its contents).
bool duplicateLayerAt(EditorSession& session, int layerIndex);
// "Delete Layer", or "Delete Group" with everything inside it; the active
// layer stays where it was (or the nearest below the end). Refused when no
// layer would be left.
bool deleteLayerAt(EditorSession& session, int layerIndex);
// "Delete N Layers": every layer of the multi-selection and what selected
// groups hold, N the number of selected layers. Indices past the list are
// dropped; refused when nothing or every layer would go. The selection is
// cleared.
bool deleteSelectedLayers(EditorSession& session);
// The toolbar's delete: the selection when it holds two or more layers,
// else the active layer.
bool deleteActiveOrSelectedLayers(EditorSession& session);

inline constexpr const char* layerLimitWarning = "A document holds at most 50 layers.";

} // namespace ferno
