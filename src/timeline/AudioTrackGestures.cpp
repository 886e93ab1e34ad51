/*
 * Turns pointer travel on the audio lanes into live document edits, then into one recorded step
 * per drag. The first event of a drag keeps the track's starting values in move_, trim_ or
 * reorder_, and later events find the track again by index or id and write its new state. The
 * matching end call empties that state and passes the starting and current values on for
 * recording. Both trim drags share trim_, so one has to end before the other starts on the same
 * track.
 */
#include "timeline/AudioTrackGestures.h"

#include "commands/AudioTrackCommands.h"
#include "editor/CommandFrame.h"
#include "timeline/AudioClipGeometry.h"

#include <algorithm>
#include <utility>

namespace ferno {

namespace {

std::optional<std::size_t> indexOfTrack(const Artwork& art, const Uuid& id)
{
    for (std::size_t i = 0; i < art.audioTracks.size(); ++i)
        if (art.audioTracks[i].id == id) return i;
    return std::nullopt;
}

} // namespace

void AudioTrackGestures::dragTrack(std::size_t index, const AudioTrack& track, double dx, double cw, double fps)
{
    // A different track id restarts the drag, so a start frame left by another track is never
    // reused.
    if (!move_ || move_->trackID != track.id) move_ = Move {track.id, track.startFrame};
    const Artwork& art = CommandFrame::read(session_);
    // The caller's index may be out of step with the list; the id check keeps the edit from
    // landing on another track.
    if (index >= art.audioTracks.size() || art.audioTracks[index].id != track.id) return;
    AudioTrack current = art.audioTracks[index];
    // Computed from the original frame and the whole travel, not from the last written frame, so
    // rounding to columns does not add up over events.
    const std::int64_t frame = audioMoveTarget(
        move_->origFrame, dx, cw, std::int64_t(art.frames.size()), current.durationInSeconds, fps);
    if (frame == current.startFrame) return;
    current.startFrame = frame;
    writeAudioTrack(session_, index, current);
}

void AudioTrackGestures::endTrackDrag()
{
    if (!move_) return;
    // Emptied before recording: isDragging() no longer counts this drag, and a second end call
    // returns at once.
    const Move move = *std::exchange(move_, std::nullopt);
    const Artwork& art = CommandFrame::read(session_);
    // Looked up by id because the drag kept no index; a track removed meanwhile records nothing.
    if (const auto at = indexOfTrack(art, move.trackID))
        recordAudioTrackMove(session_, move.trackID, move.origFrame, art.audioTracks[*at].startFrame);
}

void AudioTrackGestures::dragTrimStart(std::size_t index, const AudioTrack& track, double clipWidth, double dx)
{
    if (!trim_ || trim_->trackID != track.id) trim_ = Trim {track.id, track.trimStart, track.trimEnd};
    const Artwork& art = CommandFrame::read(session_);
    if (index >= art.audioTracks.size() || art.audioTracks[index].id != track.id) return;
    AudioTrack current = art.audioTracks[index];
    current.trimStart = audioTrimStartTarget(trim_->trimStart, current, dx, clipWidth);
    writeAudioTrack(session_, index, current);
}

void AudioTrackGestures::endTrimStart()
{
    if (!trim_) return;
    const Trim trim = *std::exchange(trim_, std::nullopt);
    const Artwork& art = CommandFrame::read(session_);
    if (const auto at = indexOfTrack(art, trim.trackID))
        recordAudioTrimStart(session_, trim.trackID, trim.trimStart, art.audioTracks[*at].trimStart);
}

void AudioTrackGestures::dragTrimEnd(std::size_t index, const AudioTrack& track, double clipWidth, double dx)
{
    if (!trim_ || trim_->trackID != track.id) trim_ = Trim {track.id, track.trimStart, track.trimEnd};
    const Artwork& art = CommandFrame::read(session_);
    if (index >= art.audioTracks.size() || art.audioTracks[index].id != track.id) return;
    AudioTrack current = art.audioTracks[index];
    current.trimEnd = audioTrimEndTarget(trim_->trimEnd, current, dx, clipWidth);
    writeAudioTrack(session_, index, current);
}

void AudioTrackGestures::endTrimEnd()
{
    if (!trim_) return;
    const Trim trim = *std::exchange(trim_, std::nullopt);
    const Artwork& art = CommandFrame::read(session_);
    if (const auto at = indexOfTrack(art, trim.trackID))
        recordAudioTrimEnd(session_, trim.trackID, trim.trimEnd, art.audioTracks[*at].trimEnd);
}

void AudioTrackGestures::reorder(const Uuid& trackID, double dy)
{
    const Artwork& art = CommandFrame::read(session_);
    const auto at = indexOfTrack(art, trackID);
    if (!at) return;
    // The full order is copied before the first swap, since endReorder needs it as the step's
    // starting state.
    if (!reorder_ || reorder_->trackID != trackID) reorder_ = Reorder {trackID, *at, audioTrackOrder(session_)};
    // The lane has moved with the track: the pointer's offset from it
    // shrinks by the rows it has moved.
    const double fromLane = dy - (double(*at) - double(reorder_->origIndex)) * audioLaneHeight;
    // Pressed at row 1 and now at row 2, a dy of 1.2 lane heights leaves 0.2 to judge the next
    // move by.
    if (const auto target = audioReorderTarget(*at, fromLane, art.audioTracks.size()))
        moveAudioTrackInList(session_, *at, *target);
}

void AudioTrackGestures::endReorder()
{
    if (!reorder_) return;
    const Reorder reorder = *std::exchange(reorder_, std::nullopt);
    recordAudioTrackOrder(session_, reorder.before, audioTrackOrder(session_));
}

} // namespace ferno
