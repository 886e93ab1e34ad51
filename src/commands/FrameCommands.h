#pragma once

// The frame commands: add, duplicate, delete and reverse. Each takes the
// frames it acts on, so the Animate menu (the active frame, or all frames)
// and the timeline (its own selection) run the same code. Each is one undo
// step that also renumbers the labels, cycles and audio start frames, and
// whose undo and redo find their frames by id: a step whose frames are no
// longer where it expects them changes nothing. A command that cannot run
// returns false and changes nothing, silently.

#include "commands/TimelapseRequest.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace ferno {

class CommandRoutes;
class EditorSession;

// How a caller other than the Animate menu dresses a step: its own action
// name, and what runs once the command, its undo or its redo changed the
// document (the timeline announces the change there; the menu stays quiet).
struct FrameStepStyle {
    std::optional<std::string> actionName;
    std::function<void(EditorSession&)> after;
};

// A new empty frame (background layers get their cel, as the model gives
// it) at `position` (0 to the frame count), made active. "Add Frame".
bool addFrame(EditorSession& session, int position, std::int64_t duration, const FrameStepStyle& style = {});
// A copy of the frame after it, with a fresh id for the frame and each of
// its cels, made active. "Duplicate Frame".
bool duplicateFrame(EditorSession& session, int frameIndex, const FrameStepStyle& style = {});
// Deletes the frames; refused when they are not all frames of the document
// or would leave none. The active frame stays on its frame, or moves to the
// first frame after the deleted one (the last frame at the end). "Delete Frame".
bool deleteFrames(EditorSession& session, const std::set<int>& frameIndices, const FrameStepStyle& style = {});
// Reverses the order of the frames at these indices among themselves
// (at least two, all valid). The active frame stays on its frame. "Reverse Frames".
bool reverseFrames(EditorSession& session, const std::set<int>& frameIndices, const FrameStepStyle& style = {});
// Moves the frames (all valid) as one block, in their order, to land
// before the frame that stood at `target` (after the last frame when
// `target` lies past it); dropping them on one of themselves does nothing.
// The moved frames become the frame selection and the first of them the
// active frame; undo puts back the order, selection and active frame.
// "Move Frame", or "Move N Frames".
bool moveFrames(
    EditorSession& session, const std::set<int>& frameIndices, int target, const FrameStepStyle& style = {});

// What the frame family reaches outside the core; either may be empty.
struct FrameCommandPorts {
    // The editor's timelapse recorder (none until one exists).
    std::function<TimelapseExport*(EditorSession&)> timelapse;
    // The program's informational alert; none: the canvas warning line.
    InformAlert inform;
    // Shows the timelapse export; none: the timelapse export card.
    std::function<void(EditorSession&)> presentTimelapseExport;
};

// The receivers of "addFrame", "duplicateFrame", "deleteFrame" and
// "reverseFrames" (the active frame, or every frame for the reverse) and of
// "exportTimelapse".
void registerFrameCommands(CommandRoutes& routes, FrameCommandPorts ports = {});

} // namespace ferno
