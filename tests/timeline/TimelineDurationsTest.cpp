/*
 * Exercises the three ways a timeline changes frame durations: the custom duration dialog, a
 * direct set over a group of frames, and the commit that ends a drag. Each test starts from
 * fixture frames lasting 100, 110, 120 ms and so on, and prepares special cases with edit, which
 * records no history step. It then calls the controller and reads the result back from artwork and
 * history. The dialog has an order: opening fills the targets and the text, and applying or
 * cancelling empties the targets.
 */
#include "TimelineTestSupport.h"

#include "commands/FrameDurationCommands.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::artworkBytes;
using timelinetest::TimelineFixture;

TEST(TimelineDurations, CustomDurationInputs)
{
    struct Case {
        const char* typed;
        std::optional<std::int64_t> set; // none: nothing changes
    };
    // One leading plus is accepted, but a space, a separator or a decimal point rejects the whole
    // text. The two ends of the range differ: 99999 is lowered to 60000, while 0 and -5 are
    // refused rather than raised to 1.
    const Case cases[] = {
        {"80", 80}, {"+80", 80}, {" 80", std::nullopt}, {"80 ", std::nullopt}, {"8.0", std::nullopt},
        {"8 0", std::nullopt}, {"8,000", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt},
        {"+-5", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"99999", 60000},
        {"99999999999999999999", std::nullopt}, // does not fit 64 bits
    };
    for (const Case& c : cases) {
        TimelineFixture f(3);
        f.timeline->openCustomDurationDialog({0, 2});
        f.timeline->customDurationInput = c.typed;
        f.timeline->applyCustomDuration();
        EXPECT_TRUE(f.timeline->customDurationTargets().empty()) << c.typed;
        EXPECT_FALSE(f.timeline->showCustomDurationAlert);
        EXPECT_EQ(f.timeline->customDurationInput, c.typed); // the field keeps its text
        // The fallbacks 100 and 120 are the fixture's own durations for frames 0 and 2, so a
        // refused input must leave both as they were.
        EXPECT_EQ(f.art().frames[0].duration, c.set.value_or(100)) << c.typed;
        EXPECT_EQ(f.art().frames[2].duration, c.set.value_or(120)) << c.typed;
        EXPECT_EQ(f.history().entryCount(), c.set ? 1 : 0) << c.typed;
    }
}

TEST(TimelineDurations, AlertTextsAndCancel)
{
    TimelineFixture f(4);
    f.edit([](Artwork& a) { a.frames[1].duration = 250; });
    f.timeline->openCustomDurationDialog({1});
    EXPECT_EQ(f.timeline->customDurationInput, "250");
    EXPECT_EQ(f.timeline->customDurationMessage(), "Set duration in milliseconds (1\u201360000).");
    f.timeline->cancelCustomDuration();
    EXPECT_TRUE(f.timeline->customDurationTargets().empty());
    f.timeline->openCustomDurationDialog({0, 1, 3});
    EXPECT_EQ(f.timeline->customDurationInput, "100");
    EXPECT_EQ(f.timeline->customDurationMessage(), "Set duration for 3 frames (1\u201360000ms).");
    f.timeline->openCustomDurationDialog({9}); // no such frame
    EXPECT_EQ(f.timeline->customDurationInput, "100");
    f.timeline->applyCustomDuration();
    EXPECT_EQ(f.history().entryCount(), 0);
}

TEST(TimelineDurations, SetRecordsOnlyAChangeAndUndoesEachFrame)
{
    TimelineFixture f(3);
    f.edit([](Artwork& a) { a.frames[2].duration = 50; });
    // Index 7 is dropped. The title counts the two existing frames, although frame 0 already lasts
    // 100 and only frame 2 changes, from 50.
    f.timeline->setFrameDuration({0, 2, 7}, 100);
    EXPECT_EQ(f.lastStep(), "Set Duration (2 frames)");
    EXPECT_EQ(f.art().frames[2].duration, 100);
    f.history().undo();
    EXPECT_EQ(f.art().frames[0].duration, 100);
    EXPECT_EQ(f.art().frames[2].duration, 50);
    f.history().redo();
    f.timeline->setFrameDuration({0, 2}, 100); // unchanged
    f.timeline->setFrameDuration({5}, 20); // no such frame
    EXPECT_EQ(f.history().entryCount(), 1);
    f.timeline->setFrameDuration({1}, 20);
    EXPECT_EQ(f.lastStep(), "Set Frame Duration");
}

TEST(TimelineDurations, DragCommitRecordsTheChangedFramesOnly)
{
    TimelineFixture f(5);
    // Durations before the drag, keyed by frame index; the commit compares them with the artwork's
    // present values.
    std::map<int, std::int64_t> start;
    for (int i = 0; i < 5; ++i) start[i] = f.art().frames[std::size_t(i)].duration;
    f.timeline->commitFrameDurations(start); // ended where it began
    EXPECT_EQ(f.history().entryCount(), 0);

    const std::string before = artworkBytes(f.art());
    f.edit([](Artwork& a) {
        for (Frame& frame : a.frames) frame.duration += 30; // the live drag
    });
    const std::string after = artworkBytes(f.art());
    f.timeline->commitFrameDurations(start);
    EXPECT_EQ(f.lastStep(), "Adjust Frame Durations");
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), after), ""); // the commit writes nothing
    f.history().undo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "");
    f.history().redo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), after), "");

    // Frame 3 went from 130 to 160 in the drag, so a start of 160 against the present 7 is one
    // real change. Index 9 has no frame and is left out, which makes the title singular.
    f.edit([](Artwork& a) { a.frames[3].duration = 7; });
    f.timeline->commitFrameDurations({{3, 160}, {9, 1}});
    EXPECT_EQ(f.history().entryCount(), 2);
    EXPECT_EQ(f.lastStep(), "Adjust Frame Duration");
}

TEST(TimelineDurations, UndoChangesNothingOnceItsFramesMoved)
{
    TimelineFixture f(3);
    f.timeline->setFrameDuration({0}, 40);
    // The frames reorder outside this history: the step no longer finds frame 0.
    f.edit([](Artwork& a) { std::swap(a.frames[0], a.frames[1]); });
    // The 40 ms frame now stands at index 1. An undo that went by index alone would write 100 into
    // the other frame.
    const std::string moved = artworkBytes(f.art());
    f.history().undo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), moved), "");
}

} // namespace
} // namespace ferno
