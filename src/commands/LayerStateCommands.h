#pragma once

// Lock, isolate and group the active layer: flags and structure, no pixels.
// Each records one step and returns whether it did.

namespace ferno {

class EditorSession;

bool toggleLayerLock(EditorSession& session);
// Shows only the active layer, or every layer when it already was the
// only one shown.
bool isolateLayer(EditorSession& session);
// Wraps the active layer in a new group, which becomes active; with two or
// more layers selected, groups them as groupSelectedLayers does.
bool createLayerGroup(EditorSession& session);

// The layers panel's group button. With fewer than two layers selected,
// "New Group": an empty group above the active layer in its group, or
// nested as the topmost member of an active group. With two or more,
// "Group Layers": the selected layers become the direct members of one new
// top-level group above the highest of them (none moves); the selection
// is cleared and the group becomes active. Undo gives every member its
// former parent back.
bool newGroup(EditorSession& session);
bool groupSelectedLayers(EditorSession& session);
// "Remove from Group": the layer leaves its group and keeps its place in
// the list; nothing for a layer at the top level.
bool removeFromGroup(EditorSession& session, int layerIndex);

} // namespace ferno
