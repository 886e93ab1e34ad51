/*
 * Checks an editor that changes the gradient stops of a ToolManager's gradient tool, by following
 * its edits through three results: the stops, the selected index and the history entries. Whole
 * gradients are written and compared as short strings, one letter a stop. The manager's foreground
 * colour can also reach the stops: it goes to the selected stop, or to stop 0 while the gradient
 * is untouched, so the selection and userModifiedGradient matter to the outcome. Step counts are
 * mostly compared with a base taken after the set-up.
 */
#include "tools/GradientStopEditor.h"

#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <string>

namespace ferno::testing {
namespace {

// Stops are letters: A is (1,1,1,255), B (2,2,2,255) ...
PixelColor stop(char letter)
{
    // Counting from 1 keeps plain black apart from the letters, and 'Z' gives 26.
    const auto v = std::uint8_t(letter - 'A' + 1);
    return {v, v, v, 255};
}

std::vector<PixelColor> stops(std::string_view letters)
{
    std::vector<PixelColor> out;
    for (char c : letters) out.push_back(stop(c));
    return out;
}

std::string letters(const std::vector<PixelColor>& colors)
{
    std::string out;
    // Anything but red equal to green in 1 to 26 becomes '?', so the string keeps one character a
    // stop and its length can stand for the stop count.
    for (const PixelColor& c : colors) out += c.r >= 1 && c.r <= 26 && c.r == c.g ? char('A' + c.r - 1) : '?';
    return out;
}

// The order of the members matters: the tools take pointers into the harness and the editor works
// on the tools, so each is built after, and destroyed before, what it uses.
struct EditorFixture {
    ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    GradientStopEditor editor {tools};

