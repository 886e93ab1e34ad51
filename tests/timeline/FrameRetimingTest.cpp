/*
 * Drives frame retiming against a timeline with a history, first the bare duration and rate
 * arithmetic, then whole drags. The changed calls of a drag write new durations straight into the
 * artwork, worked out from the durations held when the drag began. The ended call hands those
 * starting durations to a commit callback, which the fixture logs and passes on to the timeline. A
 * drag that ends on different durations leaves one undo step; one that ends where it began leaves
 * none.
 */
#include "TimelineTestSupport.h"

#include "timeline/FrameRetiming.h"
#include "timeline/TimelinePlayback.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Builds one frame per given duration and keeps a copy of each committed map, so a test can check
// what a drag reported apart from what the history made of it.
struct RetimingFixture : timelinetest::TimelineFixture {
    std::vector<FrameDurationMap> commits;
    FrameRetiming retiming {*session, [this](const FrameDurationMap& m) {
                                commits.push_back(m);
                                // The map carries the old durations, since the artwork already
                                // holds the new ones by the time a drag ends.
                                timeline->commitFrameDurations(m);
                            }};

    explicit RetimingFixture(std::vector<std::int64_t> durations) : TimelineFixture(int(durations.size()))
    {
        edit([&](Artwork& a) {
            for (std::size_t i = 0; i < durations.size(); ++i) a.frames[i].duration = durations[i];
        });
    }
    std::vector<std::int64_t> durations() const
    {
        std::vector<std::int64_t> out;
        for (const Frame& f : art().frames) out.push_back(f.duration);
        return out;
    }
    // Counts the steps applied now, so an undo lowers it and a new step raises it again.
    std::int64_t steps() const { return history().currentIndex(); }
};

using D = std::vector<std::int64_t>;

TEST(FrameRetiming, ValueTables)
{
    // The movement is cut toward zero before it is added, and the sum is held within 10 to 60000
    // ms. So -20.9 counts as -20 and gives 80, where cutting the sum 79.1 would give 79.
    EXPECT_EQ(shiftedDuration(59990, 20), 60000);
    EXPECT_EQ(shiftedDuration(30000, 0.9), 30000);
    EXPECT_EQ(shiftedDuration(100, 20.9), 120);
    EXPECT_EQ(shiftedDuration(100, -20.9), 80);
    EXPECT_EQ(shiftedDuration(40, -50), 10);
    // Two points of drag are worth one fps: 220 points take 10 fps to 10 + 110 = 120, the top. The
    // bottom is 1.
    EXPECT_DOUBLE_EQ(draggedFrameRate(10, 20), 20);
    EXPECT_DOUBLE_EQ(draggedFrameRate(10, 220), 120);
    EXPECT_DOUBLE_EQ(draggedFrameRate(10, -1000), 1);
    EXPECT_EQ(rescaledDuration(100, 10, 20), 50);
    EXPECT_EQ(rescaledDuration(100, 10, 120), 10); // 8.33 -> 8 -> floor
    EXPECT_EQ(rescaledDuration(15, 10, 20), 10); // 7.5 -> 7 -> floor
    EXPECT_EQ(rescaledDuration(100, 10, 1), 1000);
    EXPECT_EQ(rescaledDuration(5000, 10, 1), 50000);
    EXPECT_EQ(rescaledDuration(10000, 10, 1), 60000); // the ceiling of a typed duration
    // An unchanged rate must leave values outside the limits alone, or a drag that returns to its
    // start would still alter the frames.
    EXPECT_EQ(rescaledDuration(5, 200, 200), 5);
    EXPECT_DOUBLE_EQ(draggedFrameRate(200, 0), 200);
    EXPECT_EQ(frameRateText(12), "12fps");
    EXPECT_EQ(frameRateText(9.6), "10fps");
    EXPECT_EQ(frameRateText(120), "120fps");
}

