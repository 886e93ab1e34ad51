// Every kind of step the editor records, made through its own tool or
// command on frame 1 of layer A of a two-frame, two-layer artwork; then
// frame 2 and layer B are made active through the timeline, and undo, redo,
// undo run through the Edit menu. Each undo must give back the whole
// document as it was before the step (every cel's picture, place, size,
// tile grid and text, every layer and frame), and each redo the document as
// the step left it, so a step that writes "the active cel" when it runs, or
// loses the cel's geometry, shows. The same again on a cel of layer A that
// was moved off the corner and grown past the canvas before the step, and
// on a tilemap layer A.

#include "StepTable.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace steptable;

// One row on one start: made on frame 1 of layer A, then undone, redone and
// undone with frame 2 of layer B active.
void checkRow(const Row& row, Start start)
{
    Table t(start);
    row.prepare(t);
    t.settle();
    const std::vector<std::string> before = stateOf(t.art());
    const std::int64_t stepsBefore = t.history().currentIndex();
    row.make(t);
    t.settle();
    // One step, or a few for a text typed word by word.
    const std::int64_t steps = t.history().currentIndex() - stepsBefore;
    ASSERT_GE(steps, 1) << "no step recorded";
    const std::vector<std::string> after = stateOf(t.art());
    ASSERT_NE(differs(after, before), "") << "the step changed nothing";

    // Frame 2 and layer B, as a click on their cell makes them active,
    // before each undo and redo from the Edit menu.
    const auto walk = [&t, steps](bool undo) {
        for (std::int64_t i = 0; i < steps; ++i) {
            t.timeline->selectTraceCell(kB, 1, ModifierFlags {});
            if (undo)
                t.session->shell().undo();
            else
                t.session->shell().redo();
        }
    };
    walk(true);
    EXPECT_EQ(differs(stateOf(t.art()), before), "") << "undo";
    walk(false);
    EXPECT_EQ(differs(stateOf(t.art()), after), "") << "redo";
    walk(true);
    EXPECT_EQ(differs(stateOf(t.art()), before), "") << "second undo";
}

class StepsKeepToTheirCels : public ::testing::TestWithParam<Start> { };

TEST_P(StepsKeepToTheirCels, UndoRedoUndoWithAnotherFrameAndLayerActive)
{
    const Start start = GetParam();
    for (const Row& row : rows()) {
        if (std::find(row.notOn.begin(), row.notOn.end(), start) != row.notOn.end()) continue;
        SCOPED_TRACE(row.name + " on a " + startName(start));
        checkRow(row, start);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, StepsKeepToTheirCels,
    ::testing::Values(Start::plain, Start::moved, Start::movedAndGrown, Start::tilemap),
    [](const ::testing::TestParamInfo<Start>& info) { return startTestName(info.param); });

} // namespace
} // namespace ferno