    explicit EditorFixture(std::string_view initial = "ABCD")
    {
        tools.historyManager = &h.history();
        tools.gradientTool.gradientColors.set(stops(initial));
    }
    std::string now() const { return letters(tools.gradientTool.gradientColors()); }
    std::optional<int> selected() const { return tools.gradientTool.selectedColorIndex(); }
    std::size_t steps() { return h.history().entries().size(); }
    std::string lastStep() { return h.history().entries().back().actionName; }
};

TEST(GradientStopEditor, ClicksSelectAddAndRemove)
{
    EditorFixture f("AB");
    // Nothing is selected and the gradient is untouched, so the colour also lands in stop 0 and
    // "AB" becomes "FB".
    f.tools.setForegroundColor(stop('F'));
    // Cleared so that the true value seen later must come from the added stop.
    f.tools.userModifiedGradient.set(false);
    const std::size_t base = f.steps();

    f.editor.tapCell(5, false); // a later empty slot: nothing
    EXPECT_EQ(f.now(), "FB");
    EXPECT_EQ(f.steps(), base);
    f.editor.tapCell(2, false); // the first empty slot appends the foreground
    EXPECT_EQ(f.now(), "FBF");
    EXPECT_EQ(f.selected(), 2);
    EXPECT_TRUE(f.tools.userModifiedGradient());
    EXPECT_EQ(f.lastStep(), "Add Gradient Stop");

    f.editor.tapCell(2, false); // the selected stop: deselect, no step
    EXPECT_FALSE(f.selected());
    f.editor.tapCell(1, false);
    EXPECT_EQ(f.selected(), 1);
    EXPECT_EQ(f.steps(), base + 1);
    EXPECT_EQ(f.tools.foregroundColor(), stop('F')); // selecting copies nothing

    // One undo takes the added stop away although two clicks followed it, because those only
    // changed the selection.
    f.h.undo();
    EXPECT_EQ(f.now(), "FB");
}

TEST(GradientStopEditor, RemovalFixesTheSelection)
{
    struct Case {
        std::string_view start;
        std::optional<int> selected;
        int removed;
        std::string_view after;
        std::optional<int> selectedAfter;
    };
    const Case cases[] = {
        {"ABCD", 2, 2, "ABD", std::nullopt}, // the selected stop
        {"ABCD", 2, 0, "BCD", 1}, // before it: moves down, still on C
        {"ABCD", 1, 3, "ABC", 1}, // after it: stays
        {"A", 0, 0, "A", 0}, // the last stop stays
        {"ABC", 0, 5, "ABC", 0}, // an empty slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " remove " + std::to_string(c.removed));
        EditorFixture f(c.start);
        f.tools.gradientTool.selectedColorIndex.set(c.selected);
        const std::size_t base = f.steps();
        f.editor.tapCell(c.removed, true);
        EXPECT_EQ(f.now(), c.after);
        EXPECT_EQ(f.selected(), c.selectedAfter);
        if (c.after == c.start) {
            EXPECT_EQ(f.steps(), base);
            continue;
        }
        EXPECT_EQ(f.lastStep(), "Remove Gradient Stop");
        f.h.undo();
        EXPECT_EQ(f.now(), c.start);
    }
}

TEST(GradientStopEditor, DuplicateSelectsTheCopyAndUndoPutsTheSelectionBack)
{
    EditorFixture f("ABC");
    // The copy goes in right after its source: B at 1 gives a second B at 2, which becomes the
    // selected stop.
    f.editor.duplicateStop(1);
    EXPECT_EQ(f.now(), "ABBC");
    EXPECT_EQ(f.selected(), 2);
    EXPECT_EQ(f.lastStep(), "Duplicate Gradient Stop");
    f.h.undo();
    EXPECT_EQ(f.now(), "ABC");
    // Undo leaves the source stop selected, though the test never selected it itself.
    EXPECT_EQ(f.selected(), 1);
    f.h.redo();
    EXPECT_EQ(f.now(), "ABBC");
    EXPECT_EQ(f.selected(), 2);

    EditorFixture full("ABCDEFGHIJKLMNOP");
    EXPECT_FALSE(full.editor.canDuplicate(0));
    const std::size_t base = full.steps();
    full.editor.duplicateStop(0);
    full.editor.tapCell(15, false); // selects; no empty slot to add to
    EXPECT_EQ(full.now(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(full.steps(), base);
}

TEST(GradientStopEditor, SetForegroundFromAStopLeavesTheSelectedStop)
{
    EditorFixture f("ABCD");
    f.editor.tapCell(1, false);
    // Stop 1 is selected, and a colour set the ordinary way would overwrite it; this path must
    // change the tool colour alone.
    f.editor.copyStopToToolColor(3, GradientStopEditor::ToolColor::foreground);
    EXPECT_EQ(f.tools.foregroundColor(), stop('D'));
    EXPECT_EQ(f.now(), "ABCD");
    EXPECT_EQ(f.lastStep(), "Set Foreground Color");
    f.editor.copyStopToToolColor(2, GradientStopEditor::ToolColor::background);
    EXPECT_EQ(f.tools.backgroundColor(), stop('C'));
    f.h.undo();
    f.h.undo();
    EXPECT_NE(f.tools.foregroundColor(), stop('D'));
    EXPECT_EQ(f.now(), "ABCD");

    // A colour the user picks still reaches the selected stop.
    f.tools.setForegroundColor(stop('Z'));
    // Stop 1 is still selected after both undos, so Z replaces B.
    EXPECT_EQ(f.now(), "AZCD");

    // Untouched gradient: stop 0 does not follow a stop copied from the strip either.
    EditorFixture fresh("ABCD");
    ASSERT_FALSE(fresh.tools.userModifiedGradient());
    fresh.editor.copyStopToToolColor(2, GradientStopEditor::ToolColor::foreground);
    fresh.editor.copyStopToToolColor(9, GradientStopEditor::ToolColor::foreground); // no stop: nothing
    EXPECT_EQ(fresh.tools.foregroundColor(), stop('C'));
    EXPECT_EQ(fresh.now(), "ABCD");
}

TEST(GradientStopEditor, DragMovesOrDuplicatesLiveAndRecordsOneStepAtTheDrop)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> path; // (cell, shift)
        std::string_view after;
        const char* step; // nullptr: none
        std::optional<int> dragged;
    };
    // A move takes B out and puts it at the cell, the first empty cell counting as the end. With
    // shift, all cells from the start to the target hold B and the others keep their order around
    // them: 1 to 3 gives A, BBB, CD, and 1 to 0 gives BB, ACD. At 15 the three other stops still
    // need room among sixteen, so thirteen Bs end at index 13.
    const Case cases[] = {
        {"move to 3", {{2, false}, {3, false}}, "ACDB", "Reorder Gradient Stops", 3},
        {"move to the first empty slot", {{4, false}}, "ACDB", "Reorder Gradient Stops", 3},
        {"move past the first empty slot", {{5, false}}, "ABCD", nullptr, 1},
        {"duplicate to 3", {{3, true}}, "ABBBCD", "Duplicate Gradient Stop", 3},
        {"duplicate then back over 1", {{3, true}, {1, true}}, "ABCD", nullptr, 1},
        {"duplicate leftwards", {{0, true}}, "BBACD", "Duplicate Gradient Stop", 0},
        {"duplicate to 15 keeps the other stops", {{15, true}}, "ABBBBBBBBBBBBBCD", "Duplicate Gradient Stop", 13},
        {"out of the strip", {{16, false}, {16, true}}, "ABCD", nullptr, 1},
        {"back to the start", {{2, false}, {1, false}}, "ABCD", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f("ABCD");
        const std::size_t base = f.steps();
        ASSERT_TRUE(f.editor.beginStopDrag(1));
        EXPECT_EQ(f.selected(), 1);
        for (auto [cell, shift] : c.path) f.editor.dragEntered(cell, shift);
        // Copies are not piled up along the way: those made at 3 are gone once the drag is back
        // over 1.
        EXPECT_EQ(f.now(), c.after);
        EXPECT_LE(f.now().size(), 16u);
        EXPECT_EQ(f.editor.draggedIndex(), c.dragged);
        EXPECT_EQ(f.selected(), c.dragged); // the selection travels with the stop
        EXPECT_EQ(f.steps(), base); // nothing during the drag
        // The drop records the whole path as one step, or none if the stops are as they began.
        f.editor.finishStopDrag();
        EXPECT_FALSE(f.editor.isDraggingStop());
        if (!c.step) {
            EXPECT_EQ(f.steps(), base);
            continue;
        }
        ASSERT_EQ(f.steps(), base + 1);
        EXPECT_EQ(f.lastStep(), c.step);
        f.h.undo();
        EXPECT_EQ(f.now(), "ABCD");
        f.h.redo();
        EXPECT_EQ(f.now(), c.after);
    }
}

TEST(GradientStopEditor, NoDragStateOutsideADragBegunHere)
{
    EditorFixture f("ABCD");
    EXPECT_FALSE(f.editor.beginStopDrag(6)); // an empty slot starts nothing
    f.editor.dragEntered(3, false); // e.g. a palette drag passing over
    EXPECT_EQ(f.now(), "ABCD");

    // A drag that ended elsewhere was finished when it returned: a later
    // drag over the strip moves nothing.
    ASSERT_TRUE(f.editor.beginStopDrag(0));
    f.editor.dragEntered(2, false);
    f.editor.finishStopDrag();
    EXPECT_EQ(f.lastStep(), "Reorder Gradient Stops");
    // Were the drag still open, this would give BCDA.
    f.editor.dragEntered(3, false);
    EXPECT_EQ(f.now(), "BCAD");
}

TEST(GradientStopEditor, DroppedSwatchesOverwriteThenAppend)
{
    struct Case {
        std::string_view start;
        std::string_view dropped;
        int cell;
        std::string_view after;
    };
    // Writing starts at the cell, or after the last stop if the cell is empty, and goes on past
    // the end until sixteen stops are reached: XYZ at 14 of fifteen replaces O, adds Y and loses
    // Z. Cell 16 is outside the strip.
    const Case cases[] = {
        {"ABC", "XYZ", 1, "AXYZ"},
        {"ABC", "XYZ", 9, "ABCXYZ"}, // continues after the last stop, no gaps
        {"ABCDEFGHIJKLMNO", "XYZ", 14, "ABCDEFGHIJKLMNXY"},
        {"ABC", "", 0, "ABC"},
        {"ABC", "BC", 1, "ABC"}, // no change, no step
        {"ABC", "X", 16, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dropped) + " on " + std::to_string(c.cell));
        EditorFixture f(c.start);
        f.tools.gradientTool.selectedColorIndex.set(0);
        const std::size_t base = f.steps();
        f.editor.applyDroppedSwatches(stops(c.dropped), c.cell);
        EXPECT_EQ(f.now(), c.after);
        EXPECT_EQ(f.selected(), 0);
        if (c.after == c.start) {
            EXPECT_EQ(f.steps(), base);
            continue;
        }
        EXPECT_EQ(f.lastStep(), "Palette to Gradient");
        EXPECT_TRUE(f.tools.userModifiedGradient());
        f.h.undo();
        EXPECT_EQ(f.now(), c.start);
    }
}

TEST(GradientStopEditor, WithoutHistoryEditsStillHappen)
{
    EditorFixture f("ABC");
    f.tools.historyManager = nullptr;
    // The copy at 1 is taken out again by the next line, so the stops are back at ABC before the
    // drag.
    f.editor.duplicateStop(0);
    f.editor.tapCell(1, true);
    f.editor.copyStopToToolColor(2, GradientStopEditor::ToolColor::foreground);
    EXPECT_EQ(f.now(), "ABC");
    EXPECT_EQ(f.tools.foregroundColor(), stop('C'));
    ASSERT_TRUE(f.editor.beginStopDrag(0));
    f.editor.dragEntered(2, false);
    f.editor.finishStopDrag();
    EXPECT_EQ(f.now(), "BCA");
}

TEST(GradientStopEditor, RowActions)
{
    EditorFixture f("ABCD");
    f.tools.gradientTool.selectedColorIndex.set(0);
    const std::size_t base = f.steps();
    // The index stays at 0 while the stops move under it, so D is selected afterwards instead of
    // A; no step is recorded.
    f.editor.reverse();
    EXPECT_EQ(f.now(), "DCBA");
    EXPECT_EQ(f.selected(), 0);
    EXPECT_EQ(f.steps(), base);

    // A preview has at least two colours: a lone stop is doubled, and with none the foreground and
    // background stand in.
    EXPECT_EQ(f.editor.previewColors(), stops("DCBA"));
    f.tools.gradientTool.gradientColors.set(stops("C"));
    EXPECT_EQ(f.editor.previewColors(), stops("CC"));
    f.tools.gradientTool.gradientColors.set({});
    f.editor.reverse();
    EXPECT_EQ(f.editor.previewColors(), (std::vector {f.tools.foregroundColor(), f.tools.backgroundColor()}));

    struct Case {
        double value;
        int stops;
        int intensity;
    };
    // Values are cut to a whole number and held to 0...9 for stops and 0...10 for intensity: 4.9
    // gives 4 for both, 12 gives 9 and 10.
    for (const Case& c : {Case {12, 9, 10}, Case {-3, 0, 0}, Case {4.9, 4, 4}, Case {11, 9, 10}, Case {9.5, 9, 9}}) {
        SCOPED_TRACE(c.value);
        f.editor.setSmoothStops(c.value);
        f.editor.setNoiseIntensity(c.value);
        // Manager and tool each hold a copy of the setting, and the editor has to write both.
        EXPECT_EQ(f.tools.gradientSmoothStops(), c.stops);
        EXPECT_EQ(f.tools.gradientTool.smoothStops(), c.stops);
        EXPECT_EQ(f.tools.gradientNoiseIntensity(), c.intensity);
        EXPECT_EQ(f.tools.gradientTool.noiseIntensity(), c.intensity);
    }
    // The same count again tells nobody, yet brings a drifted tool back in line.
    f.tools.gradientTool.smoothStops.set(3);
    int heard = 0;
    ScopedConnection watch(
        f.tools.gradientSmoothStops.changed, f.tools.gradientSmoothStops.changed.connect([&] { ++heard; }));
    // The loop ended on 9.5, so the manager already holds 9 and sends no notice, while the tool's
    // 3 is replaced.
    f.editor.setSmoothStops(9);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(f.tools.gradientTool.smoothStops(), 9);

    EXPECT_TRUE(f.editor.setDitherPattern("Smooth"));
    EXPECT_EQ(f.tools.gradientTool.ditherPattern(), GradientTool::DitherPattern::smooth);
    // The literal is split because a hex escape takes in every hex digit after it, and the 2 would
    // become part of the escape. An unknown name returns false and keeps the current pattern.
    EXPECT_FALSE(f.editor.setDitherPattern("Bayer 2\xC3\x97"
                                           "2"));
    EXPECT_EQ(f.tools.gradientDitherPattern(), GradientTool::DitherPattern::smooth);
    EXPECT_TRUE(f.editor.setPreviewMode("Line"));
    EXPECT_EQ(f.tools.gradientTool.previewMode(), GradientTool::PreviewMode::line);
    EXPECT_FALSE(f.editor.setPreviewMode("Preview"));
    EXPECT_TRUE(f.editor.setApplicationMode("Effect"));
    EXPECT_EQ(f.tools.gradientTool.applicationMode(), GradientTool::ApplicationMode::effect);
    int modeNotices = 0;
    auto& modeChanged = f.tools.gradientTool.applicationMode.changed;
    ScopedConnection modeWatch(modeChanged, modeChanged.connect([&] { ++modeNotices; }));
    // Choosing the current mode again succeeds without a notice; an unknown name fails, also
    // without one.
    EXPECT_TRUE(f.editor.setApplicationMode("Effect"));
    EXPECT_FALSE(f.editor.setApplicationMode("Paint"));
    EXPECT_EQ(modeNotices, 0);
    EXPECT_EQ(f.steps(), base);
}

TEST(GradientStopEditor, PresetApplyIsOneSetGradientStepThatRestoresTheSelection)
{
    EditorFixture f("ABC");
    f.tools.gradientTool.selectedColorIndex.set(1);
    f.tools.userModifiedGradient.set(false);
    const std::size_t base = f.steps();

    f.tools.applyGradientPreset(stops("XY"));
    EXPECT_EQ(f.now(), "XY");
    EXPECT_FALSE(f.selected());
    EXPECT_TRUE(f.tools.userModifiedGradient());
    ASSERT_EQ(f.steps(), base + 1);
    EXPECT_EQ(f.lastStep(), "Set Gradient");
    EXPECT_EQ(f.h.history().entries().back().iconName, "rectangle.righthalf.inset.filled");

    // Undo brings back stops and selection but not the flag, which stays set; clearing it by hand
    // lets the redo show that it sets it again.
    f.h.history().undo();
    EXPECT_EQ(f.now(), "ABC");
    EXPECT_EQ(f.selected(), 1);
    EXPECT_TRUE(f.tools.userModifiedGradient()) << "undo leaves the stops the user's own";
    f.tools.userModifiedGradient.set(false);
    f.h.history().redo();
    EXPECT_EQ(f.now(), "XY");
    EXPECT_FALSE(f.selected());
    EXPECT_TRUE(f.tools.userModifiedGradient());
    // The colours no longer flow into the stops.
    f.tools.setForegroundColor(stop('F'));
    // With the flag set and no stop selected, F reaches no stop, unlike in the first test, where
    // it replaced stop 0.
    EXPECT_EQ(f.now(), "XY");

    // With swatch history off the stops still change and nothing is recorded.
    f.h.settings().setHistoryRecordSwatches(false);
    const std::size_t now = f.steps();
    f.tools.applyGradientPreset(stops("QRS"));
    EXPECT_EQ(f.now(), "QRS");
    EXPECT_EQ(f.steps(), now);

    // Without a history manager, likewise.
    f.tools.historyManager = nullptr;
    f.tools.applyGradientPreset(stops("AB"));
    EXPECT_EQ(f.now(), "AB");
}

} // namespace
} // namespace ferno::testing
