#pragma once

// Lock, isolate and group the active layer: flags and structure, no pixels.
// Each records one step and returns whether it did.

namespace ferno {

class EditorSession;

bool toggleLayerLock(EditorSession& session);
// Shows only the active layer, or every layer when it already was the
// only one shown.
bool isolateLayer(EditorSession& session);
// Wraps the active layer in a new group, which becomes active.
bool createLayerGroup(EditorSession& session);

} // namespace ferno
