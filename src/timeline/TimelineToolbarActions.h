#pragma once

// What the timeline toolbar's buttons do, without a window: the transport
// (which moves the active frame and drives the playback clock), the frame,
// label, audio and cel-link commands, the buttons' disabled states and the
// add-frame menu. Every action reads the document at the moment it runs.
// Main thread only.

#include "kit/MenuModels.h"

#include <vector>

namespace ferno {

class EditorSession;
class TimelineController;
class TimelinePlayback;

struct TimelineToolbarState {
    int frameCount = 0;
    int activeFrame = 0;
    bool isPlaying = false;
    bool previousDisabled = true; // on the first frame
    bool nextDisabled = true; // on the last frame
    bool deleteDisabled = true; // a single frame
    bool showsLinkGroup = false; // cels are selected
};

// The active frame and frame count when the add-frame menu opened: its rows
// act on these, whatever the document does while it is open.
struct AddFrameMenuCapture {
    int activeFrame = 0;
    int frameCount = 0;
};

// Shows the frame (clamped to the frames there are) as the document's active
// frame: working state, no step and no dirty mark; "activeFrame" is posted.
void showFrameInDocument(EditorSession& session, int frame);

class TimelineToolbarActions {
public:
    TimelineToolbarActions(EditorSession& session, TimelinePlayback& playback, TimelineController& controller);

    TimelineToolbarState state() const;
    EditorSession& session() const { return session_; }
    TimelinePlayback& playback() const { return playback_; }

    // ---- Transport: each but play/pause stops playback first; none is an
    // edit (no step, the document stays clean) ----
    void goToFirstFrame();
    void goToPreviousFrame();
    void playPause();
    void goToNextFrame();
    void goToLastFrame();

    // ---- Frames (each stops playback; one step each) ----
    void addFrameAfterActive();
    void duplicateActiveFrame();
    // After frame `frame` (-1: at the start).
    void addFrame(int frame);
    void duplicateFrame(int frame);
    // The selected frames, else the active one; one frame always stays.
    void deleteFrames();

    // ---- Label, audio, cel links ----
    void addLabel();
    // Asks the timeline panel to import an audio file ("addAudioTrack").
    void requestAudioTrack();
    void linkSelectedTraces();
    void unlinkSelectedTraces();

    // ---- The add-frame menu ----
    AddFrameMenuCapture captureAddFrameMenu() const;
    std::vector<StyledMenuRow> addFrameMenuRows(AddFrameMenuCapture capture);

    // Shows the frame (held to the frames) without marking the document
    // edited; the playing clock shows its frames through it as well.
    void setActiveFrame(int frame);

private:
    void stop();

    EditorSession& session_;
    TimelinePlayback& playback_;
    TimelineController& controller_;
};

} // namespace ferno
