// Every kind of step the editor records, made through its own tool or
// command, then the document saved with its history, closed and opened
// again. After reopening, each undo and each redo must give the document
// the live history gave at that point: every cel's picture, place and
// size, the layers and frames in their order, and the selection; in
// either form of structural step. No step ends the saved history: those
// that add, remove or reorder layers, frames or cels, edit a text, a
// label, a duration, a slice or visibility are kept as the others are.

#include "StepTable.h"

#include "commands/AudioTrackCommands.h"
#include "commands/CanvasCommands.h"
#include "commands/CycleCommands.h"
#include "commands/EffectPanelCommands.h"
#include "commands/FrameDurationCommands.h"
#include "commands/SliceCommands.h"
#include "commands/TimelineToolbarCommands.h"
#include "panels/layers/LayersController.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace steptable;

// What a saved history replays: the layers and frames in order, each cel's
// place, size and pixels, each layer's size, and the selection.
std::vector<std::string> keptState(const Artwork& art)
{
    std::vector<std::string> lines;
    for (const ArtworkLayer& layer : art.layers)
        lines.push_back(
            "layer " + layer.id.toString() + " " + std::to_string(layer.width) + " x " + std::to_string(layer.height));
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        lines.push_back("frame " + art.frames[f].id.toString());
        for (std::size_t l = 0; l < art.layers.size(); ++l) {
            const Trace* cel = art.frames[f].trace(art.layers[l].id);
            std::string line = "frame " + std::to_string(f + 1) + ", layer " + std::to_string(l) + ": ";
            if (!cel) {
                lines.push_back(line + "no cel");
                continue;
            }
            lines.push_back(line + celText(*cel));
        }
    }
    lines.push_back(selectionText(art.selection));
    return lines;
}

const Uuid& lastCycle(Table& t)
{
    return t.art().cycles.back().id;
}

// Steps the table of every kind does not hold: those that change no cel.
std::vector<Row> stepsBesideTheCels()
{
    using T = Table;
    const auto labelled = [](T& t) { ASSERT_TRUE(addLabel(*t.session)); };
    return {
        {"solo layer", nothing,
            [](T& t) {
                LayersController layers(*t.session, t.env.documents.scheduler);
                layers.toggleSolo(kA);
            }},
        {"add label", nothing, labelled},
        {"rename label", labelled, [](T& t) { renameCycle(*t.session, lastCycle(t), "Walk"); }},
        {"label colour", labelled, [](T& t) { setCycleColor(*t.session, lastCycle(t), 0.2, 0.9, 0.1); }},
        {"loop mode", labelled, [](T& t) { setCycleLoopMode(*t.session, lastCycle(t), LoopMode::pingPong); }},
        {"delete label", labelled, [](T& t) { deleteCycle(*t.session, lastCycle(t), true); }},
        {"frame duration", nothing, [](T& t) { setFrameDuration(*t.session, {0}, 250); }},
        {"add slice", nothing, [](T& t) { sliceEdit::addSlice(*t.session); }},
        {"hide all effects",
            [](T& t) { selection::addEffectToActiveLayer(*t.session, LayerEffect::make(LayerEffectType::outline)); },
            [](T& t) { toggleAllEffectsVisibility(*t.session, kA); }},
        {"add audio track", nothing,
            [](T& t) {
                AudioTrack track;
                track.name = "Theme";
                track.fileBookmark = {'/', 't', 'm', 'p'};
                addAudioTrack(*t.session, track);
            }},
    };
}

