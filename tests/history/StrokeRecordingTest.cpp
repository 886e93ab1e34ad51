/*
 * Checks how painted strokes become undo steps and whether replaying those steps restores the
 * exact pixels. A stroke changes the document first; recordStroke then queues a preparation job on
 * the worker, and a hand-back run by the scheduler adds the finished step to the history. The
 * tests drive worker and scheduler by hand to choose the moment at which an undo, another step, a
 * flush or the manager's destruction meets a stroke still in preparation. The later tests cover
 * shapes, which become steps at once, and selection and tilemap steps with their own undo and redo
 * actions.
 */
#include "HistoryTestSupport.h"

#include "base/ManualScheduler.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::testing;

namespace {

constexpr PixelColor red {255, 0, 0, 255};
// Alpha 128 lets the byte comparisons cover a translucent colour as well as opaque and empty
// pixels.
constexpr PixelColor green {0, 255, 0, 128};

// The history holds plain pointers to the scheduler and worker, so both are declared before it and
// outlive it. Nothing queued on either runs until a test says so.
struct Fixture : SettingsFixture {
    ManualScheduler scheduler;
    ManualWorker worker;
    // Held by pointer so that a test can destroy the manager while the worker and scheduler still
    // hold its jobs.
    std::unique_ptr<HistoryManager> history
        = std::make_unique<HistoryManager>(settings, HistoryManager::StrokeServices {&scheduler, &worker});
    Document doc = Document::make(200, 150, 2, 2);

    // Paints and records in the order the history expects: the records come from the painting, and
    // the image passed along is the cel as it looks afterwards.
    void stroke(
        const std::string& name, int layer, int frame, const std::vector<std::pair<int, int>>& points, PixelColor color)
    {
        auto records = doc.paint(layer, frame, points, color);
        history->recordStroke(
            name, "icon", std::move(records), layer, doc.cel(layer, frame).image, frame, doc.get(), doc.update());
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : history->entries()) out.push_back(e.actionName);
        return out;
    }
};

// Both ends are included: line(3, 0, 150) gives 151 points.
std::vector<std::pair<int, int>> line(int y, int from, int to)
{
    std::vector<std::pair<int, int>> out;
    for (int x = from; x <= to; ++x) out.push_back({x, y});
    return out;
}

} // namespace

TEST(StrokeRecording, StepsLandInStrokeOrderWhenALaterStrokePreparesFirst)
{
    Fixture f;
    f.stroke("First", 0, 0, line(3, 0, 150), red);
    f.stroke("Second", 0, 0, line(5, 0, 2), green);
    EXPECT_EQ(f.history->pendingStrokeCount(), 2u);
    EXPECT_EQ(f.history->entryCount(), 0);

    // Jobs are picked by position in the queue. Once job 1 has run, the first stroke's job is the
    // only one left, still at position 0.
    f.worker.run(1); // the second stroke is prepared first
    f.scheduler.runPending();
    EXPECT_EQ(f.history->entryCount(), 0); // waits behind the first

    f.worker.run(0);
    f.scheduler.runPending();
    EXPECT_EQ(f.names(), (std::vector<std::string> {"First", "Second"}));
    // The tail stands for the last stroke queued; it counts as finished once that step has landed.
    EXPECT_TRUE(f.history->pendingStrokeRecordTail()->isFinished());
    EXPECT_EQ(f.history->currentIndex(), 2);
}

TEST(StrokeRecording, UndoRightAfterAStrokeUndoesThatStroke)
{
    Fixture f;
    f.stroke("Before", 0, 0, {{1, 1}}, red);
    f.worker.runAll();
    f.scheduler.runPending();
    const auto afterFirst = f.doc.bytes(0, 0);

    f.stroke("Brush Stroke", 0, 0, line(7, 10, 40), green);
    const auto afterSecond = f.doc.bytes(0, 0);
    // The undo has to finish the pending stroke itself before stepping back. Otherwise it would
    // undo "Before" and leave the new stroke on the canvas with no step.
    f.history->undo(); // nothing has been prepared or handed back yet
    EXPECT_EQ(f.names(), (std::vector<std::string> {"Before", "Brush Stroke"}));
    EXPECT_EQ(f.history->currentIndex(), 1);
    EXPECT_EQ(f.doc.bytes(0, 0), afterFirst);

    // The late hand-back finds nothing left to do.
    f.worker.runAll();
    f.scheduler.runPending();
    EXPECT_EQ(f.history->entryCount(), 2);
    // The redo also shows that the late hand-back neither added the stroke twice nor discarded the
    // undone step.
    f.history->redo();
    EXPECT_EQ(f.doc.bytes(0, 0), afterSecond);
}

