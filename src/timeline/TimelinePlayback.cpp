/*
 * Folds a document's frame durations into a schedule of timed steps and, at each tick, turns the
 * time since an anchor into a frame, a progress and a direction. Data enters through the installed
 * closure, is cached by refreshStepData() and becomes schedule_ and cumulative_ in
 * rebuildSchedule(). start() announces the run and starts the ticker, whose advance() looks the
 * time up and publishes it through writeFrame(). Changes made during a run go through replan(),
 * which moves the anchor so that the playhead stays put. The clocks share one count of those that
 * play.
 */
#include "timeline/TimelinePlayback.h"

#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ferno {

namespace {

// Main thread only, like every clock.
int playingClocks = 0;

} // namespace

bool isTimelinePlaying()
{
    return playingClocks > 0;
}

// Durations of 50 and 150 ms have a mean of 100 and give 10; a mean of 5 ms would give 200 and is
// held to 120. The sum is kept in double, so large durations cannot overflow an integer.
double averageFPS(const std::vector<std::int64_t>& durations)
{
    if (durations.empty()) return 10;
    const double total = std::accumulate(durations.begin(), durations.end(), 0.0,
        [](double sum, std::int64_t d) { return sum + static_cast<double>(d); });
    const double mean = total / static_cast<double>(durations.size());
    if (!(mean > 0)) return 10;
    const double fps = 1000.0 / mean;
    if (!std::isfinite(fps)) return 10;
    return std::min(fps, 120.0);
}

// Going backwards, the playhead enters a column at its right edge: frame 4 at progress 0.25 gives
// 4.75, against 4.25 going forwards.
double playheadPosition(int currentFrame, double progress, int visualDirection)
{
    return visualDirection < 0 ? currentFrame + 1 - progress : currentFrame + progress;
}

bool PlaybackStartGate::isOpen() const
{
    // Without waits the gate is open at once. The first wait that is not ready ends the round, so
    // those after it are not asked on that tick.
    return std::all_of(waits_.begin(), waits_.end(), [](const std::function<bool()>& ready) { return ready(); });
}

// ---- Ticker -------------------------------------------------------------------

FrameTicker::FrameTicker(Scheduler& scheduler) : scheduler_(scheduler) {}

FrameTicker::~FrameTicker() { stop(); }

void FrameTicker::start(std::function<void()> tick)
{
    // A second start replaces the running task; otherwise both would tick and the old one could no
    // longer be cancelled.
    stop();
    task_ = scheduler_.every(interval, std::move(tick));
}

void FrameTicker::stop()
{
    // The id is taken out before the cancel, so a repeated stop finds nothing to do.
    if (task_) scheduler_.cancel(*std::exchange(task_, std::nullopt));
}

// ---- Clock --------------------------------------------------------------------

TimelinePlayback::TimelinePlayback(Scheduler& scheduler, NotificationCenter& notifications)
    : scheduler_(scheduler), notifications_(notifications), ticker_(scheduler)
{
}

TimelinePlayback::~TimelinePlayback()
{
    // Gone with its panel: the count must not go on saying it plays.
    ticker_.stop();
    // Only the count is put right here; no "playbackDidStop" is posted.
    if (isPlaying_) --playingClocks;
}

double TimelinePlayback::playheadPosition() const
{
    return ferno::playheadPosition(currentFrame_, playbackProgress_, visualDirection_);
}

void TimelinePlayback::setIsPlaying(bool playing)
{
    // Each clock counts at most once because equal values end here. Restarting a playing clock
    // therefore posts no second start and makes no new gate.
    if (playing == isPlaying_) return;
    isPlaying_ = playing;
    playingClocks += playing ? 1 : -1;
    std::map<std::string, std::any> info;
    if (documentID_) info.emplace(std::string(infoKey::documentStateID), *documentID_);
    if (playing) {
        // Read from the schedule, so start() has to build it before it calls this.
        std::vector<int> frames;
        frames.reserve(schedule_.size());
        for (const Step& step : schedule_) frames.push_back(step.frame);
        info.emplace(playbackFramesInfoKey, std::move(frames));
        startGate_ = std::make_shared<PlaybackStartGate>();
        heldStart_ = false;
        info.emplace(playbackStartGateInfoKey, startGate_);
    } else {
        // Views may still share the old gate, but the clock no longer asks it.
        startGate_.reset();
    }
    notifications_.post(playing ? "playbackDidStart" : "playbackDidStop", nullptr, std::move(info));
    playingChanged();
}