TEST(FrameRetiming, GripWritesLiveAndBackAtTheStartRecordsNothing)
{
    RetimingFixture f({100, 40});
    const std::int64_t at = f.steps();
    // The arguments are where the drag began and where it is now, a movement of -50: 100 becomes
    // 50 and 40 stops at 10.
    f.retiming.gripChanged(3, -47);
    EXPECT_EQ(f.durations(), (D {50, 10}));
    // The 40 returns only because the sum starts from the remembered duration; adding to the live
    // 10 would lose it.
    f.retiming.gripChanged(3, 3);
    EXPECT_EQ(f.durations(), (D {100, 40}));
    f.retiming.gripEnded();
    ASSERT_EQ(f.commits.size(), 1u);
    // The callback runs even for a drag that came back; the empty change is dropped after it, so
    // the history stays as it was.
    EXPECT_EQ(f.commits[0], (FrameDurationMap {{0, 100}, {1, 40}}));
    EXPECT_EQ(f.steps(), at);

    f.retiming.gripChanged(0, -50);
    f.retiming.gripEnded();
    EXPECT_EQ(f.steps(), at + 1);
    EXPECT_EQ(f.lastStep(), "Adjust Frame Durations");
    f.history().undo();
    EXPECT_EQ(f.durations(), (D {100, 40}));
    // An end without a drag commits nothing.
    f.retiming.gripEnded();
    EXPECT_EQ(f.commits.size(), 2u);
}

TEST(FrameRetiming, RateDragRetimesInProportion)
{
    RetimingFixture f({100, 100, 15});
    f.retiming.rateChanged(10, 20);
    EXPECT_EQ(f.durations(), (D {50, 50, 10}));
    // The start rate is the one the drag began at, whatever fps reads now.
    f.retiming.rateChanged(20, 220);
    EXPECT_EQ(f.durations(), (D {10, 10, 10}));
    f.retiming.rateChanged(120, 400);
    EXPECT_EQ(f.durations(), (D {10, 10, 10}));
    f.retiming.rateChanged(120, -1000);
    // From 10 fps down to 1 the original durations grow tenfold, so 15 gives 150 although the live
    // value was 10.
    EXPECT_EQ(f.durations(), (D {1000, 1000, 150}));
    f.retiming.rateEnded();
    ASSERT_EQ(f.commits.size(), 1u);
    EXPECT_EQ(f.commits[0], (FrameDurationMap {{0, 100}, {1, 100}, {2, 15}}));
    EXPECT_EQ(f.lastStep(), "Adjust Frame Durations");
    // A new drag starts from the durations of now.
    f.retiming.rateChanged(1, 2);
    EXPECT_EQ(f.durations(), (D {500, 500, 75}));
    f.retiming.rateEnded();
}

TEST(FrameRetiming, LongFramesKeepTheirLengthThroughEveryDrag)
{
    // 45 s was typed as a custom duration; 5 ms came from a file.
    RetimingFixture f({45000, 100, 5});
    const std::int64_t at = f.steps();
    f.retiming.rateChanged(0.07, 20);
    EXPECT_EQ(f.durations(), (D {312, 10, 10})); // 45000 × 0.07 / 10.07, truncated
    f.retiming.rateChanged(0.07, 0);
    EXPECT_EQ(f.durations(), (D {45000, 100, 5}));
    f.retiming.rateEnded();
    EXPECT_EQ(f.steps(), at);

    f.retiming.rateChanged(2, -1000);
    // 2 fps falls to 1 and lengths double: 90000 is cut to 60000, and 5 becomes 10.
    EXPECT_EQ(f.durations(), (D {60000, 200, 10}));
    f.retiming.rateEnded();
    f.history().undo();
    EXPECT_EQ(f.durations(), (D {45000, 100, 5}));

    f.retiming.gripChanged(0, 30);
    EXPECT_EQ(f.durations(), (D {45030, 130, 35}));
    f.retiming.gripChanged(0, 0.5);
    EXPECT_EQ(f.durations(), (D {45000, 100, 5}));
    f.retiming.gripEnded();
    f.retiming.durationChanged(20000);
    EXPECT_EQ(f.durations()[0], 60000);
    f.retiming.durationEnded();
    // The undo took back the rate step, so the duration step is the only one past the start.
    EXPECT_EQ(f.steps(), at + 1);
}