TEST(StrokeRecording, OtherStepsWaitForStrokesStillBeingPrepared)
{
    Fixture f;
    f.stroke("Stroke", 0, 0, {{1, 1}}, red);
    // Recording an ordinary step first lands the pending strokes, with neither worker nor
    // scheduler run here. Without that the rename would come before a stroke painted earlier.
    f.history->record(
        "Rename Layer", "icon", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt, [] {}, [] {});
    EXPECT_EQ(f.names(), (std::vector<std::string> {"Stroke", "Rename Layer"}));
}

TEST(StrokeRecording, UndoAndRedoOfAStrokeAreByteExact)
{
    for (bool sparse : {false, true}) {
        SCOPED_TRACE(sparse);
        Fixture f;
        // The strokes go to frame 1 while frame 0 is active, so a replay that followed the active
        // frame would fail.
        f.doc.artwork.activeFrameIndex = 0;
        const auto start = f.doc.bytes(1, 1);
        auto points = line(10, 5, 60);
        if (sparse) points.push_back({190, 140}); // a sparse box over many tiles
        f.stroke("Brush Stroke", 1, 1, points, red);
        // Erases x 20 to 30 of the line just painted, so the two steps overlap and only come out
        // right when undone in reverse order.
        f.stroke("Erase", 1, 1, line(10, 20, 30), PixelColor {});
        f.history->flushPendingStrokes();
        ASSERT_EQ(f.history->entryCount(), 2);
        // The extra point stretches the box from 56 x 1 to 186 x 131 pixels for just 57 painted
        // ones, which selects the other payload type.
        EXPECT_EQ(f.history->serializablePayloads()[0]->payload.entryType(), sparse ? 0x02 : 0x01);
        const auto painted = f.doc.bytes(1, 1);
        const auto generation = f.doc.cel(1, 1).image.generation();

        for (int round = 0; round < 3; ++round) {
            f.history->jump(0);
            EXPECT_EQ(f.doc.bytes(1, 1), start);
            f.history->jump(2);
            EXPECT_EQ(f.doc.bytes(1, 1), painted);
        }
        // The bytes equal the painted ones again, yet the generation must have moved on: replay
        // counts as a change and does not bring back the old number.
        EXPECT_GT(f.doc.cel(1, 1).image.generation(), generation);
        // Another layer and frame were never touched.
        EXPECT_EQ(f.doc.bytes(0, 0), std::vector<std::uint8_t>(200 * 150 * 4, 0));
        EXPECT_EQ(f.doc.bytes(1, 0), std::vector<std::uint8_t>(200 * 150 * 4, 0));
    }
}

TEST(StrokeRecording, EmptyStrokeIsNoStepAndSwitchedOffStrokesAreDropped)
{
    Fixture f;
    // With no tile records the call returns without queuing a job, adding a step or counting an
    // edit.
    f.history->recordStroke("Pencil Stroke", "icon", {}, 0, f.doc.cel(0, 0).image, 0, f.doc.get(), f.doc.update());
    EXPECT_EQ(f.history->entryCount(), 0);
    EXPECT_EQ(f.worker.pendingCount(), 0u);
    EXPECT_EQ(f.history->editCount(), 0);

    f.settings.setHistoryRecordPixelChanges(false);
    f.stroke("Brush Stroke", 0, 0, {{2, 2}}, red);
    f.worker.runAll();
    f.scheduler.runPending();
    EXPECT_EQ(f.history->entryCount(), 0);
    EXPECT_EQ(f.history->pendingStrokeCount(), 0u);
}

TEST(StrokeRecording, ClosingTheDocumentWhileAStrokeIsPendingRecordsNothing)
{
    Fixture f;
    f.stroke("Brush Stroke", 0, 0, {{2, 2}}, red);
    f.history.reset();
    f.worker.runAll();
    // The job outlives the manager and still posts its one hand-back, which must cope with the
    // manager being gone.
    EXPECT_EQ(f.scheduler.runPending(), 1);
}

