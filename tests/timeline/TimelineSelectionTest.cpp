#include "TimelineTestSupport.h"

#include "timeline/TimelineToolbarActions.h"
#include "timeline/TraceCellState.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;

constexpr ModifierFlags none {};
constexpr ModifierFlags shift {ModifierFlags::shift};
constexpr ModifierFlags cmd {ModifierFlags::command};
constexpr ModifierFlags alt {ModifierFlags::option};

std::set<int> range(int lo, int hi)
{
    std::set<int> out;
    for (int i = lo; i <= hi; ++i) out.insert(i);
    return out;
}

// The centre of column f in the header or the grid.
double col(int f)
{
    return f * 32 + 16;
}
GridPoint cell(int row, int frame)
{
    return {col(frame), row * 32.0 + 16};
}

TEST(TimelineFrameHeader, ClicksByModifier)
{
    TimelineFixture f(8);
    f.timeline->handleFrameHeaderClick(2, none);
    f.timeline->handleFrameHeaderClick(5, shift);
    EXPECT_EQ(f.art().selectedFrameIndices, range(2, 5));
    EXPECT_EQ(f.art().activeFrameIndex, 2);
    f.timeline->handleFrameHeaderClick(0, shift);
    EXPECT_EQ(f.art().selectedFrameIndices, range(0, 2));
    EXPECT_TRUE(f.timeline->selection().selectionSourceIsFrame);
    EXPECT_EQ(f.stops, 3);

    // Command toggles and moves the active frame; Option only removes.
    f.timeline->handleFrameHeaderClick(4, none);
    f.timeline->handleFrameHeaderClick(6, cmd);
    EXPECT_EQ(f.art().selectedFrameIndices, (std::set<int> {4, 6}));
    EXPECT_EQ(f.art().activeFrameIndex, 6);
    f.timeline->handleFrameHeaderClick(4, alt);
    EXPECT_EQ(f.art().selectedFrameIndices, (std::set<int> {6}));
    EXPECT_EQ(f.art().activeFrameIndex, 6);
    f.timeline->handleFrameHeaderClick(6, ModifierFlags {ModifierFlags::command | ModifierFlags::shift});
    EXPECT_EQ(f.art().selectedFrameIndices, range(6, 6)) << "Shift wins over Command";

    // Selection is working state: no step, no dirty mark.
    EXPECT_EQ(f.history().currentIndex(), 0);
    EXPECT_FALSE(f.session->document().isDirty());
}

TEST(TimelineFrameHeader, DragsSelectOrMove)
{
    TimelineFixture f(8);
    f.timeline->cellSize = 32;
    f.timeline->frameHeaderDragChanged(col(2), col(6), none);
    EXPECT_EQ(f.art().selectedFrameIndices, range(2, 6));
    EXPECT_EQ(f.art().activeFrameIndex, 6);
    f.timeline->frameHeaderDragChanged(col(2), -50, none); // past the left end
    EXPECT_EQ(f.art().selectedFrameIndices, range(0, 2));
    EXPECT_EQ(f.art().activeFrameIndex, 0);
    f.timeline->frameHeaderDragEnded();
    EXPECT_EQ(f.timeline->selection().frameAnchor, 2);

    // Shift widens to the anchor (click on 1 first).
    f.timeline->handleFrameHeaderClick(1, none);
    f.timeline->frameHeaderDragChanged(col(5), col(7), shift);
    EXPECT_EQ(f.art().selectedFrameIndices, range(1, 7));
    EXPECT_EQ(f.art().activeFrameIndex, 7);
    f.timeline->frameHeaderDragEnded();

    // From a selected frame with no keys: a move through Move Frames.
    f.timeline->handleFrameHeaderClick(1, none);
    f.timeline->handleFrameHeaderClick(2, shift); // {1, 2}
    f.timeline->frameHeaderDragChanged(col(2), col(3), none);
    EXPECT_EQ(f.timeline->frameDragMode, FrameDragMode::reorder);
    f.timeline->frameHeaderDragChanged(col(2), col(5), none);
    EXPECT_EQ(f.timeline->frameDragDropTarget, 5);
    EXPECT_EQ(f.order(), "ABCDEFGH") << "nothing moves while dragging";
    f.timeline->frameHeaderDragEnded();
    EXPECT_EQ(f.order(), "ADEBCFGH");
    EXPECT_EQ(f.timeline->selection().frameAnchor, 2);
    EXPECT_EQ(f.timeline->frameDragMode, FrameDragMode::select);

    // A plain click lights frame 3 alone: a drag from it onto column 1
    // moves it there.
    f.timeline->handleFrameHeaderClick(2, none);
    ASSERT_TRUE(f.art().selectedFrameIndices.empty());
    ASSERT_EQ(f.art().activeFrameIndex, 2);
    const std::string before = f.order();
    f.timeline->frameHeaderDragChanged(col(2), col(0), none);
    EXPECT_EQ(f.timeline->frameDragMode, FrameDragMode::reorder);
    f.timeline->frameHeaderDragEnded();
    EXPECT_EQ(f.order(), before.substr(2, 1) + before.substr(0, 2) + before.substr(3));
    EXPECT_EQ(f.lastStep(), "Move Frame");

    // With Command from a selected frame it selects instead.
    f.timeline->selectFrames({3, 4});
    f.timeline->frameHeaderDragChanged(col(3), col(5), cmd);
    EXPECT_EQ(f.timeline->frameDragMode, FrameDragMode::select);
    EXPECT_EQ(f.art().selectedFrameIndices, range(3, 5));
    f.timeline->frameHeaderDragEnded();
}

