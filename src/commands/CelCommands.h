#pragma once

// Commands on single cels of the timeline grid: duplicate a cel into the
// next frame, link cels of a layer to one picture, unlink one, and copy one
// cel's picture over a run of frames. Each is one undo step whose undo and
// redo find their cels by position and check the layer's and frame's ids.
// A command that cannot run returns nothing or false and changes nothing.

#include "model/Artwork.h"

#include <map>
#include <optional>
#include <vector>

namespace ferno {

class EditorSession;

struct DuplicatedTrace {
    int frameIndex = 0; // where the copy went (now the active frame)
    bool appendedFrame = false;
    std::optional<Trace> replaced; // the cel the copy replaced
};

// Copies the layer's cel in the frame into the next frame as a fresh cel
// (a new id, the same picture and tile grid, no links, no own effects), appending a frame
// with the source frame's duration when the source is the last one, and
// makes that frame active. "Duplicate Trace". None without a source cel
// or when the step was refused.
std::optional<DuplicatedTrace> duplicateTrace(EditorSession& session, int layerIndex, int frameIndex);

// Links each layer's listed frames (layer index to frame indices; the
// caller keeps only layers with at least two) to the picture of the lowest
// listed frame. "Link Traces"; recorded even when no cel changed.
bool linkTraces(EditorSession& session, const std::map<int, std::vector<int>>& groups);

// Takes the cel out of its link (empties its content id). "Unlink Trace".
bool unlinkTrace(EditorSession& session, int layerIndex, int frameIndex);

// Gives the layer's cels in the target frames the source cel's picture and
// tilemap grid, keeping each target cel's other fields; a target without a
// cel gets a whole copy of the source (with a fresh id). "Overwrite Frames".
bool overwriteFrames(EditorSession& session, int layerIndex, int sourceFrame, const std::vector<int>& targetFrames);

} // namespace ferno