TEST(StrokeRecording, AStrokeStepRestoresItsOwnFrameWhicheverIsActive)
{
    Fixture f;
    f.stroke("Brush Stroke", 0, 1, {{4, 4}}, red);
    f.history->flushPendingStrokes();
    f.doc.artwork.activeFrameIndex = 0;
    f.history->undo();
    EXPECT_EQ(f.doc.cel(0, 1).image.pixel(4, 4), 0u);
    f.history->redo();
    EXPECT_EQ(f.doc.cel(0, 1).image.pixelColor(4, 4), red);
}

TEST(StrokeRecording, UndoOfAStrokeAfterItsLayerWasDeletedChangesNothing)
{
    Fixture f;
    f.stroke("Brush Stroke", 1, 0, {{4, 4}}, red);
    f.history->flushPendingStrokes();
    // Layer 1 moves to position 0 and a new layer takes position 1.
    f.doc.artwork.layers.erase(f.doc.artwork.layers.begin());
    f.doc.artwork.layers.push_back(ArtworkLayer::make("New", 200, 150));
    Trace cel;
    // Filled with red, so an undo that went by layer position alone would show up as a cleared
    // pixel at (4, 4).
    cel.image = PixelBuffer::filled(200, 150, red.packed());
    f.doc.artwork.frames[0].traces[f.doc.artwork.layers[1].id] = cel;
    f.history->undo();
    EXPECT_EQ(f.doc.cel(0, 0).image.pixelColor(4, 4), red);
    EXPECT_EQ(f.doc.cel(1, 0).image.pixelColor(4, 4), red);
}

