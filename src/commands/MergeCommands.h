#pragma once

// Merge Down and Merge Selected: pictures of higher layers laid onto a lower
// layer in every frame (each frame with its own cels, so an animation keeps
// every drawing), the higher layers then removed. Each records one step and
// returns whether it did.

namespace ferno {

class EditorSession;

// The active layer onto the one below it. Reference and group layers are
// refused on either side.
bool mergeDown(EditorSession& session);
// The layers of the multi-selection onto the lowest of them; refused with
// fewer than two, or with a reference or group layer among them.
bool mergeSelectedLayers(EditorSession& session);

} // namespace ferno
