#pragma once

// The timeline's commands for one document, without a window: frame
// commands over its frame selection, durations (with the custom duration
// alert's state), the frame header menu, and the cel commands over its cel
// selection. Each edit is one undo step on the document's history and is
// announced with the document's id. The view calls these and draws from
// the document. The session outlives its controller (the timeline of the
// session's window owns it). Main thread only.

#include "kit/MenuModels.h"
#include "model/Artwork.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;
class TraceClipboard;

class TimelineController {
public:
    // The clipboard defaults to the process-wide one.
    explicit TimelineController(EditorSession& session, TraceClipboard* clipboard = nullptr);

    // Stops playback before the edits that must not run under it; empty
    // until the timeline has a playback clock.
    std::function<void()> stopPlayback;

    const Artwork& artwork() const;

    // ---- Selection (working state: no undo step) ----
    void selectFrames(std::set<int> frames);
    void selectCels(std::set<TraceCoordinate> cels);

    // ---- Frames ----
    void moveFrames(const std::vector<int>& frames, int target);
    void duplicateFrame(int frame);
    void addFrame(int frame); // "Insert Frame After"
    void reverseFrames(const std::vector<int>& frames);
    // Always keeps one frame: when every frame is listed, the first stays.
    void deleteFrames(const std::vector<int>& frames);

    // ---- Durations ----
    void setFrameDuration(const std::vector<int>& frames, std::int64_t milliseconds);
    void commitFrameDurations(const std::map<int, std::int64_t>& startDurations);
    void openCustomDurationDialog(std::vector<int> targets);
    std::string customDurationMessage() const;
    void applyCustomDuration(); // "OK"
    void cancelCustomDuration(); // "Cancel"
    std::string customDurationInput = "100";
    bool showCustomDurationAlert = false;
    const std::vector<int>& customDurationTargets() const { return customDurationTargets_; }

    // ---- The frame header menu of a frame ----
    std::vector<StyledMenuRow> frameHeaderMenu(int frame);

    // ---- Cels ----
    void duplicateTrace(int layerIndex, int frameIndex);
    void linkSelectedTraces();
    void unlinkTrace(int layerIndex, int frameIndex);
    void copyCells();
    void cutCells();
    void clearSelectedCells();
    void pasteCells(int layerIndex, int frameIndex);
    bool clipboardHasContent() const;
    void shiftSelectedCells(int delta);
    void overwriteFrames(int layerIndex, int sourceFrame, const std::vector<int>& targetFrames);

private:
    void stop() const;

    EditorSession& session_;
    TraceClipboard& clipboard_;
    std::vector<int> customDurationTargets_;
};

} // namespace ferno
