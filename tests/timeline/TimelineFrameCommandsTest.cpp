/*
 * Runs the commands that move, reverse, delete, duplicate and insert timeline frames, directly and
 * through the frame header menu. The fixture names its frames A, B, C and so on, so order() shows
 * a rearrangement as a string. Most tests call the controller, then check order, active frame,
 * step title and entry count; several also undo and redo, comparing whole artworks as bytes. The
 * stops counter and the posted mutation notifications show the side effects of a command,
 * including that a refused delete does not stop playback.
 */
#include "TimelineTestSupport.h"

#include "documents/DocumentNotifications.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::artworkBytes;
using timelinetest::TimelineFixture;

TEST(TimelineFrames, MoveCarriesSelectionActiveFrameAndLabelsAndUndoes)
{
    TimelineFixture f(6);
    f.edit([](Artwork& a) {
        Cycle label;
        label.name = "walk";
        label.frameRange = {1, 2}; // B and C
        a.cycles.push_back(label);
        a.selectedFrameIndices = {1, 2};
    });
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    const std::string before = artworkBytes(f.art());

    // The target is a gap in the order before the move: 5 lies between E and F. Taking out B and C
    // leaves ADEF and shifts that gap to 3, so the pair lands on indices 3 and 4, and the
    // selection, the active frame and the label range must all follow.
    f.timeline->moveFrames({1, 2}, 5);
    EXPECT_EQ(f.order(), "ADEBCF");
    EXPECT_EQ(f.art().selectedFrameIndices, (std::set<int> {3, 4}));
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    EXPECT_EQ(f.art().cycles[0].frameRange.lower, 3);
    EXPECT_EQ(f.art().cycles[0].frameRange.upper, 4);
    EXPECT_EQ(f.lastStep(), "Move 2 Frames");
    EXPECT_EQ(f.stops, 0); // the header drag stopped playback already
    ASSERT_EQ(mutated.seen.size(), 1u);
    EXPECT_EQ(mutatedAspect(mutated.seen[0]), "frames");
    EXPECT_EQ(mutatedDocumentID(mutated.seen[0]), f.session->id());
    const std::string after = artworkBytes(f.art());

    f.history().undo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "");
    f.history().redo();
    EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), after), "");
    // Undo and redo each post the notification once, like the move itself.
    EXPECT_EQ(mutated.seen.size(), 3u);
}

TEST(TimelineFrames, MoveTable)
{
    struct Case {
        std::vector<int> frames;
        int target;
        std::string order; // empty: refused, nothing recorded
    };
    // Targets count gaps in the old order. For frames 0 and 2 with target 4, removing A and C
    // leaves BDE, the gap before E becomes 2, and the result is BDACE. One missing index refuses
    // the whole move, unlike reverse and duration changes, which drop such indices and go on with
    // the rest.
    const Case cases[] = {
        {{1}, 3, "ACBDE"},
        {{3}, 1, "ADBCE"},
        {{0, 2}, 4, "BDACE"},
        {{1}, 99, "ACDEB"}, // past the end: appended
        {{1, 2}, 2, ""}, // dropped on itself
        {{1, 7}, 3, ""}, // a frame that does not exist
        {{}, 3, ""},
    };
    for (const Case& c : cases) {
        TimelineFixture f(5);
        f.timeline->moveFrames(c.frames, c.target);
        EXPECT_EQ(f.order(), c.order.empty() ? "ABCDE" : c.order) << c.target;
        EXPECT_EQ(f.history().entryCount(), c.order.empty() ? 0 : 1) << c.target;
    }
}