struct GridFixture : TimelineFixture {
    // Three layers (rows 2, 1, 0 top first), eight frames.
    GridFixture()
        : TimelineFixture(8, 3)
    {
        timeline->cellSize = 32;
    }
};

TEST(TimelineGrid, ClicksByModifier)
{
    GridFixture f;
    f.timeline->selectTraceCell(1, 2, none);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{1, 2}}));
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);
    f.timeline->selectTraceCell(2, 3, shift); // rows 0..1, frames 2..3
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{1, 2}, {1, 3}, {2, 2}, {2, 3}}));
    f.timeline->selectTraceCell(2, 3, cmd); // Ctrl-click drops a selected cel
    EXPECT_EQ(f.art().selectedTraceCoordinates.count({2, 3}), 0u);
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    f.timeline->selectTraceCell(1, 2, alt);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{1, 3}, {2, 2}}));
    EXPECT_FALSE(f.timeline->selection().selectionSourceIsFrame);
    EXPECT_FALSE(f.session->document().isDirty());
}

TEST(TimelineGrid, DragExtendsFromTheClickedCelAndCommandOnlyGrows)
{
    GridFixture f;
    // Click (layer 2 = row 0, frame 5), then drag from row 2 at F1 to F3.
    f.timeline->selectTraceCell(2, 5, none);
    f.timeline->gridDragChanged(cell(2, 1), cell(2, 3), none);
    std::set<TraceCoordinate> block;
    for (int l = 0; l <= 2; ++l)
        for (int fr = 3; fr <= 5; ++fr) block.insert({l, fr});
    EXPECT_EQ(f.art().selectedTraceCoordinates, block);
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    f.timeline->gridDragEnded(cell(2, 1), cell(2, 3), none);
    EXPECT_FALSE(f.timeline->selection().celAnchor);

    // Command-drag over and back: everything covered stays.
    f.timeline->selectCels({});
    f.timeline->gridDragChanged(cell(0, 0), cell(0, 4), cmd);
    f.timeline->gridDragChanged(cell(0, 0), cell(1, 1), cmd);
    EXPECT_EQ(f.art().selectedTraceCoordinates.size(), 5u + 2u);
    f.timeline->gridDragEnded(cell(0, 0), cell(1, 1), cmd);

    // Points outside clamp to the grid.
    EXPECT_EQ(f.timeline->celAt({-40, 9999}), (TraceCoordinate {0, 0}));
    EXPECT_EQ(f.timeline->celAt({9999, -5}), (TraceCoordinate {2, 7}));
}