TEST(FrameRetiming, ARateDragMovesOnlyTheWayItGoes)
{
    const auto withFirst = [](std::int64_t first, std::int64_t rest) {
        D frames(100, rest);
        frames[0] = first;
        return frames;
    };
    // The drag starts at the rate the corner reads for the frames.
    struct Case {
        const char* what;
        D before;
        double dx;
        D after;
    };
    const Case cases[] {
        // 0.066 fps reads "0fps": slower has nowhere to go below the floor.
        {"long frames, a little slower", {30000, 100}, -6, {30000, 100}},
        {"long frames, far slower", {30000, 100}, -400, {30000, 100}},
        // 1000 / 15050 + 1 fps: every frame shorter, the floor kept.
        {"long frames, faster", {30000, 100}, 2, {1869, 10}},
        {"10 fps to the floor", {100, 100}, -1000, {1000, 1000}},
        // A frame read from a file beyond the ceiling keeps its length
        // (1.61 fps to 1.11 fps).
        {"past the ceiling, slower", withFirst(61000, 10), -1, withFirst(61000, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RetimingFixture f(c.before);
        // For 30000 and 100 this is 1000 / 15050, about 0.066 fps, already under the 1 fps floor.
        // Raising it to the floor would shorten frames during a slower drag.
        const double fps = averageFPS(c.before);
        f.retiming.rateChanged(fps, c.dx);
        EXPECT_EQ(f.durations(), c.after);
        if (c.dx < 0)
            for (std::size_t i = 0; i < c.before.size(); ++i) {
                EXPECT_GE(f.durations()[i], c.before[i]) << "frame " << i;
            }
        f.retiming.rateEnded();
    }
}

TEST(FrameRetiming, DurationDragTargetsAndTexts)
{
    RetimingFixture f({100, 100, 100, 100, 100, 100});
    EXPECT_EQ(f.retiming.frameText(), "F1/6");
    EXPECT_EQ(f.retiming.durationText(), "100ms");
    EXPECT_EQ(f.retiming.durationHelp(), "Drag to retime this frame");
    f.edit([](Artwork& a) {
        a.selectedFrameIndices = {2, 5, 9};
        a.frames[0].duration = 80;
    });
    // Index 9 lies beyond the six frames, so it is dropped from the targets and from the count in
    // the texts.
    EXPECT_EQ(f.retiming.targetIndices(), (std::vector<int> {2, 5}));
    // The length is that of the frame shown, F1, though it is not one of the two selected.
    EXPECT_EQ(f.retiming.durationText(), "80ms \u00d7 2");
    EXPECT_EQ(f.retiming.durationHelp(), "Drag to retime all 2 selected frames");

    f.retiming.durationChanged(30.7);
    EXPECT_EQ(f.durations(), (D {80, 100, 130, 100, 100, 130}));
    f.retiming.durationEnded();
    ASSERT_EQ(f.commits.size(), 1u);
    EXPECT_EQ(f.commits[0], (FrameDurationMap {{2, 100}, {5, 100}}));
    EXPECT_EQ(f.lastStep(), "Adjust Frame Durations");

    f.edit([](Artwork& a) { a.selectedFrameIndices.clear(); });
    // Without a selection the frame shown is the target: 80 - 500 stops at 10.
    f.retiming.durationChanged(-500);
    EXPECT_EQ(f.durations(), (D {10, 100, 130, 100, 100, 130}));
    f.retiming.durationEnded();
    EXPECT_EQ(f.lastStep(), "Adjust Frame Duration");
}

} // namespace
} // namespace ferno