TEST(TimelineFrames, ReverseDeleteAndTheirNames)
{
    {
        TimelineFixture f(5);
        // Index 9 is dropped and the order of the arguments does not matter. Positions 1, 3 and 4
        // hold B, D and E and receive E, D and B; C is not listed and keeps its place.
        f.timeline->reverseFrames({4, 1, 3, 9});
        EXPECT_EQ(f.order(), "AECDB");
        EXPECT_EQ(f.lastStep(), "Reverse Frames");
        EXPECT_EQ(f.stops, 1);
        f.timeline->reverseFrames({2, 7});
        EXPECT_EQ(f.history().entryCount(), 1); // one valid index
    }
    {
        TimelineFixture f(5, 1, 4);
        f.edit([](Artwork& a) {
            a.selectedFrameIndices = {1, 3};
            a.selectedTraceCoordinates = {{0, 2}};
        });
        // E was active at index 4. With two earlier frames gone it stands at 2, and the active
        // index must point there. Frame and cel selections hold indices from before the delete, so
        // both are emptied.
        f.timeline->deleteFrames({1, 3});
        EXPECT_EQ(f.order(), "ACE");
        EXPECT_EQ(f.art().activeFrameIndex, 2);
        EXPECT_EQ(f.lastStep(), "Delete 2 Frames");
        EXPECT_TRUE(f.art().selectedFrameIndices.empty());
        EXPECT_TRUE(f.art().selectedTraceCoordinates.empty());
    }
    {
        TimelineFixture f(4);
        const std::string before = artworkBytes(f.art());
        // An artwork keeps at least one frame: asked to delete all four, the command spares the
        // first, and the title counts the three really removed.
        f.timeline->deleteFrames({0, 1, 2, 3});
        EXPECT_EQ(f.order(), "A");
        EXPECT_EQ(f.lastStep(), "Delete 3 Frames");
        f.history().undo();
        EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "");
        f.timeline->deleteFrames({2});
        EXPECT_EQ(f.lastStep(), "Delete Frame");
    }
    {
        TimelineFixture f(1);
        f.timeline->deleteFrames({0});
        EXPECT_EQ(f.history().entryCount(), 0);
        EXPECT_EQ(f.stops, 0);
    }
}

TEST(TimelineFrames, DuplicateAndInsertAfterMakeTheNewFrameActive)
{
    TimelineFixture f(3);
    editortest::Posts mutated(f.env.center(), documentMutatedNotification);
    f.timeline->duplicateFrame(1);
    ASSERT_EQ(f.art().frames.size(), 4u);
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    // The copy needs ids of its own for both the frame and its cel, while the picture stays the
    // same.
    EXPECT_NE(f.art().frames[2].id, f.art().frames[1].id);
    EXPECT_NE(f.cel(0, 2)->id, f.cel(0, 1)->id);
    EXPECT_EQ(f.cel(0, 2)->image.pixel(1, 0), f.cel(0, 1)->image.pixel(1, 0));
    f.timeline->addFrame(3);
    ASSERT_EQ(f.art().frames.size(), 5u);
    EXPECT_EQ(f.art().activeFrameIndex, 4);
    EXPECT_EQ(f.art().frames[4].duration, f.art().frames[3].duration);
    EXPECT_EQ(f.lastStep(), "Add Frame");
    EXPECT_EQ(f.stops, 2);
    f.history().undo();
    EXPECT_EQ(f.art().frames.size(), 4u);
    EXPECT_EQ(mutated.seen.size(), 3u); // duplicate, add, undo
    f.timeline->addFrame(9);
    EXPECT_EQ(f.history().entryCount(), 2); // the redo tail was not cut
}