void TimelinePlayback::setCurrentFrame(int frame)
{
    if (frame == currentFrame_) return;
    currentFrame_ = frame;
    frameChanged();
}

void TimelinePlayback::setProgress(double progress)
{
    if (progress == playbackProgress_) return;
    playbackProgress_ = progress;
    progressChanged();
}

void TimelinePlayback::setVisualDirection(int direction)
{
    if (direction == visualDirection_) return;
    visualDirection_ = direction;
    progressChanged();
}

void TimelinePlayback::setLoopMode(LoopMode mode)
{
    if (mode == loopMode_) return;
    loopMode_ = mode;
    settingsChanged();
    // An idle clock needs no plan yet, since start() builds one.
    if (isPlaying_) replan();
}

void TimelinePlayback::setSpeed(double speed)
{
    // NaN and infinities are ignored. Zero and negative speeds are stored as given and only raised
    // to minimumSpeed in secondsForFrame().
    if (!std::isfinite(speed) || speed == speed_) return;
    speed_ = speed;
    settingsChanged();
    if (isPlaying_) replan();
}

void TimelinePlayback::setContinuous(bool continuous)
{
    if (continuous == continuous_) return;
    continuous_ = continuous;
    settingsChanged();
}

void TimelinePlayback::setPlaybackRange(std::optional<FrameRange> range)
{
    if (range == playbackRange_) return;
    playbackRange_ = range;
    settingsChanged();
}

void TimelinePlayback::setLiveStepData(std::function<PlaybackStepData()> source)
{
    liveStepData_ = std::move(source);
}

void TimelinePlayback::followDocument(DocumentState& document)
{
    setLiveStepData([&document] {
        const Artwork& art = document.document().artwork;
        PlaybackStepData data {int(art.frames.size()), {}};
        data.durations.reserve(art.frames.size());
        for (const Frame& frame : art.frames) data.durations.push_back(frame.duration);
        return data;
    });
    documentWatch_ = ScopedConnection(document.changed, document.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) framesChanged();
    }));
    // Loads the frames now instead of waiting for the first edit.
    framesChanged();
}

// ---- Planning -----------------------------------------------------------------

void TimelinePlayback::refreshStepData()
{
    PlaybackStepData data = liveStepData_ ? liveStepData_() : PlaybackStepData {};
    cachedFrameCount_ = std::max(data.count, 0);
    cachedDurations_ = std::move(data.durations);
    // With the playhead on frame 7 and only 4 frames left, it moves to 3; with no frames it rests
    // at 0.
    if (currentFrame_ >= cachedFrameCount_) {
        setCurrentFrame(std::max(cachedFrameCount_ - 1, 0));
        lastWrittenFrame_ = currentFrame_;
    }
    if (isPlaying_) replan();
}

void TimelinePlayback::framesChanged()
{
    const PlaybackStepData data = liveStepData_ ? liveStepData_() : PlaybackStepData {};
    // Edits that leave count and durations alone, such as drawing, end here and do not disturb the
    // plan.
    if (data.count == cachedFrameCount_ && data.durations == cachedDurations_) return;
    // Frames added, deleted or undone: the schedule's indices may name other
    // frames, or none. Stop rather than publish them.
    if (isPlaying_ && data.count != cachedFrameCount_) stop();
    refreshStepData();
}

// Both ends are inclusive. In 10 frames, a range 3...20 becomes 3...9, while 12...20 misses every
// frame and falls back to 0...9.
std::pair<int, int> TimelinePlayback::effectiveRange() const
{
    const std::int64_t n = cachedFrameCount_;
    std::int64_t lo = playbackRange_ ? std::max<std::int64_t>(playbackRange_->lower, 0) : 0;
    std::int64_t hi = playbackRange_ ? std::min<std::int64_t>(playbackRange_->upper, n - 1) : n - 1;
    if (hi < lo) {
        lo = 0;
        hi = std::max<std::int64_t>(n - 1, 0);
    }
    return {int(lo), int(hi)};
}

// 100 ms at speed 2 lasts 0.05 s, and a frame without a cached duration counts as 100 ms. The
// lower limit keeps every step above zero, so a schedule with entries has a positive cycle for
// advance() to divide by.
double TimelinePlayback::secondsForFrame(int frame) const
{
    const std::int64_t ms = frame >= 0 && std::size_t(frame) < cachedDurations_.size()
        ? cachedDurations_[std::size_t(frame)]
        : defaultDuration;
    const double seconds = (static_cast<double>(ms) / 1000.0) / std::max(speed_, minimumSpeed);
    return std::max(seconds, minimumFrameSeconds);
}

