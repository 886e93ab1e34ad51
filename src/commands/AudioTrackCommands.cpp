/*
 * Edits the audio track list of the open document and records undo steps for those edits. An edit
 * copies the artwork out of a CommandFrame, changes the copy and writes it back, so an early
 * return leaves the document as it was. Single commands write and record inside one frame. A drag
 * instead writes live through writeAudioTrack or moveAudioTrackInList, then calls one of the
 * record functions at its end with the old and new values. Undo and redo closures hold ids and
 * values, not pointers into the list, and look the track up again when they run.
 */
#include "commands/AudioTrackCommands.h"

#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace ferno {

namespace {

// Gives the audio steps one icon and one history category, so that they differ only in name.
CommandStep audioStep(std::string name) { return {std::move(name), "waveform", HistoryActionCategory::general}; }

// The position holds only for the artwork passed in and only until its list changes, so callers
// look it up again on each fresh copy. With a repeated id the first match wins.
std::optional<std::size_t> indexOf(const Artwork& art, const Uuid& id)
{
    const auto it = std::find_if(
        art.audioTracks.begin(), art.audioTracks.end(), [&](const AudioTrack& t) { return t.id == id; });
    if (it == art.audioTracks.end()) return std::nullopt;
    return std::size_t(it - art.audioTracks.begin());
}

// Changes the track with the id in place and writes the document; nothing
// when no track has that id.
template <class Change> bool editTrack(EditorSession& session, const Uuid& id, Change change)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const auto at = indexOf(art, id);
    // Returning before the write makes an undo or redo for a vanished track do nothing.
    if (!at) return false;
    change(art.audioTracks[*at]);
    frame.write(std::move(art));
    return true;
}

// The step of a gesture that wrote the document as it went. A step that
// cannot be stored (memory ran out) takes the gesture back through its
// undo before the failure goes on: the frame gives back only the document
// it found, which already held the gesture.
bool recordGestureStep(EditorSession& session, CommandStep step, const std::function<void(EditorSession&)>& undo,
    std::function<void(EditorSession&)> redo)
{
    try {
        // The undo is passed as a copy because the handler below may still need it; the redo can
        // be moved, as nothing uses it afterwards. The temporary frame is already destroyed when
        // the handler runs, so the undo opens a frame of its own.
        return CommandFrame(session).record(step, undo, std::move(redo));
    } catch (...) {
        session.history().takeBackUnrecorded([&] { undo(session); });
        throw;
    }
}

// A step whose undo and redo set one field of the track with the id.
template <class Value, class Field>
bool recordFieldStep(EditorSession& session, const Uuid& id, Value from, Value to, std::string name, Field field)
{
    // Compares exactly, also for the double trims: a gesture that ends on its starting value
    // leaves no step.
    if (from == to || !indexOf(CommandFrame::read(session), id)) return false;
    // Only the one field is set, so other changes to the track survive. For a move from frame 12
    // to 30, undo writes 12 into startFrame and redo writes 30.
    recordGestureStep(
        session, audioStep(std::move(name)),
        [id, from, field](EditorSession& s) { editTrack(s, id, [&](AudioTrack& t) { t.*field = from; }); },
        [id, to, field](EditorSession& s) { editTrack(s, id, [&](AudioTrack& t) { t.*field = to; }); });
    return true;
}

// One step that flips or resets a track and whose undo and redo put back
// the whole track value it had before and after.
template <class Change>
bool trackStep(EditorSession& session, std::size_t index, const std::string& name, Change change)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (index >= art.audioTracks.size()) return false;
    // Both values are copied out here because the artwork is moved into the write below. The
    // change must leave the id alone, since undo and redo both look for the id the track had
    // before.
    const AudioTrack before = art.audioTracks[index];
    change(art.audioTracks[index]);
    const AudioTrack after = art.audioTracks[index];
    frame.write(std::move(art));
    const Uuid id = before.id;
    frame.record(
        audioStep(name), [id, before](EditorSession& s) { editTrack(s, id, [&](AudioTrack& t) { t = before; }); },
        [id, after](EditorSession& s) { editTrack(s, id, [&](AudioTrack& t) { t = after; }); });
    return true;
}

// Puts the tracks in the order of the ids; tracks the list does not name
// keep their places after the named ones. Nothing when the ids no longer
// match the document's tracks.
void applyOrder(EditorSession& session, const std::vector<Uuid>& order)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    // With distinct ids, equal counts and every id found mean that the sorted list holds each
    // track exactly once. For the order A, B and the tracks A, C the counts agree, but B is not
    // found and nothing is written.
    if (art.audioTracks.size() != order.size()) return;
    std::vector<AudioTrack> sorted;
    sorted.reserve(order.size());
    for (const Uuid& id : order) {
        const auto at = indexOf(art, id);
        if (!at) return;
        sorted.push_back(art.audioTracks[*at]);
    }
    art.audioTracks = std::move(sorted);
    frame.write(std::move(art));
}

} // namespace

bool addAudioTrack(EditorSession& session, const AudioTrack& track)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    // Ids must stay unique in the list, since the steps find their track by id.
    if (indexOf(art, track.id)) return false;
    art.audioTracks.push_back(track);
    frame.write(std::move(art));
    frame.record(
        audioStep("Add Audio Track"),
        [id = track.id](EditorSession& s) { removeAudioTracksWithID(s, id); },
        [track](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            // Keeps a redo from adding a second track with this id.
            if (indexOf(a, track.id)) return;
            a.audioTracks.push_back(track);
            f.write(std::move(a));
        });
    return true;
}

