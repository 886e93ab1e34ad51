/*
 * Builds the frame header menu for several pairs of clicked frame and selection, runs its rows and
 * compares what they called. A recorder supplies the callbacks, and each one appends a string, so
 * a single comparison covers which actions ran, on which frames and in what order. Rows are found
 * by their title, which makes the exact wording part of what is tested.
 */
#include "kit/MenuModels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno {
namespace {

// Records what the chosen items ran, as "command:frames[:ms]".
struct MenuRecorder {
    std::vector<std::string> ran;
    // Joins with commas and no trailing one: {1, 2, 5} gives "1,2,5", and an empty list gives an
    // empty string.
    static std::string list(const std::vector<int>& frames)
    {
        std::string out;
        for (const int f : frames) out += (out.empty() ? "" : ",") + std::to_string(f);
        return out;
    }
    // The callbacks capture this, so the recorder has to stay alive and in place for as long as
    // the rows built from them can run.
    FrameHeaderMenuActions actions()
    {
        FrameHeaderMenuActions a;
        a.duplicateFrame = [this](int f) { ran.push_back("duplicate:" + std::to_string(f)); };
        a.insertFrameAfter = [this](int f) { ran.push_back("insert:" + std::to_string(f)); };
        a.reverseFrames = [this](const std::vector<int>& fs) { ran.push_back("reverse:" + list(fs)); };
        a.deleteFrames = [this](const std::vector<int>& fs) { ran.push_back("delete:" + list(fs)); };
        a.setDuration = [this](const std::vector<int>& fs, std::int64_t ms) {
            ran.push_back("duration:" + list(fs) + ":" + std::to_string(ms));
        };
        a.openCustomDuration = [this](const std::vector<int>& fs) { ran.push_back("custom:" + list(fs)); };
        return a;
    }
};

// The result points into rows, so the vector must outlive it. A missing title throws, which fails
// the test instead of returning a dangling row.
const StyledMenuRow& row(const std::vector<StyledMenuRow>& rows, const std::string& title)
{
    for (const StyledMenuRow& r : rows)
        if (r.title == title) return r;
    throw std::runtime_error("no row " + title);
}

bool has(const std::vector<StyledMenuRow>& rows, const std::string& prefix)
{
    // rfind with position 0 can only match at the start, so this is a plain prefix test.
    for (const StyledMenuRow& r : rows)
        if (r.title.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(FrameHeaderMenu, TargetsAreTheSelectionButOneFrameActionsTheClickedFrame)
{
    // Frames count from 0 here and from 1 in captions. Frames 1, 2 and 5 add up to 100 + 100 + 50
    // = 250 ms. Index 9 lies past these eight entries, and its caption is expected to show 100 ms.
    const std::vector<std::int64_t> durations {100, 100, 100, 120, 100, 50, 100, 100};
    struct Case {
        int clicked;
        std::set<int> selected;
        std::string caption;
        std::vector<std::string> ran; // duplicate, insert, delete, 24 fps, custom, reset
    };
    const Case cases[] = {
        {3, {}, "Frame 4 (120ms)",
            {"duplicate:3", "insert:3", "delete:3", "duration:3:42", "custom:3", "duration:3:100"}},
        {0, {1, 2, 5}, "3 frames selected (250ms)",
            {"duplicate:0", "insert:0", "delete:1,2,5", "duration:1,2,5:42", "custom:1,2,5", "duration:1,2,5:100"}},
        // One other frame selected: the caption and "Delete Frame" name the
        // clicked frame, the durations go to the selected one.
        {2, {6}, "Frame 3 (100ms)",
            {"duplicate:2", "insert:2", "delete:2", "duration:6:42", "custom:6", "duration:6:100"}},
        {9, {}, "Frame 10 (100ms)",
            {"duplicate:9", "insert:9", "delete:9", "duration:9:42", "custom:9", "duration:9:100"}},
    };
    for (const Case& c : cases) {
        MenuRecorder recorder;
        const auto rows = frameHeaderMenu(c.clicked, durations, c.selected, recorder.actions());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].kind, StyledMenuRow::Kind::caption);
        EXPECT_EQ(rows[0].title, c.caption);
        EXPECT_EQ(has(rows, "Reverse "), c.selected.size() >= 2) << c.caption;
        // The count is fixed at 3, so a case with two or more selected frames has to select
        // exactly three.
        const std::string remove = c.selected.size() >= 2 ? "Delete 3 Frames" : "Delete Frame";
        for (const char* title : {"Duplicate Frame", "Insert Frame After"}) row(rows, title).action();
        row(rows, remove).action();
        // One frame at 24 fps lasts 1000 / 24 = 41.67 ms, rounded to 42.
        row(rows, "42ms (24fps)").action();
        row(rows, "Custom\u2026").action();
        row(rows, "Reset to Default").action();
        EXPECT_EQ(recorder.ran, c.ran) << c.caption;
        EXPECT_TRUE(row(rows, remove).isDestructive);
        EXPECT_EQ(row(rows, "Duplicate Frame").iconSize, 11);
    }
}

TEST(FrameHeaderMenu, DeleteIsDisabledForTheOnlyFrame)
{
    MenuRecorder recorder;
    // One duration means one frame, so deleting it would leave none.
    const auto rows = frameHeaderMenu(0, {100}, {}, recorder.actions());
    EXPECT_TRUE(row(rows, "Delete Frame").disabled);
    EXPECT_FALSE(row(rows, "Duplicate Frame").disabled);
    EXPECT_EQ(frameDurationPresets.size(), 6u);
}

} // namespace
} // namespace ferno