void TimelinePlayback::rebuildSchedule()
{
    schedule_.clear();
    // Holds one value more than the schedule: entry i is the start time of step i and the last is
    // the cycle's length. Steps of 0.1 and 0.2 s give 0, 0.1, 0.3.
    cumulative_.assign(1, 0.0);
    cycleDuration_ = 0;
    loopsForever_ = loopMode_ != LoopMode::once;
    if (cachedFrameCount_ < 1) return;

    const auto [lo, hi] = effectiveRange();
    const auto add = [this](int f) { schedule_.push_back({f, secondsForFrame(f)}); };
    switch (loopMode_) {
    case LoopMode::forward:
    case LoopMode::once:
        for (int f = lo; f <= hi; ++f) add(f);
        break;
    case LoopMode::reverse:
        for (int f = hi; f >= lo; --f) add(f);
        break;
    case LoopMode::pingPong:
        // The turn-around frames show once a cycle.
        for (int f = lo; f <= hi; ++f) add(f);
        // Leaves out both ends: frames 0...3 play as 0 1 2 3 2 1, and the wrap brings 0 back.
        for (int f = hi - 1; f > lo; --f) add(f);
        break;
    }
    cumulative_.reserve(schedule_.size() + 1);
    for (const Step& step : schedule_) cumulative_.push_back(cumulative_.back() + step.seconds);
    cycleDuration_ = cumulative_.back();
}

int TimelinePlayback::direction(std::optional<std::size_t> index, int frame) const
{
    switch (loopMode_) {
    case LoopMode::forward:
    case LoopMode::once:
        return 1;
    case LoopMode::reverse:
        return -1;
    case LoopMode::pingPong:
        break;
    }
    // In pingPong a frame can have two entries, so the index decides which way it travels. An
    // index outside the schedule is dropped and the frame's first entry is used.
    std::optional<std::size_t> i = index && *index < schedule_.size() ? index : std::nullopt;
    if (!i) {
        const auto it = std::find_if(schedule_.begin(), schedule_.end(), [frame](const Step& s) { return s.frame == frame; });
        if (it != schedule_.end()) i = std::size_t(it - schedule_.begin());
    }
    if (i) {
        // The last entry looks at the first, as the loop does: in 0 1 2 1, the final 1 is followed
        // by 0 and so points back.
        const std::size_t next = *i + 1 >= schedule_.size() ? 0 : *i + 1;
        if (schedule_[next].frame < frame) return -1;
        if (schedule_[next].frame > frame) return 1;
    }
    // Reached when the frame is not in the plan or is its only entry; the document's last frame
    // then points back, any other forwards.
    return frame >= cachedFrameCount_ - 1 ? -1 : 1;
}

double TimelinePlayback::timeOffset(int frame, double progress, std::optional<std::size_t> preferred) const
{
    std::optional<std::size_t> entry;
    // The index may come from an earlier plan, so it counts only if its entry still shows this
    // frame.
    if (preferred && *preferred < schedule_.size() && schedule_[*preferred].frame == frame) entry = preferred;
    for (std::size_t j = 0; !entry && j < schedule_.size(); ++j)
        if (schedule_[j].frame == frame && direction(j, frame) == visualDirection_) entry = j;
    for (std::size_t j = 0; !entry && j < schedule_.size(); ++j)
        if (schedule_[j].frame == frame) entry = j;
    if (!entry) return 0;
    // For 0 1 2 1 at 0.1 s each, frame 1 at progress 0.5 lies at 0.15 s on the way out and at 0.35
    // s on the way back.
    return cumulative_[*entry] + std::clamp(progress, 0.0, 1.0) * schedule_[*entry].seconds;
}

