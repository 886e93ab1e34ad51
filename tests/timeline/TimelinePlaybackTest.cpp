/*
 * Drives playback clocks by hand on a manual scheduler and checks three things: the schedule they
 * plan, the frames they publish and the notices they post. A rig holds scheduler, notification
 * center and clock together and records every post and published frame. A test sets mode, range
 * and speed, calls start(), advances the time and compares the recordings. Advances mostly end
 * between frame boundaries, so the exact tick times do not decide the result. The
 * isTimelinePlaying() count is shared by all clocks, so a clock left playing would show up in
 * other tests.
 */
#include "timeline/TimelinePlayback.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ferno {
namespace {

// A clock over a document of the given durations, on the manual clock.
struct PlaybackRig {
    // Member order matters: the clock is built from references to scheduler and center, so both
    // come first. The connections come last and so are destroyed first, before the clock and the
    // vectors their callbacks write to.
    ManualScheduler scheduler;
    NotificationCenter center;
    std::vector<std::int64_t> durations;
    TimelinePlayback playback {scheduler, center};
    std::vector<std::string> posts;
    std::vector<int> shown; // every frame published, in order
    ScopedConnection observer;
    ScopedConnection frames;

    explicit PlaybackRig(std::vector<std::int64_t> d) : durations(std::move(d))
    {
        // The source reads durations at the time of the call, so a test can change the vector and
        // then call framesChanged() to hand the clock new frames.
        playback.setLiveStepData([this] { return PlaybackStepData {int(durations.size()), durations}; });
        observer = center.observeAll([this](const Notification& n) { posts.push_back(n.name); });
        // The signal carries no frame number, so the slot asks the clock for its current frame at
        // the moment of the signal.
        frames = ScopedConnection(playback.frameChanged,
            playback.frameChanged.connect([this] { shown.push_back(playback.currentFrame()); }));
    }
    std::vector<int> scheduledFrames() const
    {
        std::vector<int> out;
        for (const auto& step : playback.schedule()) out.push_back(step.frame);
        return out;
    }
};

// The parentheses are needed: with braces the vector would hold the two values count and ms
// instead of count copies of ms.
std::vector<std::int64_t> frames(int count, std::int64_t ms = 100) { return std::vector<std::int64_t>(std::size_t(count), ms); }

TEST(TimelinePlayback, ScheduleTable)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> durations;
        double speed;
        LoopMode mode;
        std::optional<FrameRange> range;
        std::vector<int> frames;
        std::vector<double> seconds; // empty: not checked
    };
    // Seconds are duration / 1000 / speed: 100 ms at speed 2 gives 0.05. Speed 0.01 yields 2.0 s
    // for 100 ms, so it is held at 0.05, and no entry is shorter than 1/240 s. A pingPong pass
    // repeats neither end, so 4 frames give 4 + 2 = 6 entries. A range is cut to the existing
    // frames; one that starts past them all is ignored.
    const Case cases[] = {
        {"speed divides", {100, 200, 300}, 2.0, LoopMode::forward, {}, {0, 1, 2}, {0.05, 0.1, 0.15}},
        {"speed floor", {100, 100}, 0.01, LoopMode::forward, {}, {0, 1}, {2.0, 2.0}},
        {"frame floor", {1, 100}, 1.0, LoopMode::forward, {}, {0, 1}, {1.0 / 240.0, 0.1}},
        {"pingPong turns once", frames(4), 1.0, LoopMode::pingPong, {}, {0, 1, 2, 3, 2, 1}, {}},
        {"pingPong of two", frames(2), 1.0, LoopMode::pingPong, {}, {0, 1}, {}},
        {"pingPong of one", frames(4), 1.0, LoopMode::pingPong, FrameRange {2, 2}, {2}, {}},
        {"reverse in range", frames(8), 1.0, LoopMode::reverse, FrameRange {2, 5}, {5, 4, 3, 2}, {}},
        {"range past the end", frames(6), 1.0, LoopMode::forward, FrameRange {3, 10}, {3, 4, 5}, {}},
        {"range beyond the frames", frames(6), 1.0, LoopMode::forward, FrameRange {8, 10}, {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        PlaybackRig rig(c.durations);
        rig.playback.setSpeed(c.speed);
        rig.playback.setLoopMode(c.mode);
        rig.playback.setPlaybackRange(c.range);
        rig.playback.start(0);
        EXPECT_EQ(rig.scheduledFrames(), c.frames) << c.what;
        // The second bound keeps a schedule that came out too short from being read past its end;
        // the frame comparison above already reports that case.
        for (std::size_t i = 0; i < c.seconds.size() && i < rig.playback.schedule().size(); ++i)
            EXPECT_NEAR(rig.playback.schedule()[i].seconds, c.seconds[i], 1e-12) << c.what << " entry " << i;
    }
    // Two frames but one duration: the other counts as 100 ms.
    PlaybackRig rig({});
    rig.playback.setLiveStepData([] { return PlaybackStepData {2, {300}}; });
    rig.playback.start(0);
    ASSERT_EQ(rig.playback.schedule().size(), 2u);
    EXPECT_DOUBLE_EQ(rig.playback.schedule()[1].seconds, 0.1);
}

TEST(TimelinePlayback, TicksPublishTheScheduleInOrder)
{
    struct Case {
        LoopMode mode;
        std::optional<FrameRange> range;
        int frameCount;
        int startFrame;
        std::vector<int> shown; // over 0.95 s of 100 ms frames
    };
    const Case cases[] = {
        {LoopMode::forward, {}, 4, 0, {1, 2, 3, 0, 1, 2, 3, 0, 1}},
        {LoopMode::pingPong, {}, 4, 0, {1, 2, 3, 2, 1, 0, 1, 2, 3}},
        {LoopMode::reverse, FrameRange {2, 5}, 6, 5, {4, 3, 2, 5, 4, 3, 2, 5, 4}},
        // A start outside the range begins at the range's first frame.
        {LoopMode::forward, FrameRange {3, 10}, 6, 0, {3, 4, 5, 3, 4, 5, 3, 4, 5, 3}},
        {LoopMode::reverse, FrameRange {1, 3}, 6, 5, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        PlaybackRig rig(frames(c.frameCount));
        rig.playback.setLoopMode(c.mode);
        rig.playback.setPlaybackRange(c.range);
        rig.playback.start(c.startFrame);
        // Drops anything start() itself published, so the list holds only what the ticks bring.
        rig.shown.clear();
        // Stopping half a frame after the ninth boundary gives nine changes. A start outside the
        // range gives ten, because the frame it is moved to is published during the advance as
        // well.
        rig.scheduler.advance(0.95);
        EXPECT_EQ(rig.shown, c.shown) << displayName(c.mode);
        EXPECT_TRUE(rig.playback.isPlaying());
    }
}

TEST(TimelinePlayback, OnceEndsOnTheLastFrameStoppedWithOneStopAndNoRange)
{
    PlaybackRig rig(frames(6));
    rig.playback.setLoopMode(LoopMode::once);
    rig.playback.setPlaybackRange(FrameRange {0, 3});
    rig.playback.start(0);
    EXPECT_EQ(rig.posts, std::vector<std::string> {"playbackDidStart"});
    EXPECT_TRUE(isTimelinePlaying());
    // Four frames take 0.4 s, so the rest of the 2 s shows that nothing is published or posted
    // after the end.
    rig.scheduler.advance(2.0);
    EXPECT_EQ(rig.shown, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(rig.playback.currentFrame(), 3);
    EXPECT_FALSE(rig.playback.isPlaying());
    EXPECT_EQ(rig.posts, (std::vector<std::string> {"playbackDidStart", "playbackDidStop"}));
    // Reaching the end drops the range along with the playing state, so it does not carry over to
    // the next start.
    EXPECT_FALSE(rig.playback.playbackRange().has_value());
    EXPECT_EQ(rig.playback.playbackProgress(), 0.0);
    EXPECT_FALSE(isTimelinePlaying());
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u); // the ticker is gone
}

TEST(TimelinePlayback, TheStartSaysWhichFramesTheLoopPlays)
{
    PlaybackRig rig(frames(5));
    rig.playback.setLoopMode(LoopMode::pingPong);
    rig.playback.setPlaybackRange(FrameRange {1, 3});
    std::optional<std::vector<int>> announced;
    // Connected before start(), because the notice is posted during that call.
    ScopedConnection watch = rig.center.observe("playbackDidStart",
        [&](const Notification& n) { announced = n.info<std::vector<int>>(playbackFramesInfoKey); });
    rig.playback.start(2);
    // The list is one whole pass of the loop from the range's first frame, even though playback
    // starts on frame 2.
    EXPECT_EQ(announced, (std::vector<int> {1, 2, 3, 2}));
    EXPECT_EQ(rig.scheduledFrames(), *announced);
}

TEST(TimelinePlayback, AStartGateHoldsTheClockOnTheStartFrameForAtMostHalfASecond)
{
    // One run opens the gate after 0.3 s; the other never does and has to be released by the time
    // limit.
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        PlaybackRig rig(frames(4));
        bool ready = false;
        ScopedConnection watch = rig.center.observe("playbackDidStart", [&](const Notification& n) {
            const auto gate = n.info<std::shared_ptr<PlaybackStartGate>>(playbackStartGateInfoKey);
            ASSERT_TRUE(gate && *gate);
            (*gate)->waitFor([&] { return ready; });
        });
        rig.playback.start(1);
        rig.scheduler.advance(0.3);
        EXPECT_EQ(rig.playback.currentFrame(), 1);
        EXPECT_EQ(rig.playback.playbackProgress(), 0.0);
        // Publishing the start frame again while held is allowed; any other frame would mean the
        // clock had moved on.
        EXPECT_TRUE(rig.shown.empty() || rig.shown == std::vector<int> {1});
        if (opens) ready = true;
        // Open (or held as long as it may be): the loop's time starts at
        // that tick, so the next frame comes one duration (0.1 s) later.
        rig.scheduler.advance(opens ? 0.02 : 0.22);
        // With ticks every 16 ms, the loop's time starts at 0.304 s when opened and at 0.512 s
        // when held to the limit. This advance ends at 0.39 or 0.59 s, before frame 1 is over; the
        // next ends at 0.44 or 0.64 s, after it.
        rig.scheduler.advance(0.07);
        EXPECT_EQ(rig.playback.currentFrame(), 1);
        rig.scheduler.advance(0.05);
        EXPECT_EQ(rig.playback.currentFrame(), 2);
    }
}

TEST(TimelinePlayback, FewerThanTwoFramesDoNotPlay)
{
    // A start that cannot play must leave no trace: no start notice for observers to pair with a
    // stop, and no ticker left on the scheduler.
    for (int count : {0, 1}) {
        PlaybackRig rig(frames(count));
        rig.playback.start(0);
        EXPECT_FALSE(rig.playback.isPlaying());
        EXPECT_TRUE(rig.posts.empty());
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
    }
    // No frame source at all.
    ManualScheduler scheduler;
    NotificationCenter center;
    TimelinePlayback bare(scheduler, center);
    bare.start(3);
    EXPECT_FALSE(bare.isPlaying());
    // With no source there are no frames, so the requested frame 3 is not taken over.
    EXPECT_EQ(bare.currentFrame(), 0);
}

TEST(TimelinePlayback, PingPongDirectionFollowsTheTravel)
{
    PlaybackRig rig(frames(4));
    rig.playback.setLoopMode(LoopMode::pingPong);
    rig.playback.start(0);
    std::vector<std::pair<int, int>> seen; // (frame, direction) at each new frame
    // Replaces the rig's own recorder, so shown stays empty in this test.
    rig.frames = ScopedConnection(rig.playback.frameChanged, rig.playback.frameChanged.connect([&] {
        seen.emplace_back(rig.playback.currentFrame(), rig.playback.visualDirection());
    }));
    rig.scheduler.advance(0.65);
    // The direction is that of the step to come: frame 3 already reads -1 because 2 follows, and
    // frame 0 reads 1 again.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>> {{1, 1}, {2, 1}, {3, -1}, {2, -1}, {1, -1}, {0, 1}}));
}

TEST(TimelinePlayback, ReplanKeepsFrameProgressAndDirection)
{
    // Halfway through frame 1 (100 ms frames), speed 1 -> 2: the next tick
    // shows frame 1 at the same progress, and frame 2 comes 25 ms later.
    {
        PlaybackRig rig(frames(4));
        rig.playback.start(0);
        rig.scheduler.advance(0.15); // last tick at 0.144: 44 % into frame 1
        ASSERT_EQ(rig.playback.currentFrame(), 1);
        const double progress = rig.playback.playbackProgress();
        EXPECT_NEAR(progress, 0.44, 1e-9);
        rig.playback.setSpeed(2.0);
        rig.scheduler.advance(0.012); // tick at 0.16: 10 ms on at the new pace
        EXPECT_EQ(rig.playback.currentFrame(), 1);
        EXPECT_NEAR(rig.playback.playbackProgress(), progress + 0.01 / 0.05, 1e-9);
        // Progress 0.64 leaves 0.36 of 50 ms, which is 18 ms. Frame 2 is due at 0.178 and shows at
        // the 0.192 tick, before this advance ends at 0.198.
        rig.scheduler.advance(0.036); // at speed 1 frame 1 would last until 0.2
        EXPECT_EQ(rig.playback.currentFrame(), 2);
    }
    // pingPong on its way back (frame 2 after 3): a new speed keeps it going
    // back, to 1, not forward again to 3.
    {
        PlaybackRig rig(frames(4));
        rig.playback.setLoopMode(LoopMode::pingPong);
        rig.playback.start(0);
        rig.scheduler.advance(0.45);
        ASSERT_EQ(rig.playback.currentFrame(), 2);
        ASSERT_EQ(rig.playback.visualDirection(), -1);
        rig.playback.setSpeed(2.0);
        // The pass 0, 1, 2, 3, 2, 1 holds frame 2 twice. The new plan must resume at the second
        // one, and the direction shows this before any tick runs.
        EXPECT_EQ(rig.playback.visualDirection(), -1);
        rig.shown.clear();
        // At progress 0.48 frame 2 has 26 ms left at speed 2, so 50 ms is enough to reach the next
        // frame.
        rig.scheduler.advance(0.05);
        EXPECT_EQ(rig.playback.visualDirection(), -1);
        ASSERT_FALSE(rig.shown.empty());
        EXPECT_EQ(rig.shown.front(), 1);
    }
    // A new loop mode continues from the frame that shows.
    {
        PlaybackRig rig(frames(6));
        rig.playback.start(0);
        rig.scheduler.advance(0.25);
        ASSERT_EQ(rig.playback.currentFrame(), 2);
        rig.playback.setLoopMode(LoopMode::reverse);
        rig.shown.clear();
        // Frame 2 keeps its progress of 0.4, so the changes fall at 0.31, 0.41 and 0.51 s. After
        // frame 0 the reverse loop wraps to the last frame, 5.
        rig.scheduler.advance(0.3);
        EXPECT_EQ(rig.shown, (std::vector<int> {1, 0, 5}));
        EXPECT_EQ(rig.playback.visualDirection(), -1);
    }
}

TEST(TimelinePlayback, ProgressOnlyWhenContinuous)
{
    PlaybackRig rig(frames(3));
    rig.playback.setContinuous(false);
    rig.playback.start(0);
    int changes = 0;
    ScopedConnection c(rig.playback.progressChanged, rig.playback.progressChanged.connect([&] { ++changes; }));
    rig.scheduler.advance(0.5);
    EXPECT_EQ(rig.playback.playbackProgress(), 0.0);
    EXPECT_EQ(changes, 0);
    rig.playback.setContinuous(true);
    // Turning it on takes effect while playing. The last tick, at 0.528 s, is 28 ms into a frame,
    // well away from a boundary where progress would be near 0.
    rig.scheduler.advance(0.03);
    EXPECT_GT(rig.playback.playbackProgress(), 0.0);
}

TEST(TimelinePlayback, FrameEditsDuringPlaybackNeverPublishAGoneFrame)
{
    PlaybackRig rig(frames(6));
    rig.playback.start(4);
    rig.scheduler.advance(0.15);
    ASSERT_EQ(rig.playback.currentFrame(), 5);

    // New durations only: playback goes on from the same frame, at the new pace.
    rig.durations = {100, 100, 100, 100, 100, 400};
    rig.playback.framesChanged();
    EXPECT_TRUE(rig.playback.isPlaying());
    rig.shown.clear();
    // Progress 0.44 is kept, which leaves 0.56 of 400 ms, or 224 ms. At the old duration only 56
    // ms would be left and the frame would change within this advance.
    rig.scheduler.advance(0.2);
    EXPECT_TRUE(rig.shown.empty()); // frame 5 now lasts 400 ms

    // Frames deleted (or an add undone): stopped, on a frame that exists.
    rig.durations = frames(3);
    rig.playback.framesChanged();
    EXPECT_FALSE(rig.playback.isPlaying());
    // Frame 5 is gone, so the clock falls back to the last of the three remaining frames.
    EXPECT_EQ(rig.playback.currentFrame(), 2);
    EXPECT_EQ(rig.posts.back(), "playbackDidStop");
    // A tick left over from before the stop would move the frame during this second.
    rig.scheduler.advance(1.0);
    EXPECT_EQ(rig.playback.currentFrame(), 2);
}

TEST(TimelinePlayback, PlayingIsCountedOverEveryClock)
{
    // The count is shared by all clocks, so the checks below mean something only if none is
    // playing at the outset.
    ASSERT_FALSE(isTimelinePlaying());
    PlaybackRig a(frames(3));
    // Held by pointer so that it can be destroyed in the middle of the test while its clock is
    // playing.
    auto b = std::make_unique<PlaybackRig>(frames(3));
    a.playback.start(0);
    b->playback.start(0);
    b->playback.stop();
    EXPECT_TRUE(isTimelinePlaying()); // a still plays
    b->playback.start(1);
    a.playback.stop();
    EXPECT_TRUE(isTimelinePlaying());
    b.reset(); // a playing clock destroyed with its panel
    EXPECT_FALSE(isTimelinePlaying());
    // Restarting a playing clock counts it once.
    a.playback.start(0);
    // If the second start counted again, the single stop below would leave the count at one.
    a.playback.start(1);
    a.playback.stop();
    EXPECT_FALSE(isTimelinePlaying());
    // Stopping a stopped clock posts nothing.
    a.posts.clear();
    a.playback.stop();
    EXPECT_TRUE(a.posts.empty());
}

TEST(TimelinePlayback, FpsAndPlayhead)
{
    // The rate is 1000 divided by the mean duration: {50, 150} has mean 100, so 10. An empty list
    // or a total of zero or less falls back to 10.
    EXPECT_DOUBLE_EQ(averageFPS({}), 10);
    EXPECT_DOUBLE_EQ(averageFPS({100, 100}), 10);
    EXPECT_DOUBLE_EQ(averageFPS({50, 150}), 10);
    EXPECT_DOUBLE_EQ(averageFPS({40}), 25);
    EXPECT_DOUBLE_EQ(averageFPS({1, 1}), 120); // capped
    EXPECT_DOUBLE_EQ(averageFPS({0, 0}), 10);
    EXPECT_DOUBLE_EQ(averageFPS({-5}), 10);
    EXPECT_DOUBLE_EQ(playheadPosition(3, 0.25, 1), 3.25);
    // Travelling backward, the playhead enters a frame's cell at its right edge: 3 + 1 - 0.25 =
    // 3.75.
    EXPECT_DOUBLE_EQ(playheadPosition(3, 0.25, -1), 3.75);
}

} // namespace
} // namespace ferno
