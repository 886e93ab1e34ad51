/*
 * Checks how an audio clip on the frame timeline turns into positions on screen, and how drags
 * turn back into values. Frame durations in milliseconds become start times in seconds; those give
 * the clip's span in frames, its width and the x of both trim handles. The drag checks go the
 * other way: a pointer distance is turned into frames, seconds or rows and then clamped to what
 * the file, the timeline or the list of lanes allows. Where a test walks a table, a trace names
 * the failing row.
 */
#include "timeline/AudioClipGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ferno {
namespace {

// A trimEnd of 0 stands for the end of the file, so trackOf(4) is an untrimmed clip of 4 s.
AudioTrack trackOf(double duration, std::int64_t start = 0, double trimStart = 0, double trimEnd = 0)
{
    AudioTrack t;
    t.durationInSeconds = duration;
    t.startFrame = start;
    t.trimStart = trimStart;
    t.trimEnd = trimEnd;
    return t;
}

TEST(AudioClipGeometry, SpanAndHandlesFollowTheFrameTimes)
{
    const std::vector<std::int64_t> tenths(12, 100);
    struct Case {
        const char* what;
        AudioTrack track;
        std::vector<std::int64_t> durations;
        double span;
        std::int64_t steps;
        double leading, trailing; // cw 32
    };
    // With 32-point columns, 0.25 s from frame 2 covers 2.5 frames: the left handle is at 2 * 32 =
    // 64, the right one at 64 + 80 - 6 = 138, set back from the edge. The trimmed clip spans just
    // its kept 1 s, 10 frames or 320 points, yet its handles sit at the trims' share of the file:
    // 0.5 / 2 gives 80, 1.5 / 2 gives 240 - 6. A clip with no span still reports one step.
    const Case cases[] = {
        {"a quarter second from frame 2", trackOf(0.25, 2), tenths, 2.5, 3, 64, 64 + 80 - 6},
        {"uneven frames: 150 ms reaches into the second frame", trackOf(0.15), {100, 100, 200}, 1.5, 2, 0, 48 - 6},
        {"cut at the end of the last frame", trackOf(5, 10), tenths, 2, 2, 320, 320 + 64 - 6},
        {"trimmed 0.5 ... 1.5 of 2 s", trackOf(2, 0, 0.5, 1.5), tenths, 10, 10, 80, 320 * 0.75 - 6},
        {"start past the last frame", trackOf(1, 20), tenths, 0, 1, 640, 640 - 6},
        {"no length", trackOf(0, 1), tenths, 0, 1, 32, 32 - 6},
        {"no frames", trackOf(1), {}, 0, 1, 0, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AudioClipGeometry g = audioClipGeometry(c.track, c.durations, 32);
        EXPECT_NEAR(g.span, c.span, 1e-9);
        EXPECT_EQ(g.visibleSteps, c.steps);
        EXPECT_NEAR(g.width, c.span * 32, 1e-9);
        EXPECT_NEAR(g.leadingHandleX, c.leading, 1e-9);
        EXPECT_NEAR(g.trailingHandleX, c.trailing, 1e-9);
        EXPECT_TRUE(std::isfinite(g.leadingHandleX) && std::isfinite(g.trailingHandleX));
    }
}

TEST(AudioClipGeometry, FrameSpanReachesAtMostOneFramePastTheEnd)
{
    // Two frames give three times, the last being the end of the timeline. Below, 0.25 s runs 0.05
    // s past that end and counts as 2.5 frames, while 9 s stops at 3.
    const auto starts = frameStartTimes({100, 100});
    EXPECT_EQ(starts, (std::vector<double> {0, 0.1, 0.2}));
    EXPECT_NEAR(frameSpan(starts, 0, 0.05), 0.5, 1e-9);
    EXPECT_NEAR(frameSpan(starts, 1, 0.05), 0.5, 1e-9);
    EXPECT_NEAR(frameSpan(starts, -3, 0.1), 1, 1e-9); // a negative start counts from frame 0
    EXPECT_NEAR(frameSpan(starts, 0, 0.25), 2.5, 1e-9);
    EXPECT_NEAR(frameSpan(starts, 0, 9), 3, 1e-9);
    EXPECT_EQ(frameSpan(starts, 0, 0), 0);
    EXPECT_EQ(frameSpan({}, 0, 1), 0);
}

TEST(AudioClipGeometry, PlayheadGlidesOnlyWhilePlayingContinuously)
{
    // Played backwards, a frame is entered from its right edge, so a quarter of the way through
    // frame 3 is 3 + 1 - 0.25.
    EXPECT_DOUBLE_EQ(audioPlayheadFrame(3, 0.25, 1), 3.25);
    EXPECT_DOUBLE_EQ(audioPlayheadFrame(3, 0.25, -1), 3.75);
    EXPECT_DOUBLE_EQ(audioPlayheadX(true, 3.25, 0, 32), 104);
    // Without gliding, the fractional 3.25 is ignored and the playhead stands in the middle of
    // frame 2: 2.5 * 32 = 80.
    EXPECT_DOUBLE_EQ(audioPlayheadX(false, 3.25, 2, 32), 80);
}

TEST(AudioClipGeometry, MoveTargetsAreClampedToTheFileAndTheFrames)
{
    // 100 ms frames (10 fps), a 2 s file, 12 frames, 32-point columns.
    struct Case {
        double dx;
        std::int64_t from, to;
    };
    // Half columns round away from zero. The clip may start before frame 0 as long as one of its
    // 20 frames stays visible, hence 1 - 20 = -19; the upper bound is the last frame, 11. An
    // infinite distance leaves the start where it was.
    const Case cases[] = {
        {1.5 * 32, 0, 2},
        {1.4 * 32, 0, 1},
        {-1.5 * 32, 0, -2},
        {0, 5, 5},
        {1e9, 0, 11},
        {-1e9, 0, -19},
        {std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(audioMoveTarget(c.from, c.dx, 32, 12, 2.0, 10), c.to);
    }
    // The bounds cross (no frames, no length): the lower one wins.
    EXPECT_EQ(audioMoveTarget(0, 1e9, 32, 0, 0.0, 10), 1);
}

TEST(AudioClipGeometry, TrimTargetsKeepAHundredthOfASecond)
{
    const AudioTrack four = trackOf(4);
    // Half the clip's width moves the start by half the file.
    EXPECT_NEAR(audioTrimStartTarget(0, four, 50, 100), 2, 1e-9);
    EXPECT_NEAR(audioTrimStartTarget(0, four, 1000, 100), 3.99, 1e-9);
    // The upper bound follows the trim end, not the file: 3 - 0.01.
    EXPECT_NEAR(audioTrimStartTarget(0, trackOf(4, 0, 0, 3), 1000, 100), 2.99, 1e-9);
    EXPECT_EQ(audioTrimStartTarget(1, four, -1000, 100), 0);

    // The end being dragged is given as 0, the whole file, so the drag counts from 4 s: 4 - 2 = 2.
    EXPECT_NEAR(audioTrimEndTarget(0, four, -50, 100), 2, 1e-9);
    EXPECT_NEAR(audioTrimEndTarget(0, four, 1000, 100), 4, 1e-9);
    EXPECT_NEAR(audioTrimEndTarget(3, trackOf(4, 0, 2, 3), -1000, 100), 2.01, 1e-9);
    // A file of no length still trims within its 0.01 s.
    EXPECT_NEAR(audioTrimEndTarget(0, trackOf(0), 0, 100), 0.01, 1e-12);

    // A clip of no width: leftwards gives the lower bound, anything else
    // the upper one; never a value that is not a number.
    EXPECT_EQ(audioTrimStartTarget(1, four, -5, 0), 0);
    EXPECT_NEAR(audioTrimStartTarget(1, four, 5, 0), 3.99, 1e-9);
    EXPECT_NEAR(audioTrimStartTarget(1, four, 0, 0), 3.99, 1e-9);
    EXPECT_NEAR(audioTrimEndTarget(2, trackOf(4, 0, 1), -5, 0), 1.01, 1e-9);
    EXPECT_NEAR(audioTrimEndTarget(2, four, 0, 0), 4, 1e-9);
}

TEST(AudioClipGeometry, ReorderTargetsMoveWholeRows)
{
    struct Case {
        std::size_t index;
        double dy;
        std::optional<std::size_t> target;
    };
    // The expected values fit rows 40 high with halves rounding outwards: 60 is 1.5 rows and moves
    // two, 59 moves one. A drag that would end on its own row, also after clamping, gives no
    // target, so the caller has nothing to reorder.
    const Case cases[] = {
        {0, 60, 2},
        {0, 59, 1},
        {2, -20, 1},
        {2, -19, std::nullopt},
        {0, -100, std::nullopt}, // the top lane stays
        {3, -1000, 0},
        {1, 1000, 3},
        {3, 40, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " by " + std::to_string(c.dy));
        EXPECT_EQ(audioReorderTarget(c.index, c.dy, 4), c.target);
    }
    EXPECT_EQ(audioReorderTarget(0, 40, 0), std::nullopt);
}

} // namespace
} // namespace ferno