// Finds the last step that starts at or before the elapsed time, so a time exactly on a boundary
// belongs to the later step. Times past the end give the last step.
std::size_t TimelinePlayback::scheduleIndex(double elapsed) const
{
    if (schedule_.size() < 2) return 0;
    std::size_t low = 0;
    std::size_t high = schedule_.size() - 1;
    while (low < high) {
        // Rounded up: with high one above low, rounding down would pick low again and the loop
        // would not end.
        const std::size_t mid = (low + high + 1) / 2;
        if (cumulative_[mid] <= elapsed)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

void TimelinePlayback::replan()
{
    // The entry shown last, found again in the new plan: a pingPong on its
    // way back stays on its way back.
    const std::optional<std::size_t> shown = lastIndex_;
    rebuildSchedule();
    const double offset = timeOffset(currentFrame_, playbackProgress_, shown);
    // Dated back by the offset, so that the next tick resumes there: at time 50 with an offset of
    // 0.35 the anchor is 49.65.
    anchorTime_ = scheduler_.clock().now() - offset;
    holdOffset_ = offset;
    lastIndex_ = schedule_.empty() ? std::nullopt : std::optional<std::size_t>(scheduleIndex(offset));
    // Comes last because timeOffset() above still needs the direction from before the new plan.
    setVisualDirection(direction(lastIndex_, currentFrame_));
}

// ---- Running ------------------------------------------------------------------

void TimelinePlayback::start(int frame)
{
    refreshStepData();
    if (cachedFrameCount_ < 2) return;
    frame = std::clamp(frame, 0, cachedFrameCount_ - 1);
    setCurrentFrame(frame);
    // Already published by the line above, so the first tick does not write it again.
    lastWrittenFrame_ = frame;
    setProgress(0);
    switch (loopMode_) {
    case LoopMode::forward:
    case LoopMode::once:
        setVisualDirection(1);
        break;
    case LoopMode::reverse:
        setVisualDirection(-1);
        break;
    case LoopMode::pingPong:
        setVisualDirection(frame < cachedFrameCount_ - 1 ? 1 : -1);
        break;
    }
    // An entry from the previous run must not steer replan(); the direction just set chooses
    // instead.
    lastIndex_.reset();
    // The start says which frames the loop plays.
    rebuildSchedule();
    setIsPlaying(true);
    // Sets the anchor after the start has been announced, so time spent in the listeners is not
    // counted as played.
    replan();
    holdSince_ = scheduler_.clock().now();
    ticker_.start([this] { advance(); });
}

void TimelinePlayback::stop()
{
    ticker_.stop();
    lastIndex_.reset();
    // Does nothing on an idle clock, yet the progress and range below are cleared even then.
    setIsPlaying(false);
    setProgress(0);
    setPlaybackRange(std::nullopt);
}

void TimelinePlayback::writeFrame(int frame, std::size_t index, double progress)
{
    // Never publish a frame the document no longer has.
    frame = std::clamp(frame, 0, std::max(cachedFrameCount_ - 1, 0));
    lastIndex_ = index;
    setVisualDirection(direction(index, frame));
    // Several ticks fall within one frame; they publish progress alone, and frameChanged fires
    // once per new frame.
    if (frame != lastWrittenFrame_) {
        setCurrentFrame(frame);
        lastWrittenFrame_ = frame;
    }
    setProgress(continuous_ ? progress : 0.0);
}

void TimelinePlayback::advance()
{
    if (!isPlaying_ || !(cycleDuration_ > 0) || schedule_.empty()) return;
    if (startGate_) {
        // Held on the start frame: the loop's time begins when the gate opens.
        const double now = scheduler_.clock().now();
        const bool open = startGate_->isOpen() || now - holdSince_ >= maximumStartHold;
        // While held, the anchor moves along with the time so the elapsed time stays at
        // holdOffset_. The tick that opens the gate sets it once more, and the loop begins there.
        // A gate open at the first tick leaves the anchor from replan().
        if (!open || heldStart_) anchorTime_ = now - holdOffset_;
        heldStart_ = !open;
        if (!open) return;
        startGate_.reset();
    }
    double t = std::max(scheduler_.clock().now() - anchorTime_, 0.0);
    if (loopsForever_) {
        // A late tick skips frames instead of slowing the loop: in a cycle of 0.4 s, 0.95 s lands
        // at 0.15 s.
        t = std::fmod(t, cycleDuration_);
    } else if (t >= cycleDuration_) {
        // The last frame is published at full progress before stop() sets the progress back to 0.
        writeFrame(schedule_.back().frame, schedule_.size() - 1, 1.0);
        stop();
        return;
    }
    const std::size_t i = scheduleIndex(t);
    const double s = schedule_[i].seconds;
    const double progress = s > 0 ? std::clamp((t - cumulative_[i]) / s, 0.0, 1.0) : 0.0;
    writeFrame(schedule_[i].frame, i, progress);
}

} // namespace ferno
