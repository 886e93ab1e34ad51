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

inline constexpr const char* layerLimitWarning = "A document holds at most 50 layers.";

} // namespace ferno
