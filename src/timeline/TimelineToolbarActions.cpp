/*
 * Carries out the timeline toolbar's buttons and its add-frame menu. Each action reads the artwork
 * afresh through CommandFrame, and those that move, add, duplicate or delete frames stop the clock
 * before they change the document. Moves of the active frame all pass through
 * showFrameInDocument(), which holds them to the existing frames. Other edits go to the controller
 * or to shared command functions, and audio import is only requested by a notification.
 */
#include "timeline/TimelineToolbarActions.h"

#include "commands/TimelineToolbarCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelinePlayback.h"

#include <algorithm>
#include <string>

namespace ferno {

TimelineToolbarActions::TimelineToolbarActions(
    EditorSession& session, TimelinePlayback& playback, TimelineController& controller)
    : session_(session), playback_(playback), controller_(controller)
{
}

TimelineToolbarState TimelineToolbarActions::state() const
{
    const Artwork& art = CommandFrame::read(session_);
    TimelineToolbarState s;
    s.frameCount = int(art.frames.size());
    s.activeFrame = art.activeFrameIndex;
    s.isPlaying = playback_.isPlaying();
    s.previousDisabled = s.activeFrame <= 0;
    // Also true without frames, as 0 >= -1, so both arrows are disabled then.
    s.nextDisabled = s.activeFrame >= s.frameCount - 1;
    s.deleteDisabled = s.frameCount < 2;
    s.showsLinkGroup = !art.selectedTraceCoordinates.empty();
    return s;
}

void TimelineToolbarActions::stop() { playback_.stop(); }

// Moving the active frame is working state: no step, no dirty mark.
void showFrameInDocument(EditorSession& session, int frame)
{
    CommandFrame cf(session);
    Artwork art = cf.artwork();
    // Has to come before the clamp, whose upper bound would be -1, below the lower one.
    if (art.frames.empty()) return;
    frame = std::clamp(frame, 0, int(art.frames.size()) - 1);
    // Staying on the same frame writes and announces nothing.
    if (frame == art.activeFrameIndex) return;
    art.activeFrameIndex = frame;
    cf.writeWorkingState(std::move(art));
    cf.announce(aspect::activeFrame);
}

void TimelineToolbarActions::setActiveFrame(int frame)
{
    showFrameInDocument(session_, frame);
}

// ---- Transport ------------------------------------------------------------------

void TimelineToolbarActions::goToFirstFrame()
{
    // While the clock plays, the panel copies its frame into the artwork, which would overwrite
    // the move below; the other transport buttons stop first for the same reason.
    stop();
    setActiveFrame(0);
}

void TimelineToolbarActions::goToPreviousFrame()
{
    stop();
    // The state is read after the stop, so the step counts from the frame where playback halted.
    setActiveFrame(std::max(state().activeFrame - 1, 0));
}

void TimelineToolbarActions::playPause()
{
    // Playback starts from the document's active frame, not from where the clock last stood.
    if (playback_.isPlaying())
        playback_.stop();
    else
        playback_.start(CommandFrame::read(session_).activeFrameIndex);
}

void TimelineToolbarActions::goToNextFrame()
{
    stop();
    const TimelineToolbarState s = state();
    // Without frames this yields -1, which showFrameInDocument() drops.
    setActiveFrame(std::min(s.activeFrame + 1, s.frameCount - 1));
}

void TimelineToolbarActions::goToLastFrame()
{
    stop();
    setActiveFrame(state().frameCount - 1);
}

// ---- Frames ---------------------------------------------------------------------

void TimelineToolbarActions::addFrameAfterActive() { addFrame(state().activeFrame); }

void TimelineToolbarActions::duplicateActiveFrame() { duplicateFrame(state().activeFrame); }

void TimelineToolbarActions::addFrame(int frame)
{
    stop();
    addFrameAfter(session_, frame);
}

void TimelineToolbarActions::duplicateFrame(int frame)
{
    stop();
    duplicateFrameAt(session_, frame);
}

void TimelineToolbarActions::deleteFrames()
{
    const Artwork& art = CommandFrame(session_).artwork();
    // Matches deleteDisabled; playback goes on when there is nothing to delete.
    if (art.frames.size() < 2) return;
    std::vector<int> targets(art.selectedFrameIndices.begin(), art.selectedFrameIndices.end());
    // Without a selection, the active frame is the one to go.
    if (targets.empty()) targets.push_back(art.activeFrameIndex);
    stop();
    controller_.deleteFrames(targets);
}

// ---- Label, audio, links ---------------------------------------------------------

void TimelineToolbarActions::addLabel() { ferno::addLabel(session_, CycleKind::tag); }

void TimelineToolbarActions::requestAudioTrack()
{
    // The handler in registerTimelinePlaybackCommands() takes this up and asks the deck for the
    // import; the id tells which document is meant.
    session_.notifications().post(std::string(command::addAudioTrack), nullptr,
        {{std::string(infoKey::documentStateID), session_.id()}});
}

void TimelineToolbarActions::linkSelectedTraces() { controller_.linkSelectedTraces(); }

void TimelineToolbarActions::unlinkSelectedTraces() { ferno::unlinkSelectedTraces(session_); }

// ---- Add-frame menu --------------------------------------------------------------

AddFrameMenuCapture TimelineToolbarActions::captureAddFrameMenu() const
{
    // Taken as plain numbers, so the menu keeps the frames it was opened with even if the active
    // frame moves on.
    const TimelineToolbarState s = state();
    return {s.activeFrame, s.frameCount};
}

// The actions hold copies of the captured numbers but also this object's pointer, so the object
// must outlive the rows.
std::vector<StyledMenuRow> TimelineToolbarActions::addFrameMenuRows(AddFrameMenuCapture capture)
{
    const auto row = [](std::string title, std::string icon, std::function<void()> action) {
        StyledMenuRow r;
        r.title = std::move(title);
        r.icon = std::move(icon);
        r.iconSize = 11;
        r.action = std::move(action);
        return r;
    };
    StyledMenuRow divider;
    divider.kind = StyledMenuRow::Kind::divider;
    const int active = capture.activeFrame;
    // Five frames give 4, so a new frame goes after the last one. Frames added while the menu is
    // open do not shift it.
    const int last = capture.frameCount - 1;
    return {
        row("Add Frame After", "add.frame.after", [this, active] { addFrame(active); }),
        row("Add Frame at Start", "add.frame.at.start", [this] { addFrame(-1); }),
        row("Add Frame at End", "add.frame.at.end", [this, last] { addFrame(last); }),
        divider,
        row("Duplicate Current Frame", "duplicate.frame", [this, active] { duplicateFrame(active); }),
        divider,
        row("Import Audio Track\u2026", "waveform.badge.plus", [this] { requestAudioTrack(); }),
    };
}

} // namespace ferno
