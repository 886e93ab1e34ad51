#pragma once

// The playback clock of one timeline. It reads the frame count and the
// frame durations through a closure the panel installs, folds them with the
// loop mode, speed and frame range into a schedule of display times, and at
// every tick publishes which frame shows and how far through it the playhead
// is. It never writes the document: the panel copies `currentFrame` into the
// artwork's active frame while playing. Main thread only.

#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "model/Cycle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

class DocumentState;

// Calls back at the display rate while running, through the scheduler (the
// program's is a precise Qt timer, which also fires while a menu is open or
// a slider is dragged).
class FrameTicker {
public:
    static constexpr double interval = 0.016;

    explicit FrameTicker(Scheduler& scheduler);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    void start(std::function<void()> tick);
    void stop();
    bool isRunning() const { return task_.has_value(); }

private:
    Scheduler& scheduler_;
    std::optional<Scheduler::TaskId> task_;
};

// The user-info key of "playbackDidStart" that holds the frame indices of
// one loop in the order they play (std::vector<int>), so views can prepare
// the frames that come next.
inline constexpr const char* playbackFramesInfoKey = "playbackFrames";

// Lets the views of a starting playback hold its clock on the start frame
// until the frames they show next are ready (made ahead in the background),
// so that the first loop does not begin with late frames. "playbackDidStart"
// carries it (std::shared_ptr<PlaybackStartGate>) under
// playbackStartGateInfoKey; the clock asks it at each tick, and holds at
// most TimelinePlayback::maximumStartHold seconds. Main thread only.
class PlaybackStartGate {
public:
    void waitFor(std::function<bool()> ready) { waits_.push_back(std::move(ready)); }
    bool isOpen() const;

private:
    std::vector<std::function<bool()>> waits_;
};
inline constexpr const char* playbackStartGateInfoKey = "playbackStartGate";

// Whether any timeline's clock plays: a count of playing clocks, so that one
// timeline stopping does not hide another that still plays. The artwork
// colour scan asks it before it runs.
bool isTimelinePlaying();

// Frames per second of a document: 1000 / mean duration, at most 120; 10
// without frames or when the mean is not a positive finite number.
double averageFPS(const std::vector<std::int64_t>& durations);
// Where the grid draws the playhead, in frame columns.
double playheadPosition(int currentFrame, double progress, int visualDirection);

struct PlaybackStepData {
    int count = 0;
    std::vector<std::int64_t> durations; // milliseconds, in frame order
};

class TimelinePlayback {
public:
    static constexpr double minimumSpeed = 0.05;
    static constexpr double minimumFrameSeconds = 1.0 / 240.0;
    static constexpr std::int64_t defaultDuration = 100;
    static constexpr double maximumStartHold = 0.5;

    struct Step {
        int frame = 0;
        double seconds = 0;
    };

    TimelinePlayback(Scheduler& scheduler, NotificationCenter& notifications);
    ~TimelinePlayback();
    TimelinePlayback(const TimelinePlayback&) = delete;
    TimelinePlayback& operator=(const TimelinePlayback&) = delete;

    // ---- State ----
    bool isPlaying() const { return isPlaying_; }
    int currentFrame() const { return currentFrame_; }
    LoopMode loopMode() const { return loopMode_; }
    double speed() const { return speed_; }
    double playbackProgress() const { return playbackProgress_; }
    int visualDirection() const { return visualDirection_; }
    bool continuous() const { return continuous_; }
    const std::optional<FrameRange>& playbackRange() const { return playbackRange_; }
    double playheadPosition() const;

    // ---- Settings ----
    // While playing, a new loop mode or speed re-plans without moving the
    // playhead.
    void setLoopMode(LoopMode mode);
    void setSpeed(double speed);
    void setContinuous(bool continuous);
    // Takes effect at the next start or re-plan.
    void setPlaybackRange(std::optional<FrameRange> range);
    // The live frame count and durations of the document.
    void setLiveStepData(std::function<PlaybackStepData()> source);
    // Reads the frames of this document, and rereads them on every change
    // of it (framesChanged), edits and undo alike. The document must
    // outlive the clock.
    void followDocument(DocumentState& document);
    // The document whose id "playbackDidStart" and "playbackDidStop" carry,
    // so that only its views react.
    void setDocumentID(std::optional<Uuid> id) { documentID_ = std::move(id); }

    // ---- Control ----
    // Starts (or restarts) at the frame; a document of fewer than two frames
    // does not play. The clock runs from the first tick at which the start
    // gate is open.
    void start(int frame);
    // Halts, clears the progress and the range; the frame stays.
    void stop();
    // The document's frames may have changed: reread them. A change of the
    // frame count stops playback (a cached index may name a frame that has
    // gone); new durations re-plan in place.
    void framesChanged();

    // One display refresh; the ticker calls it.
    void advance();

    // Told when the value changed.
    Signal<> playingChanged;
    Signal<> frameChanged;
    Signal<> progressChanged; // playbackProgress or visualDirection
    Signal<> settingsChanged; // loop mode, speed, continuous, range

    // The plan in force (for the views and tests).
    const std::vector<Step>& schedule() const { return schedule_; }
    double cycleDuration() const { return cycleDuration_; }

private:
    void setIsPlaying(bool playing);
    void setCurrentFrame(int frame);
    void setProgress(double progress);
    void setVisualDirection(int direction);

    void refreshStepData();
    void rebuildSchedule();
    std::pair<int, int> effectiveRange() const;
    double secondsForFrame(int frame) const;
    // Seconds into the schedule of the frame at that progress; the entry at
    // `preferred` when it shows the frame, else one that travels in the
    // current direction, else the frame's first entry.
    double timeOffset(int frame, double progress, std::optional<std::size_t> preferred) const;
    std::size_t scheduleIndex(double elapsed) const;
    int direction(std::optional<std::size_t> index, int frame) const;
    void writeFrame(int frame, std::size_t index, double progress);
    // Keeps the current frame, progress and schedule entry across a re-plan.
    void replan();

    Scheduler& scheduler_;
    NotificationCenter& notifications_;
    FrameTicker ticker_;

    bool isPlaying_ = false;
    int currentFrame_ = 0;
    LoopMode loopMode_ = LoopMode::forward;
    double speed_ = 1.0;
    double playbackProgress_ = 0;
    int visualDirection_ = 1;
    bool continuous_ = true;
    std::optional<FrameRange> playbackRange_;
    std::function<PlaybackStepData()> liveStepData_;
    std::optional<Uuid> documentID_;
    ScopedConnection documentWatch_;

    double anchorTime_ = 0;
    // While the start is held: the gate, when the hold began, and how far
    // into the schedule the start frame sits.
    std::shared_ptr<PlaybackStartGate> startGate_;
    double holdSince_ = 0;
    double holdOffset_ = 0;
    bool heldStart_ = false;
    int cachedFrameCount_ = 0;
    std::vector<std::int64_t> cachedDurations_;
    std::vector<Step> schedule_;
    std::vector<double> cumulative_ {0.0};
    double cycleDuration_ = 0;
    bool loopsForever_ = true;
    int lastWrittenFrame_ = -1;
    std::optional<std::size_t> lastIndex_; // schedule entry published last
};

} // namespace ferno