bool writeAudioTrack(EditorSession& session, std::size_t index, const AudioTrack& track)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    // The id check catches an index that went stale when the list changed during a drag.
    if (index >= art.audioTracks.size() || art.audioTracks[index].id != track.id) return false;
    art.audioTracks[index] = track;
    frame.write(std::move(art));
    return true;
}

bool moveAudioTrackInList(EditorSession& session, std::size_t from, std::size_t to)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    auto& tracks = art.audioTracks;
    if (from >= tracks.size() || to >= tracks.size() || from == to) return false;
    AudioTrack moved = std::move(tracks[from]);
    // Erasing first makes `to` the final position. Moving 0 to 2 in A, B, C, D leaves B, C, D and
    // then gives B, C, A, D; for the last position the insert lands at the end of the shortened
    // list.
    tracks.erase(tracks.begin() + std::ptrdiff_t(from));
    tracks.insert(tracks.begin() + std::ptrdiff_t(to), std::move(moved));
    frame.write(std::move(art));
    return true;
}

bool recordAudioTrackMove(EditorSession& session, const Uuid& trackID, std::int64_t from, std::int64_t to)
{
    return recordFieldStep(session, trackID, from, to, "Move Audio Track", &AudioTrack::startFrame);
}

bool recordAudioTrimStart(EditorSession& session, const Uuid& trackID, double from, double to)
{
    return recordFieldStep(session, trackID, from, to, "Trim Audio Start", &AudioTrack::trimStart);
}

bool recordAudioTrimEnd(EditorSession& session, const Uuid& trackID, double from, double to)
{
    return recordFieldStep(session, trackID, from, to, "Trim Audio End", &AudioTrack::trimEnd);
}

bool recordAudioTrackOrder(EditorSession& session, const std::vector<Uuid>& before, const std::vector<Uuid>& after)
{
    // The ids are not checked against the document here; applyOrder does that whenever the step
    // runs.
    if (before == after) return false;
    recordGestureStep(session, audioStep("Reorder Audio Tracks"),
        [before](EditorSession& s) { applyOrder(s, before); }, [after](EditorSession& s) { applyOrder(s, after); });
    return true;
}

bool toggleAudioMute(EditorSession& session, std::size_t index)
{
    const auto& tracks = CommandFrame(session).artwork().audioTracks;
    if (index >= tracks.size()) return false;
    // The name is chosen from the state before the flip: a muted track gives "Unmute Audio Track".
    return trackStep(session, index, tracks[index].isMuted ? "Unmute Audio Track" : "Mute Audio Track",
        [](AudioTrack& t) { t.isMuted = !t.isMuted; });
}

bool toggleAudioSolo(EditorSession& session, std::size_t index)
{
    const auto& tracks = CommandFrame(session).artwork().audioTracks;
    if (index >= tracks.size()) return false;
    return trackStep(session, index, tracks[index].isSolo ? "Unsolo Audio Track" : "Solo Audio Track",
        [](AudioTrack& t) { t.isSolo = !t.isSolo; });
}

bool resetAudioTrim(EditorSession& session, std::size_t index)
{
    const auto& tracks = CommandFrame(session).artwork().audioTracks;
    // The index is tested first, so the trims are read only from an existing track. Trims that are
    // both 0 already leave no step.
    if (index >= tracks.size() || (tracks[index].trimStart == 0 && tracks[index].trimEnd == 0)) return false;
    return trackStep(session, index, "Reset Audio Trim", [](AudioTrack& t) {
        t.trimStart = 0;
        t.trimEnd = 0;
    });
}

bool removeAudioTrack(EditorSession& session, std::size_t index, const Uuid& trackIDRef)
{
    // The caller's id may live in the track list this replaces.
    const Uuid trackID = trackIDRef;
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (index >= art.audioTracks.size() || art.audioTracks[index].id != trackID) return false;
    const AudioTrack track = art.audioTracks[index];
    art.audioTracks.erase(art.audioTracks.begin() + std::ptrdiff_t(index));
    frame.write(std::move(art));
    frame.record(
        audioStep("Remove Audio Track"),
        [index, track](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (indexOf(a, track.id)) return;
            // A track removed from index 3 goes back to position 1, the end, when only one track
            // is left.
            const std::size_t at = std::min(index, a.audioTracks.size());
            a.audioTracks.insert(a.audioTracks.begin() + std::ptrdiff_t(at), track);
            f.write(std::move(a));
        },
        [id = trackID](EditorSession& s) { removeAudioTracksWithID(s, id); });
    return true;
}

bool removeAudioTracksWithID(EditorSession& session, const Uuid& trackID)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    // Erases by id rather than index, so it still finds the track after a reorder.
    const auto gone = std::erase_if(art.audioTracks, [&](const AudioTrack& t) { return t.id == trackID; });
    if (gone == 0) return false;
    frame.write(std::move(art));
    return true;
}

std::vector<Uuid> audioTrackOrder(EditorSession& session)
{
    // Taken before and after a drag, these lists are the two orders recordAudioTrackOrder expects.
    std::vector<Uuid> ids;
    for (const AudioTrack& t : CommandFrame::read(session).audioTracks) ids.push_back(t.id);
    return ids;
}

} // namespace ferno