void checkThroughSave(const Row& row, Start start, StructuralOpGranularity form)
{
    Table t(start);
    t.env.documents.settings->setPersistSessionHistory(true);
    t.env.documents.settings->setStructuralOpGranularity(form);
    row.prepare(t);
    t.settle();
    row.make(t);
    t.settle();
    HistoryManager& history = t.history();
    const std::int64_t n = history.currentIndex();
    ASSERT_GE(n, 1);
    // The document at each position of the live history.
    std::vector<std::vector<std::string>> live(std::size_t(n + 1));
    live[std::size_t(n)] = keptState(t.art());
    for (std::int64_t i = n; i > 0; --i) {
        t.session->shell().undo();
        live[std::size_t(i - 1)] = keptState(t.art());
    }
    for (std::int64_t i = 0; i < n; ++i) t.session->shell().redo();
    ASSERT_EQ(differs(keptState(t.art()), live[std::size_t(n)]), "");
    std::vector<Uuid> liveIds;
    for (const HistoryEntry& entry : history.entries()) liveIds.push_back(entry.id);
    const auto reopened = t.saveAndReopen();
    ASSERT_TRUE(reopened);
    HistoryManager& restored = reopened->historyManager();
    EXPECT_EQ(restored.leftOutSteps(), std::vector<std::string> {}) << "steps not kept";
    // Every step replays as it did, all the way back. Passed over instead,
    // it would stay in the reopened document under the steps undone before
    // it.
    const bool kept = restored.leftOutSteps().empty();

    // The file keeps no selection: the reopened document has none until a
    // restored step gives it the one it had.
    bool selectionKnown = false;
    const auto stateNow = [&] {
        std::vector<std::string> now = keptState(reopened->shownArtwork());
        if (!selectionKnown) now.pop_back();
        return now;
    };
    const auto liveAt = [&](std::int64_t i) {
        std::vector<std::string> state = live[std::size_t(i)];
        if (!selectionKnown) state.pop_back();
        return state;
    };
    const auto find = [&](std::int64_t from, std::int64_t step) -> std::int64_t {
        const auto now = stateNow();
        for (std::int64_t q = from; q >= 0 && q <= n; q += step)
            if (differs(now, liveAt(q)).empty()) return q;
        return -1;
    };
    // Where a restored step stands in the live history: its saved twin
    // keeps the live step's id. -1 when it has none.
    const auto livePositionOf = [&](std::int64_t index) -> std::int64_t {
        const auto& twins = restored.serializablePayloads();
        if (index < 0 || std::size_t(index) >= twins.size() || !twins[std::size_t(index)]) return -1;
        const auto found = std::find(liveIds.begin(), liveIds.end(), twins[std::size_t(index)]->id);
        return found == liveIds.end() ? -1 : std::int64_t(found - liveIds.begin());
    };
    const auto setsSelection = [&](std::int64_t index) {
        const auto& twin = restored.serializablePayloads()[std::size_t(index)];
        if (!twin) return false;
        const auto* cel = twin->payload.get<HistoryPayload::FullBuffer>();
        return twin->payload.is<HistoryPayload::SelectionChange>() || (cel && cel->selection);
    };
    EXPECT_EQ(differs(stateNow(), liveAt(n)), "");

    // Each undo gives a document of the live history, further back.
    std::int64_t at = n;
    int undos = 0;
    while (restored.canUndo()) {
        restored.undo();
        ++undos;
        selectionKnown = selectionKnown || setsSelection(restored.currentIndex());
        const std::int64_t q = find(at - 1, -1);
        if (q < 0) {
            ADD_FAILURE() << "undo " << undos << " after reopening gives a document the live history never had: "
                          << differs(stateNow(), liveAt(at - 1));
            return;
        }
        // The step undone is the one of the live history with its id: the
        // document is the one before that step, not one further back.
        if (const std::int64_t p = livePositionOf(restored.currentIndex()); p >= 0) {
            if (!differs(stateNow(), liveAt(p)).empty()) {
                ADD_FAILURE() << "undo " << undos
                              << " after reopening takes back more than its step: " << differs(stateNow(), liveAt(p));
                return;
            }
        }
        at = q;
    }
    // Steps passed over change nothing compared here: all the way back is
    // the document before the first step.
    if (kept) EXPECT_EQ(differs(stateNow(), liveAt(0)), "") << "undo after reopening stops before the start";
    // And each redo one further on, back to the document as saved.
    while (restored.canRedo()) {
        selectionKnown = selectionKnown || setsSelection(restored.currentIndex());
        restored.redo();
        const std::int64_t q = find(at + 1, 1);
        if (q < 0) {
            ADD_FAILURE() << "a redo after reopening gives a document the live history never had: "
                          << differs(stateNow(), liveAt(std::min(at + 1, n)));
            return;
        }
        if (const std::int64_t p = livePositionOf(restored.currentIndex() - 1); p >= 0) {
            if (!differs(stateNow(), liveAt(p + 1)).empty()) {
                ADD_FAILURE() << "a redo after reopening makes more or less than its step: "
                              << differs(stateNow(), liveAt(p + 1));
                return;
            }
        }
        at = q;
    }
    // A last step that changes nothing compared here (a stroke that paints
    // pixels into tiles the cells already show) leaves `at` at an equal
    // state before it.
    EXPECT_TRUE(at == n || differs(liveAt(at), liveAt(n)).empty()) << "redo after reopening stops at " << at;
    EXPECT_EQ(differs(stateNow(), liveAt(n)), "") << "redo after reopening ends short of the saved document";
}

class StepsKeptThroughSave : public ::testing::TestWithParam<Start> { };