TEST(TimelineGrid, ModifierDropsAtRelease)
{
    GridFixture f;
    // Shift+Alt+Cmd: Overwrite Frames from the start cel over the span.
    const Uuid source = f.cel(0, 1)->id;
    const ModifierFlags all {ModifierFlags::shift | ModifierFlags::option | ModifierFlags::command};
    f.timeline->gridDragChanged(cell(2, 1), cell(2, 3), all);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 1}, {0, 2}, {0, 3}}));
    f.timeline->gridDragEnded(cell(2, 1), cell(2, 3), all);
    EXPECT_EQ(f.lastStep(), "Overwrite Frames");
    EXPECT_EQ(f.cel(0, 1)->id, source);
    EXPECT_EQ(f.cel(0, 3)->image.pixel(1, 0), f.cel(0, 1)->image.pixel(1, 0));

    // Alt+Cmd links the spanned cels and puts the selection back.
    const ModifierFlags link {ModifierFlags::option | ModifierFlags::command};
    f.timeline->selectCels({{0, 7}});
    f.timeline->gridDragEnded(cell(2, 5), cell(2, 6), link);
    EXPECT_EQ(f.lastStep(), "Link Traces");
    EXPECT_TRUE(tracesAreLinked(f.cel(0, 5), f.cel(0, 6)));
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 7}}));
    const auto steps = f.history().currentIndex();
    f.timeline->gridDragEnded(cell(2, 4), cell(2, 4), link); // one cel: nothing
    EXPECT_EQ(f.history().currentIndex(), steps);
}

TEST(TimelineGrid, DragMoveShiftsTheSelectionByOneClampedDelta)
{
    GridFixture f;
    f.edit([](Artwork& a) {
        for (Frame& fr : a.frames) fr.traces.emplace(a.layers[1].id, TimelineFixture::celWithPixel(40));
    });
    const auto selectBlock = [&] {
        f.timeline->selectCels({{0, 2}, {0, 3}, {1, 3}});
    };
    selectBlock();
    // Back to its own column: nothing recorded.
    const auto steps = f.history().currentIndex();
    f.timeline->gridDragChanged(cell(2, 3), cell(2, 6), none);
    EXPECT_TRUE(f.timeline->isTraceDragMoving);
    EXPECT_EQ(f.timeline->traceDragDelta, 3);
    f.timeline->gridDragChanged(cell(2, 3), cell(0, 3), none); // rows never change
    EXPECT_EQ(f.timeline->traceDragDelta, 0);
    f.timeline->gridDragEnded(cell(2, 3), cell(0, 3), none);
    EXPECT_EQ(f.history().currentIndex(), steps);
    EXPECT_FALSE(f.timeline->isTraceDragMoving);

    // Far right: the last selected frame lands on the last frame; both rows move.
    const Uuid moved = f.cel(0, 3)->id;
    f.timeline->gridDragChanged(cell(2, 3), {5000, 16}, none);
    EXPECT_EQ(f.timeline->traceDragDelta, 4);
    f.timeline->gridDragEnded(cell(2, 3), {5000, 16}, none);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 6}, {0, 7}, {1, 7}}));
    EXPECT_EQ(f.cel(0, 7)->image.pixel(3, 0), TimelineFixture::celWithPixel(3).image.pixel(3, 0));
    EXPECT_NE(f.cel(0, 7)->id, moved);
    EXPECT_EQ(f.art().frames.size(), 8u);

    // Right after a click (an anchor is left) a drag selects, not moves.
    f.timeline->selectTraceCell(0, 6, none);
    f.timeline->gridDragChanged(cell(2, 6), cell(2, 7), none);
    EXPECT_FALSE(f.timeline->isTraceDragMoving);
}