TEST(StrokeRecording, BackgroundThreadsKeepTheOrder)
{
    SettingsFixture s;
    ManualScheduler scheduler;
    ThreadPoolWorker worker(3);
    HistoryManager history(s.settings, {&scheduler, &worker});
    Document doc = Document::make(64, 64);
    for (int i = 0; i < 20; ++i) {
        // Alternate large and small strokes so later ones tend to finish first.
        auto records = doc.paint(0, 0, i % 2 ? line(i, 0, 1) : line(i, 0, 63), PixelColor {std::uint8_t(i), 0, 0, 255});
        history.recordStroke(
            "s" + std::to_string(i), "icon", std::move(records), 0, doc.cel(0, 0).image, 0, doc.get(), doc.update());
    }
    const auto painted = doc.bytes(0, 0);
    // Waits for all 20 strokes, although the scheduler has not delivered a single hand-back yet.
    history.flushPendingStrokes();
    ASSERT_EQ(history.entryCount(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(history.entries()[static_cast<std::size_t>(i)].actionName, "s" + std::to_string(i));
    history.jump(0);
    EXPECT_EQ(doc.bytes(0, 0), std::vector<std::uint8_t>(64 * 64 * 4, 0));
    history.jump(20);
    EXPECT_EQ(doc.bytes(0, 0), painted);
    scheduler.runPending(); // late hand-backs find nothing to do
    EXPECT_EQ(history.entryCount(), 20);
}

TEST(StrokeRecording, ShapesChooseTilesOrOneRectangle)
{
    Fixture f;
    std::vector<std::pair<int, int>> scattered;
    // The pairs repeat only after 600 steps, so these are 500 different pixels spread over 30000.
    // The square below fills its 30 x 30 box completely.
    for (int i = 0; i < 500; ++i) scattered.push_back({(i * 37) % 200, (i * 53) % 150});
    std::vector<std::pair<int, int>> square;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) square.push_back({x + 100, y + 100});

    const auto start = f.doc.bytes(0, 0);
    auto fill = f.doc.paint(0, 0, scattered, red);
    f.history->recordShape("Fill", "icon", fill, 0, f.doc.cel(0, 0).image, 0, f.doc.get(), f.doc.update());
    const auto afterFill = f.doc.bytes(0, 0);
    auto rect = f.doc.paint(0, 0, square, green);
    f.history->recordShape("Rectangle", "icon", rect, 0, f.doc.cel(0, 0).image, 0, f.doc.get(), f.doc.update());
    const auto afterRect = f.doc.bytes(0, 0);
    f.history->recordShape("Line", "icon", {}, 0, f.doc.cel(0, 0).image, 0, f.doc.get(), f.doc.update());

    const auto& twins = f.history->serializablePayloads();
    // Shapes need no worker run or flush before they are counted.
    ASSERT_EQ(f.history->entryCount(), 2); // the line changed nothing: no step
    EXPECT_TRUE(twins[0]->payload.is<HistoryPayload::TiledDeltas>());
    EXPECT_TRUE(twins[1]->payload.is<HistoryPayload::BoundingBox>());
    f.history->jump(1);
    EXPECT_EQ(f.doc.bytes(0, 0), afterFill);
    f.history->jump(0);
    EXPECT_EQ(f.doc.bytes(0, 0), start);
    f.history->jump(2);
    EXPECT_EQ(f.doc.bytes(0, 0), afterRect);
}

TEST(StrokeRecording, SelectionAndTilemapStepsUndoExactly)
{
    Fixture f;
    HistoryManager& h = *f.history;
    Selection marquee;
    marquee.bounds = Rect {{2, 3}, {4, 5}};
    marquee.type = SelectionType::freeform;
    // One value for each of the 4 x 5 pixels in the bounds; the zero makes a hole that a plain
    // rectangle would lose.
    marquee.alphaMap = std::vector<std::uint8_t>(20, 255);
    (*marquee.alphaMap)[7] = 0;

    // Selection: none, then the marquee.
    const HistoryPayload selectionPayload(HistoryPayload::SelectionChange {std::nullopt, marquee});
    f.doc.artwork.selection = marquee;
    h.record(
        "Lasso", "icon", HistoryActionCategory::selection, std::nullopt, selectionPayload,
        [&, get = f.doc.get(), update = f.doc.update()] { HistoryManager::applySelection(get, std::nullopt, update); },
        [&, get = f.doc.get(), update = f.doc.update()] { HistoryManager::applySelection(get, marquee, update); });

    // Tilemap: one cell painted with a new tile.
    auto tileset = Tileset::make("T", 2, 2);
    f.doc.artwork.tilesets.push_back(tileset);
    f.doc.cel(1, 0).tilemapGrid = std::vector<std::uint32_t>(4, 0);
    // Grid and tileset are saved together before the tile is added, since the new grid refers to a
    // tile the old set lacks.
    TilemapMutationDelta undo {1, 0, *f.doc.cel(1, 0).tilemapGrid, tileset};
    auto painted = tileset;
    const auto index = painted.addTile(PixelBuffer::filled(2, 2, 0xFF00FF00));
    TilemapMutationDelta redo {1, 0, {0, static_cast<std::uint32_t>(index), 0, 0}, painted};
    f.doc.artwork.tilesets[0] = painted;
    f.doc.cel(1, 0).tilemapGrid = redo.grid;
    // Taken after the edit, for layer 1 and frame 0. Each action below captures its own copy, so
    // the pointer it passes stays valid for as long as the action does.
    const auto check = HistoryManager::PositionCheck::capture(f.doc.artwork, 1, 0);
    h.record(
        "Tile Paint", "icon", HistoryActionCategory::pixelChange, std::nullopt,
        HistoryPayload(HistoryPayload::Tilemap {undo, redo}),
        [=, get = f.doc.get(), update = f.doc.update()] {
            HistoryManager::applyTilemapDelta(get, undo, update, &check);
        },
        [=, get = f.doc.get(), update = f.doc.update()] {
            HistoryManager::applyTilemapDelta(get, redo, update, &check);
        });

    const auto finalJson = dumpJson(writeJson(f.doc.artwork));
    // The second round starts from a replayed document, so anything the first round failed to
    // restore would show here.
    for (int round = 0; round < 2; ++round) {
        h.undo();
        EXPECT_EQ(f.doc.cel(1, 0).tilemapGrid, undo.grid);
        EXPECT_EQ(f.doc.artwork.tilesets[0].tileCount(), 1);
        h.undo();
        EXPECT_FALSE(f.doc.artwork.selection);
        h.redo();
        h.redo();
        EXPECT_EQ(dumpJson(writeJson(f.doc.artwork)), finalJson);
    }
}