TEST_P(StepsKeptThroughSave, EachUndoAndRedoAfterReopeningGivesTheLiveHistorysDocument)
{
    const Start start = GetParam();
    std::vector<Row> all = rows();
    for (Row& row : stepsBesideTheCels()) {
        // The same step between two strokes, as a day of drawing has it: the
        // stroke's step is recorded before the canvas hands the stroke to
        // the document, and the step after must not take it for its own.
        Row between = row;
        between.name += " between strokes";
        between.prepare = [prepare = row.prepare](Table& t) {
            prepare(t);
            t.drag(t.tools().pencilTool, 1, 10, 9, 10);
        };
        between.make = [make = row.make](Table& t) {
            make(t);
            t.drag(t.tools().pencilTool, 1, 12, 9, 12);
        };
        all.push_back(std::move(row));
        all.push_back(std::move(between));
    }
    for (const Row& row : all) {
        if (std::find(row.notOn.begin(), row.notOn.end(), start) != row.notOn.end()) continue;
        for (const StructuralOpGranularity form :
            {StructuralOpGranularity::fullDiff, StructuralOpGranularity::surgicalDelta}) {
            SCOPED_TRACE(row.name + " on a " + startName(start)
                + (form == StructuralOpGranularity::fullDiff ? ", whole records" : ", changed fields"));
            checkThroughSave(row, start, form);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, StepsKeptThroughSave,
    ::testing::Values(Start::plain, Start::moved, Start::movedAndGrown, Start::tilemap),
    [](const ::testing::TestParamInfo<Start>& info) { return startTestName(info.param); });

// A stroke on a frame where its layer has no cel makes the cel; its undo
// takes the cel away again, live and after reopening, and its redo brings
// it back.
TEST(StepsKeptThroughSave, AStrokeThatMadeItsCelTakesItAwayWhenUndone)
{
    for (const Start start : {Start::plain, Start::tilemap}) {
        SCOPED_TRACE(startName(start));
        Table t(start);
        t.env.documents.settings->setPersistSessionHistory(true);
        ASSERT_TRUE(addFrame(*t.session, 1, 100));
        t.timeline->selectTraceCell(kA, 1, ModifierFlags {});
        t.settle();
        const auto before = keptState(t.art());
        ASSERT_EQ(t.art().frames[1].trace(t.art().layers[kA].id), nullptr);
        t.drag(t.tools().pencilTool, 2, 9, 6, 9);
        const auto after = keptState(t.art());
        ASSERT_NE(t.art().frames[1].trace(t.art().layers[kA].id), nullptr);
        t.session->shell().undo();
        EXPECT_EQ(differs(keptState(t.art()), before), "") << "undone live";
        t.session->shell().redo();
        EXPECT_EQ(differs(keptState(t.art()), after), "") << "redone live";
        const auto reopened = t.saveAndReopen();
        ASSERT_TRUE(reopened);
        HistoryManager& restored = reopened->historyManager();
        ASSERT_EQ(restored.leftOutSteps(), std::vector<std::string> {});
        restored.undo();
        // The reopened document has no selection to compare.
        const auto stateNow = [&] {
            auto now = keptState(reopened->shownArtwork());
            now.pop_back();
            return now;
        };
        const auto without = [](std::vector<std::string> state) {
            state.pop_back();
            return state;
        };
        EXPECT_EQ(differs(stateNow(), without(before)), "") << "undone after reopening";
        restored.redo();
        EXPECT_EQ(differs(stateNow(), without(after)), "") << "redone after reopening";
    }
}

// A flip of a canvas whose pictures it leaves as they were (nothing drawn)
// still drops the selection and moves the symmetry axis: the step is kept,
// and after reopening its redo takes the selection away again, so a fill
// after it is not held to the selection before the flip.
TEST(StepsKeptThroughSave, AFlipThatChangesNoPictureKeepsTheSelectionItDropped)
{
    Row row {"flip of a blank canvas with a selection",
        [](Table& t) {
            Artwork blank = t.art();
            for (Frame& frame : blank.frames)
                for (auto& [layer, cel] : frame.traces) cel.image = PixelBuffer(cel.image.width(), cel.image.height());
            t.session->document().loadNewArtwork(std::move(blank), std::nullopt);
            t.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
            SymmetryState symmetry = t.tools().symmetryState();
            symmetry.axisX = 0;
            symmetry.axisY = 0;
            t.tools().symmetryState.set(symmetry);
            t.select(0, 0, 5, 5);
        },
        [](Table& t) {
            ASSERT_TRUE(flipArtwork(*t.session, true));
            ASSERT_FALSE(t.art().selection);
            t.drag(t.tools().fillTool, 2, 2, 2, 2);
        }};
    for (const StructuralOpGranularity form :
        {StructuralOpGranularity::fullDiff, StructuralOpGranularity::surgicalDelta}) {
        SCOPED_TRACE(form == StructuralOpGranularity::fullDiff ? "whole records" : "changed fields");
        checkThroughSave(row, Start::plain, form);
    }
}

// A Delete, Backspace or Fill that changes no pixel records no step.
TEST(StepsKeptThroughSave, AnEditThatChangesNoPixelRecordsNoStep)
{
    Table t(Start::plain);
    t.select(0, 12, 3, 15); // nothing drawn there
    t.settle();
    const std::int64_t steps = t.history().entryCount();
    selection::deleteSelected(*t.session);
    t.settle();
    EXPECT_EQ(t.history().entryCount(), steps) << "Delete over nothing";
    selection::fill(*t.session, PixelColor {0, 0, 0, 0});
    t.settle();
    EXPECT_EQ(t.history().entryCount(), steps) << "Fill with what is there";
}

} // namespace
} // namespace ferno
