#pragma once

// The document edits of the timeline's audio tracks. Each step finds its
// track by id when it runs, so an undo after other track edits changes the
// track it was made for or nothing. Live writes (a drag on its way) change
// the document without a step; the drag's end records one step for the
// whole gesture. None posts a change notice: the lanes follow the document,
// and the timeline lets go of the players of tracks that have left it.

#include "base/Uuid.h"
#include "model/AudioTrack.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

class EditorSession;

// Appends the track; "Add Audio Track" (undo takes it out by id, redo puts
// the same track back).
bool addAudioTrack(EditorSession& session, const AudioTrack& track);

// ---- Live writes, no step ----
// Replaces the track at index when it still carries the track's id.
bool writeAudioTrack(EditorSession& session, std::size_t index, const AudioTrack& track);
// Moves the track at `from` to position `to`, the others keeping their order.
bool moveAudioTrackInList(EditorSession& session, std::size_t from, std::size_t to);

// ---- The steps a finished gesture records; the document already holds
// the new value. False (nothing recorded) when the value did not change or
// the track is gone. ----
bool recordAudioTrackMove(EditorSession& session, const Uuid& trackID, std::int64_t from, std::int64_t to);
bool recordAudioTrimStart(EditorSession& session, const Uuid& trackID, double from, double to);
bool recordAudioTrimEnd(EditorSession& session, const Uuid& trackID, double from, double to);
// "Reorder Audio Tracks": undo and redo put the tracks in the id orders.
bool recordAudioTrackOrder(EditorSession& session, const std::vector<Uuid>& before, const std::vector<Uuid>& after);

// ---- One step each ----
bool toggleAudioMute(EditorSession& session, std::size_t index);
bool toggleAudioSolo(EditorSession& session, std::size_t index);
// Both trims back to 0: the whole file plays.
bool resetAudioTrim(EditorSession& session, std::size_t index);
// "Remove Audio Track": undo puts it back at its index (at the end when the
// list has become shorter), redo takes it out by id.
bool removeAudioTrack(EditorSession& session, std::size_t index, const Uuid& trackID);

// Takes every track with the id out, without a step.
bool removeAudioTracksWithID(EditorSession& session, const Uuid& trackID);

// The ids of the document's tracks, in order.
std::vector<Uuid> audioTrackOrder(EditorSession& session);

} // namespace ferno