TEST(TimelineFrames, HeaderMenuOfOneFrameAndOfASelection)
{
    TimelineFixture f(6);
    // Frame index 2 selected, right-click on frame index 4: the menu names
    // frame 5 and its "Delete Frame" removes the clicked frame.
    f.timeline->selectFrames({2});
    auto rows = f.timeline->frameHeaderMenu(4);
    EXPECT_EQ(rows[0].title, "Frame 5 (140ms)");
    // Returns the row by value, so a row found here stays usable after the list it came from is
    // replaced. A missing title is reported with ADD_FAILURE because a fatal assertion cannot be
    // used in a function that returns a value.
    const auto find = [&](const std::vector<StyledMenuRow>& list, const std::string& title) {
        for (const StyledMenuRow& row : list)
            if (row.title == title) return row;
        ADD_FAILURE() << "no row " << title;
        return StyledMenuRow {};
    };
    const StyledMenuRow remove = find(rows, "Delete Frame");
    EXPECT_TRUE(remove.isDestructive);
    EXPECT_FALSE(remove.disabled);
    remove.action();
    EXPECT_EQ(f.order(), "ABCDF");

    // Three frames selected: counts and totals, reverse and delete act on them.
    f.timeline->selectFrames({1, 2, 4});
    // The click is on frame 0, outside the selection, yet with several frames selected the menu
    // acts on the selection. With only one selected, as above, it acts on the clicked frame.
    rows = f.timeline->frameHeaderMenu(0);
    EXPECT_EQ(rows[0].title, "3 frames selected (380ms)"); // B, C and F: 110 + 120 + 150
    find(rows, "Reverse 3 Frames").action();
    EXPECT_EQ(f.order(), "AFCDB");
    const std::vector<std::string> expected {"Frame", "", "Duplicate Frame", "Insert Frame After", "Reverse 3 Frames",
        "Delete 3 Frames", "", "Set Duration", "17ms (60fps)", "33ms (30fps)", "42ms (24fps)", "83ms (12fps)",
        "100ms (10fps)", "1000ms (1fps)", "Custom\u2026", "Reset to Default"};
    ASSERT_EQ(rows.size(), expected.size());
    // Starts at 1 because the first title carries a count and a total and was compared above; the
    // "Frame" entry only holds its place.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].title, expected[i]);
    find(rows, "42ms (24fps)").action();
    EXPECT_EQ(f.lastStep(), "Set Duration (3 frames)");
    EXPECT_EQ(f.art().frames[4].duration, 42);
    find(rows, "Custom\u2026").action();
    EXPECT_TRUE(f.timeline->showCustomDurationAlert);
    EXPECT_EQ(f.timeline->customDurationMessage(), "Set duration for 3 frames (1\u201360000ms).");
    // These frames were just set to 42, so the field does not take its text from them: for several
    // frames it starts at 100, while for a single frame it shows that frame's duration.
    EXPECT_EQ(f.timeline->customDurationInput, "100");

    TimelineFixture single(1);
    const auto one = single.timeline->frameHeaderMenu(0);
    EXPECT_TRUE(find(one, "Delete Frame").disabled);
}

// Every frame command undone gives back the artwork it started from, byte
// for byte, and redone gives back what it made.
TEST(TimelineFrames, UndoAndRedoAreByteEqual)
{
    using Run = std::function<void(TimelineController&)>;
    const std::pair<const char*, Run> commands[] = {
        {"move",
            [](TimelineController& t) {
                t.moveFrames({0, 2}, 4);
            }},
        {"duplicate", [](TimelineController& t) { t.duplicateFrame(1); }},
        {"add", [](TimelineController& t) { t.addFrame(2); }},
        {"reverse",
            [](TimelineController& t) {
                t.reverseFrames({0, 1, 4});
            }},
        {"delete",
            [](TimelineController& t) {
                t.deleteFrames({1, 3});
            }},
        {"duration",
            [](TimelineController& t) {
                t.setFrameDuration({0, 3}, 42);
            }},
    };
    for (const auto& [name, run] : commands) {
        TimelineFixture f(5);
        // The label over frames 1 to 3 gives the commands a frame range that undo and redo must
        // also bring back exactly.
        f.edit([](Artwork& a) {
            Cycle label;
            label.frameRange = {1, 3};
            a.cycles.push_back(label);
        });
        const std::string before = artworkBytes(f.art());
        run(*f.timeline);
        ASSERT_EQ(f.history().entryCount(), 1) << name;
        const std::string after = artworkBytes(f.art());
        // Without this check a command that recorded a step but changed nothing would pass both
        // comparisons below.
        EXPECT_NE(after, before) << name;
        f.history().undo();
        EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), before), "") << name;
        f.history().redo();
        EXPECT_EQ(timelinetest::bytesDiffer(artworkBytes(f.art()), after), "") << name;
    }
}

} // namespace
} // namespace ferno
