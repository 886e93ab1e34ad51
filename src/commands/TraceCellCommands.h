#pragma once

// The two edits the cel menu makes itself: deleting one cel and freeing an
// old-style shared cel from its source. One undo step each, announced as a
// change of the layers. Out-of-range indices or a missing cel change
// nothing and return false.

namespace ferno {

class EditorSession;

// Removes the layer's cel in the frame; its link partners stay. "Delete Trace".
bool deleteTrace(EditorSession& session, int layerIndex, int frameIndex);

// Puts a fresh cel (new id, same picture and tile grid, no links, no own
// effects) in place of a shared cel; the cels it shared with stay.
// Only for a shared cel without a content id. "Unlink Trace".
bool unlinkSharedTrace(EditorSession& session, int layerIndex, int frameIndex);

} // namespace ferno