TEST(TimelineLayerRows, ClicksByModifier)
{
    struct Case {
        std::set<int> selected;
        int active;
        int click;
        ModifierFlags keys;
        std::set<int> wantSelected;
        int wantActive;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0, 4, none, {}, 4},
        {{}, 2, 5, cmd, {2, 5}, 5},
        {{2, 5}, 2, 5, cmd, {}, 5},
        {{2, 5, 7}, 2, 5, cmd, {2, 7}, 5},
        {{}, 3, 7, shift, {3, 4, 5, 6, 7}, 3},
        {{4, 6}, 1, 4, alt, {6}, 1},
        {{4}, 1, 4, alt, {}, 4},
        {{2}, 3, 7, ModifierFlags {ModifierFlags::command | ModifierFlags::shift}, {2, 7}, 7},
    };
    for (const Case& c : cases) {
        TimelineFixture f(1, 8);
        ToolManager& tools = f.session->toolManager();
        tools.activeLayerIndex.set(c.active);
        tools.selectedLayerIndices.set(c.selected);
        f.timeline->selectLayerRow(c.click, c.keys);
        EXPECT_EQ(tools.selectedLayerIndices(), c.wantSelected) << "click " << c.click;
        EXPECT_EQ(tools.activeLayerIndex(), c.wantActive) << "click " << c.click;
        EXPECT_EQ(f.history().currentIndex(), 0);
    }
}


// ---- The single selected cel follows the active frame and layer ------------------

TEST(TimelineCelFollow, OneSelectedCelFollowsFrameStepsAndLayerPicksTwoStayPut)
{
    TimelineFixture f(6, 3);
    const auto turn = [&f] { f.env.documents.scheduler.advance(0); };
    const auto cels = [&f] { return f.art().selectedTraceCoordinates; };
    f.timeline->selectTraceCell(0, 1, none);
    turn();
    ASSERT_EQ(cels(), (std::set<TraceCoordinate> {{0, 1}}));

    // A frame step of the toolbar (or the keyboard) moves the cel along.
    showFrameInDocument(*f.session, 3);
    turn();
    EXPECT_EQ(cels(), (std::set<TraceCoordinate> {{0, 3}}));
    EXPECT_EQ(f.timeline->selection().celAnchor, (TraceCoordinate {0, 3}));

    // A layer picked elsewhere (the layers panel sets the tool manager and
    // the document's record of it).
    f.session->toolManager().activeLayerIndex.set(2);
    f.edit([](Artwork& a) { a.activeLayerIndex = 2; });
    turn();
    EXPECT_EQ(cels(), (std::set<TraceCoordinate> {{2, 3}}));

    // No cel selected: the active one becomes selected.
    f.timeline->selectCels({});
    showFrameInDocument(*f.session, 4);
    turn();
    EXPECT_EQ(cels(), (std::set<TraceCoordinate> {{2, 4}}));

    // Two or more cels are left alone.
    f.timeline->selectCels({{0, 0}, {1, 0}});
    showFrameInDocument(*f.session, 5);
    f.session->toolManager().activeLayerIndex.set(1);
    turn();
    EXPECT_EQ(cels(), (std::set<TraceCoordinate> {{0, 0}, {1, 0}}));

    // Working state only: no step.
    EXPECT_EQ(f.history().currentIndex(), 0);
}

TEST(TimelineCelFollow, AFrameHeaderSelectionIsKeptUntilTheLayerChangesAndClickRulesRunFirst)
{
    TimelineFixture f(6, 3);
    const auto turn = [&f] { f.env.documents.scheduler.advance(0); };
    f.timeline->selectTraceCell(1, 0, none);
    turn();
    f.timeline->handleFrameHeaderClick(2, none);
    turn();
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{1, 0}}));
    EXPECT_TRUE(f.timeline->selection().selectionSourceIsFrame);
    f.session->toolManager().activeLayerIndex.set(0);
    turn();
    EXPECT_FALSE(f.timeline->selection().selectionSourceIsFrame);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 2}}));

    // A Shift-click on a cel of another frame makes that frame active first;
    // the range still runs from the cel clicked before.
    f.timeline->selectTraceCell(0, 1, none);
    turn();
    f.timeline->activateFrame(4);
    f.timeline->selectTraceCell(0, 4, shift);
    turn();
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 1}, {0, 2}, {0, 3}, {0, 4}}));
}

} // namespace
} // namespace ferno
