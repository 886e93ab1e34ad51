#pragma once

// The retiming drags of the timeline's frame header, without a window: the
// grip that adds the same milliseconds to every frame, the frame rate
// readout that retimes every frame in proportion, and the duration readout
// that shifts the selected frames (the active one when none is selected).
// Each drag writes the document once per event, computing every duration
// from the value it had when the drag began, and at its end hands those
// starting values, by frame index, to `onCommit`, which records the step
// (nothing when no duration changed). Main thread only.

#include "commands/FrameDurationCommands.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;

inline constexpr std::int64_t retimeMinDuration = 10;
// The drags keep to the bound of a typed duration, so no drag cuts a frame
// that was set longer by hand.
inline constexpr std::int64_t retimeMaxDuration = maxFrameDuration;
inline constexpr double retimeMinFPS = 1;
inline constexpr double retimeMaxFPS = 120;
inline constexpr double retimeGripWidth = 6;

using FrameDurationMap = std::map<int, std::int64_t>;

// A duration shifted by whole milliseconds (dx truncated toward zero), kept
// within 10...60000 ms; no whole millisecond of travel leaves it as it was.
std::int64_t shiftedDuration(std::int64_t start, double dx);
// The rate a rate drag reaches: start + dx / 2, within 1...120 fps, and
// never on the other side of the start than the drag (a rate below 1 fps
// dragged slower stays where it is); the start rate with no travel.
double draggedFrameRate(double startFPS, double dx);
// A duration retimed from one rate to another: truncated, kept within
// 10...60000 ms, except that a slower rate never shortens it; unchanged
// when the rate is the start rate.
std::int64_t rescaledDuration(std::int64_t start, double startFPS, double newFPS);
// "%.0f" of the rate followed by "fps", whatever the locale.
std::string frameRateText(double fps);

class FrameRetiming {
public:
    FrameRetiming(EditorSession& session, std::function<void(const FrameDurationMap&)> onCommit);

    // ---- Readouts ----
    // The selected frames that exist, ascending; else the active frame.
    std::vector<int> targetIndices() const;
    std::string frameText() const; // "F3/12"
    std::string durationText() const; // "100ms", "100ms × 3"
    std::string durationHelp() const;

    // ---- The grip: x in the grip's own points ----
    void gripChanged(double startX, double x);
    void gripEnded();
    // ---- The rate readout: fps is the document's rate now ----
    void rateChanged(double fps, double dx);
    void rateEnded();
    // ---- The duration readout ----
    void durationChanged(double dx);
    void durationEnded();

    bool isDragging() const
    {
        return !gripStart_.empty() || !rateStart_.empty() || !durationStart_.empty();
    }

private:
    std::vector<std::int64_t> currentDurations() const;
    // One write of the whole artwork for the new durations.
    void write(const std::function<std::int64_t(int index, std::int64_t now)>& duration) const;
    void finish(FrameDurationMap starts);

    EditorSession& session_;
    std::function<void(const FrameDurationMap&)> onCommit_;
    std::vector<std::int64_t> gripStart_;
    double gripStartX_ = 0;
    std::vector<std::int64_t> rateStart_;
    double rateStartFPS_ = 0;
    FrameDurationMap durationStart_;
};

} // namespace ferno
