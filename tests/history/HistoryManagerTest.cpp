#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::testing;
using C = HistoryActionCategory;

namespace {

// A history whose steps log what their actions did.
struct Fixture : SettingsFixture {
    HistoryManager history {settings};
    std::vector<std::string> log;

    void add(const std::string& name, C category = C::general, std::optional<std::string> key = std::nullopt,
        std::optional<HistoryPayload> payload = std::nullopt)
    {
        history.record(
            name, "icon", category, std::move(key), std::move(payload), [this, name] { log.push_back("undo " + name); },
            [this, name] { log.push_back("redo " + name); });
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : history.entries()) out.push_back(e.actionName);
        return out;
    }
};

HistoryPayload bytesPayload(std::size_t n)
{
    return HistoryPayload::FullBuffer {0, std::vector<std::uint8_t>(n, 1), {}};
}

} // namespace

TEST(HistoryManager, RecordingAppendsAStepWithItsTwinAndCounters)
{
    Fixture f;
    std::vector<std::int64_t> recorded;
    f.history.setOnActionRecorded([&](std::int64_t index) { recorded.push_back(index); });
    f.add("Rename Layer", C::layerOperation);
    f.add("Brush Stroke", C::pixelChange, std::nullopt, HistoryPayload::NoOp {});

    EXPECT_EQ(f.history.entryCount(), 2);
    EXPECT_EQ(f.history.currentIndex(), 2);
    EXPECT_EQ(f.history.revision(), 2);
    EXPECT_EQ(f.history.actionsRecordedTotal(), 2);
    EXPECT_EQ(recorded, (std::vector<std::int64_t> {1, 2}));
    EXPECT_EQ(f.history.entries()[0].priority, 2);
    EXPECT_EQ(f.history.entries()[1].priority, 3);
    ASSERT_EQ(f.history.serializablePayloads().size(), 2u);
    EXPECT_FALSE(f.history.serializablePayloads()[0]);
    ASSERT_TRUE(f.history.serializablePayloads()[1]);
    EXPECT_EQ(f.history.serializablePayloads()[1]->id, f.history.entries()[1].id);
    EXPECT_EQ(f.history.serializablePayloads()[1]->category, C::pixelChange);
    EXPECT_TRUE(f.log.empty()); // recording runs no action
}

TEST(HistoryManager, MergingKeepsTheFirstUndoAndTheLastRedo)
{
    Fixture f;
    auto store = std::make_shared<FakeSpillStore>();
    f.history.setDiskStore(store);
    int recordedCalls = 0;
    f.history.setOnActionRecorded([&](std::int64_t) { ++recordedCalls; });

    f.add("Colour 1", C::swatch, "colour", bytesPayload(10));
    const Date firstStamp = f.history.serializablePayloads()[0]->timestamp;
    f.add("Colour 2", C::swatch, "colour", bytesPayload(30));
    f.add("Colour 3", C::swatch, "colour"); // no payload: the twin keeps the last one

    EXPECT_EQ(f.names(), (std::vector<std::string> {"Colour 1"}));
    EXPECT_EQ(f.history.revision(), 1);
    EXPECT_EQ(f.history.actionsRecordedTotal(), 1);
    EXPECT_EQ(recordedCalls, 1);
    const auto& twin = *f.history.serializablePayloads()[0];
    EXPECT_EQ(twin.payload.estimatedByteSize(), 30);
    EXPECT_EQ(twin.timestamp, firstStamp);
    EXPECT_EQ(store->sizes.at(0), 30);

    f.history.undo();
    f.history.redo();
    EXPECT_EQ(f.log, (std::vector<std::string> {"undo Colour 1", "redo Colour 3"}));
}

TEST(HistoryManager, MergingNeedsAnEqualKeyOnTheLastStep)
{
    Fixture f;
    f.add("A", C::general); // no key: never takes a merge
    f.add("B", C::general, "k");
    EXPECT_EQ(f.history.entryCount(), 2);
    f.add("C", C::general, "other");
    f.add("D", C::general, "k");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"A", "B", "C", "D"}));

    // Undo the last step, then record with the key of the one before: the
    // undone step is dropped and the call merges.
    f.history.undo();
    f.add("C2", C::general, "other");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"A", "B", "C"}));
    f.log.clear();
    f.history.undo();
    f.history.redo();
    EXPECT_EQ(f.log, (std::vector<std::string> {"undo C", "redo C2"}));
}

TEST(HistoryManager, ClosedOrInterruptedCoalescingStartsANewStep)
{
    Fixture f;
    f.add("Drag 1", C::transform, "drag");
    f.history.closeCoalescing(); // the tool changed
    f.add("Drag 2", C::transform, "drag");
    EXPECT_EQ(f.history.entryCount(), 2);

    // An edit whose category is switched off changes the document without a
    // step; merging across it would make the step's undo revert it too.
    f.settings.setHistoryRecordSelections(false);
    f.add("Select", C::selection);
    f.add("Drag 3", C::transform, "drag");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"Drag 1", "Drag 2", "Drag 3"}));
}

// What an undo or redo sets off while it runs (the tool colours that the
// colour mode it gives back turns grey) records no step: the steps to redo
// stay, and the one running is not taken away under it.
TEST(HistoryManager, AnUndoOrRedoRecordsNoStepWhileItRuns)
{
    Fixture f;
    f.add("A");
    bool follow = true;
    f.history.record(
        "Mode", "icon", C::colorMode, std::nullopt, std::nullopt,
        [&] {
            if (follow) f.add("Colour during undo");
        },
        [&] {
            if (follow) f.add("Colour during redo");
        });
    f.history.undo();
    EXPECT_EQ(f.names(), (std::vector<std::string> {"A", "Mode"}));
    EXPECT_EQ(f.history.currentIndex(), 1);
    f.history.redo();
    EXPECT_EQ(f.history.currentIndex(), 2);
    f.history.jump(0);
    f.history.jump(2);
    EXPECT_EQ(f.names(), (std::vector<std::string> {"A", "Mode"}));
    EXPECT_EQ(f.history.currentIndex(), 2);
    // Once it has run, recording is as before.
    follow = false;
    f.add("B");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"A", "Mode", "B"}));
}

TEST(HistoryManager, SwitchedOffCategoryChangesNothing)
{
    Fixture f;
    f.add("A", C::pixelChange);
    f.add("B", C::pixelChange);
    f.history.undo();
    f.settings.setHistoryRecordPixelChanges(false);
    EXPECT_FALSE(f.history.isRecordingEnabled(C::pixelChange));
    EXPECT_TRUE(f.history.isRecordingEnabled(C::general));
    const auto revision = f.history.revision();
    f.add("Stroke", C::pixelChange);
    EXPECT_EQ(f.names(), (std::vector<std::string> {"A", "B"}));
    EXPECT_EQ(f.history.revision(), revision);
    EXPECT_EQ(f.history.actionsRecordedTotal(), 2);
    f.history.redo(); // the redo tail is still there
    EXPECT_EQ(f.log.back(), "redo B");

    struct Case {
        C category;
        void (AppSettings::*set)(bool);
    };
    for (auto [category, set] : {Case {C::selection, &AppSettings::setHistoryRecordSelections},
             Case {C::layerOperation, &AppSettings::setHistoryRecordLayerOps},
             Case {C::transform, &AppSettings::setHistoryRecordTransforms},
             Case {C::colorMode, &AppSettings::setHistoryRecordColorMode},
             Case {C::swatch, &AppSettings::setHistoryRecordSwatches}}) {
        EXPECT_TRUE(f.history.isRecordingEnabled(category));
        (f.settings.*set)(false);
        EXPECT_FALSE(f.history.isRecordingEnabled(category));
    }
}

TEST(HistoryManager, PruningByPriorityOrByAge)
{
    // Limit 3; priorities 3, 2, 2 and a new 3. By priority the first 2 goes
    // from the list, folded into the step before it; by age the oldest goes.
    for (bool byPriority : {true, false}) {
        SCOPED_TRACE(byPriority);
        Fixture f;
        f.settings.setMaxHistoryActions(3);
        f.settings.setHistoryPruningEnabled(byPriority);
        f.add("p3", C::pixelChange);
        f.add("p2a", C::layerOperation);
        f.add("p2b", C::general);
        f.add("new", C::transform);
        EXPECT_EQ(f.names(),
            byPriority ? (std::vector<std::string> {"p3 + p2a", "p2b", "new"})
                       : (std::vector<std::string> {"p2a", "p2b", "new"}));
        EXPECT_EQ(f.history.currentIndex(), 3);
        // A folded step is still undone, with the step it went into; it is
        // pruned from the list all the same.
        EXPECT_EQ(f.history.totalPrunedCount(), 1);
        f.history.jump(0);
        f.history.jump(3);
        EXPECT_EQ(f.log,
            byPriority
                ? (std::vector<std::string> {
                    "undo new", "undo p2b", "undo p2a", "undo p3", "redo p3", "redo p2a", "redo p2b", "redo new"})
                : (std::vector<std::string> {"undo new", "undo p2b", "undo p2a", "redo p2a", "redo p2b", "redo new"}));
    }
}

// Undo past a step pruned from the middle takes its change back too, so
// no state undo reaches mixes a later change into an earlier picture.
TEST(HistoryManager, APrunedStepIsUndoneWithTheStepBeforeIt)
{
    Fixture f;
    f.settings.setMaxHistoryActions(3);
    f.settings.setHistoryPruningEnabled(true);
    f.add("stroke 1", C::pixelChange, "same key");
    f.add("wand", C::selection);
    f.add("stroke 2", C::pixelChange);
    f.add("delete", C::pixelChange);
    EXPECT_EQ(f.names(), (std::vector<std::string> {"stroke 1 + wand", "stroke 2", "delete"}));
    f.history.jump(0);
    EXPECT_EQ(f.log, (std::vector<std::string> {"undo delete", "undo stroke 2", "undo wand", "undo stroke 1"}));
    f.history.jump(3);
    // The pair takes no merge: a merge would drop the wand's redo.
    f.log.clear();
    f.history.jump(1);
    f.history.discardEntries(1);
    f.add("stroke 1 again", C::pixelChange, "same key");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"stroke 1 + wand", "stroke 1 again"}));
    f.history.jump(0);
    f.history.jump(1);
    EXPECT_EQ(f.log,
        (std::vector<std::string> {"undo delete", "undo stroke 2", "undo stroke 1 again", "undo wand", "undo stroke 1",
            "redo stroke 1", "redo wand"}));
}

TEST(HistoryManager, PruningTheOldestMovesTheStoreRecordsDown)
{
    Fixture f;
    auto store = std::make_shared<FakeSpillStore>();
    f.history.setDiskStore(store);
    for (int i = 0; i < 51; ++i)
        f.add("s" + std::to_string(i), C::general, std::nullopt, bytesPayload(std::size_t(i + 1)));
    EXPECT_EQ(f.history.entryCount(), 50);
    EXPECT_EQ(f.history.currentIndex(), 50);
    EXPECT_EQ(f.history.totalPrunedCount(), 1);
    EXPECT_EQ(f.names().front(), "s1");
    ASSERT_EQ(store->sizes.size(), 50u);
    EXPECT_EQ(store->sizes.at(0), 2); // old index 1
    EXPECT_EQ(store->sizes.at(49), 51);
}

TEST(HistoryManager, PruningAStepInTheMiddleKeepsTheRecordsBeforeIt)
{
    // b folds into a: the pair has no one payload, so neither is accounted;
    // the records after them move down by one.
    Fixture f;
    auto store = std::make_shared<FakeSpillStore>();
    f.history.setDiskStore(store);
    f.settings.setMaxHistoryActions(3);
    f.settings.setHistoryPruningEnabled(true);
    f.add("a", C::pixelChange, std::nullopt, bytesPayload(1));
    f.add("b", C::swatch, std::nullopt, bytesPayload(2));
    f.add("c", C::pixelChange, std::nullopt, bytesPayload(3));
    f.add("d", C::pixelChange, std::nullopt, bytesPayload(4));
    EXPECT_EQ(f.names(), (std::vector<std::string> {"a + b", "c", "d"}));
    EXPECT_EQ(f.history.totalPrunedCount(), 1);
    EXPECT_EQ(store->sizes, (std::map<std::int64_t, std::int64_t> {{1, 3}, {2, 4}}));
    EXPECT_FALSE(f.history.serializablePayloads()[0]);
}

TEST(HistoryManager, ALimitBelowOneKeepsOneStep)
{
    for (std::int64_t limit : {0, -7}) {
        Fixture f;
        f.settings.setMaxHistoryActions(limit);
        f.add("a");
        f.add("b");
        f.add("c");
        EXPECT_EQ(f.names(), (std::vector<std::string> {"c"}));
        EXPECT_EQ(f.history.currentIndex(), 1);
        EXPECT_EQ(f.history.totalPrunedCount(), 2);
    }
}

TEST(HistoryManager, ANewStepOfLowestPriorityFoldsIntoTheStepBefore)
{
    Fixture f;
    f.settings.setMaxHistoryActions(2);
    f.settings.setHistoryPruningEnabled(true);
    std::vector<std::int64_t> recorded;
    f.history.setOnActionRecorded([&](std::int64_t i) { recorded.push_back(i); });
    f.add("a", C::pixelChange);
    f.add("b", C::pixelChange);
    f.add("select", C::selection);
    EXPECT_EQ(f.names(), (std::vector<std::string> {"a", "b + select"}));
    EXPECT_EQ(f.history.totalPrunedCount(), 1);
    EXPECT_EQ(f.history.actionsRecordedTotal(), 3);
    EXPECT_EQ(recorded.back(), 2);
    f.history.undo();
    EXPECT_EQ(f.log, (std::vector<std::string> {"undo select", "undo b"}));
}

// A step folded into its neighbour is pruned as much as one cut from the
// start: the count holds both, and the step that took it in is named by
// what its undo takes back, at a bounded length however many that is.
TEST(HistoryManager, FoldedStepsCountAsPrunedAndNameTheStepThatHoldsThem)
{
    Fixture f;
    f.settings.setMaxHistoryActions(2);
    f.settings.setHistoryPruningEnabled(true);
    const struct {
        const char* name;
        C category;
        std::vector<std::string> names;
        std::int64_t pruned;
    } steps[] = {
        {"Pencil Stroke", C::pixelChange, {"Pencil Stroke"}, 0},
        {"Add Frame", C::layerOperation, {"Pencil Stroke", "Add Frame"}, 0},
        {"Pencil Stroke", C::pixelChange, {"Pencil Stroke + Add Frame", "Pencil Stroke"}, 1},
        {"Add Frame", C::layerOperation, {"Pencil Stroke + Add Frame", "Pencil Stroke + Add Frame"}, 2},
        {"Add Layer", C::layerOperation, {"Pencil Stroke + Add Frame", "Pencil Stroke + Add Frame + 1 more"}, 3},
        {"Select", C::selection, {"Pencil Stroke + Add Frame", "Pencil Stroke + Add Frame + 2 more"}, 4},
        // All of one priority: the oldest is cut, folded steps and all.
        {"Pencil Stroke", C::pixelChange, {"Pencil Stroke + Add Frame + 2 more", "Pencil Stroke"}, 5},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name + std::string(" to ") + std::to_string(step.pruned));
        f.add(step.name, step.category);
        EXPECT_EQ(f.names(), step.names);
        EXPECT_EQ(f.history.totalPrunedCount(), step.pruned);
    }
    const auto& held = f.history.entries()[0].folded;
    ASSERT_TRUE(held);
    EXPECT_EQ(held->steps, 4);
    EXPECT_FALSE(f.history.entries()[1].folded);
    // One undo takes back the four steps, newest first.
    f.log.clear();
    f.history.jump(0);
    EXPECT_EQ(f.log,
        (std::vector<std::string> {
            "undo Pencil Stroke", "undo Select", "undo Add Layer", "undo Add Frame", "undo Pencil Stroke"}));

    // A name too long for a row is cut, and the count goes on past it.
    Fixture g;
    g.settings.setMaxHistoryActions(1);
    g.settings.setHistoryPruningEnabled(true);
    g.add(std::string(300, 'x'), C::pixelChange);
    for (int i = 0; i < 50; ++i) g.add("Select", C::selection);
    ASSERT_EQ(g.history.entryCount(), 1);
    EXPECT_EQ(g.names()[0], std::string(80, 'x') + "\xE2\x80\xA6 + Select + 49 more");
    EXPECT_EQ(g.history.totalPrunedCount(), 50);
}

// Limit 10, pruning on: 30 steps of five kinds, strokes most of them.
TEST(HistoryManager, EveryStepRecordedIsListedOrCountedAsPruned)
{
    Fixture f;
    f.settings.setMaxHistoryActions(10);
    f.settings.setHistoryPruningEnabled(true);
    const std::pair<const char*, C> kinds[] = {{"Pencil Stroke", C::pixelChange}, {"New Frame", C::layerOperation},
        {"Add Layer", C::layerOperation}, {"Change Opacity", C::layerOperation}, {"Outline", C::general}};
    // 16 strokes, 4 frames, 4 layers, 5 opacity drags, an outline.
    const int order[] = {0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 3, 0, 3, 0, 4, 0, 0};
    std::int64_t held = 0;
    for (const int k : order) {
        f.add(kinds[k].first, kinds[k].second);
        held = 0;
        for (const auto& entry : f.history.entries()) {
            held += entry.folded ? entry.folded->steps : 1;
            if (entry.folded) {
                EXPECT_EQ(entry.actionName, entry.folded->displayName());
            }
        }
        EXPECT_EQ(f.history.totalPrunedCount() + f.history.entryCount(), f.history.actionsRecordedTotal());
    }
    EXPECT_EQ(f.history.entryCount(), 10);
    EXPECT_EQ(f.history.totalPrunedCount(), 20);
    // Some steps were folded, not only cut.
    EXPECT_GT(held, 10);
}

TEST(HistoryManager, UndoRedoAndJumpRunActionsInOrder)
{
    Fixture f;
    for (auto n : {"a", "b", "c"}) f.add(n);
    std::vector<std::int64_t> indexDuringAction;
    std::vector<std::int64_t> seenIndices;
    ScopedConnection watch(f.history.changed, f.history.changed.connect([&](HistoryManager::Property p) {
        if (p == HistoryManager::Property::currentIndex) seenIndices.push_back(f.history.currentIndex());
    }));

    f.history.undo();
    EXPECT_EQ(f.history.revision(), 4);
    f.history.jump(-5);
    EXPECT_EQ(f.history.currentIndex(), 0);
    EXPECT_EQ(f.history.revision(), 4); // jumps leave the revision
    const auto revision = f.history.revision();
    f.history.undo(); // nothing to undo
    EXPECT_EQ(f.history.revision(), revision);
    f.history.jump(3 + 10);
    EXPECT_EQ(f.history.currentIndex(), 3);
    f.history.redo(); // nothing to redo
    EXPECT_EQ(f.history.revision(), revision);
    f.history.jump(3);
    f.history.jump(1);

    EXPECT_EQ(f.log,
        (std::vector<std::string> {"undo c", "undo b", "undo a", "redo a", "redo b", "redo c", "undo c", "undo b"}));
    EXPECT_EQ(seenIndices, (std::vector<std::int64_t> {2, 1, 0, 1, 2, 3, 2, 1}));
}

TEST(HistoryManager, DiscardAndClear)
{
    Fixture f;
    auto store = std::make_shared<FakeSpillStore>();
    f.history.setDiskStore(store);
    for (auto n : {"a", "b", "c", "d"}) f.add(n, C::general, std::nullopt, bytesPayload(5));
    f.history.undo(); // current 3
    f.history.discardEntries(1);
    EXPECT_EQ(f.names(), (std::vector<std::string> {"a"}));
    EXPECT_EQ(f.history.currentIndex(), 1);
    EXPECT_EQ(f.history.revision(), 6);
    EXPECT_EQ(store->sizes.size(), 1u);
    EXPECT_TRUE(f.log == (std::vector<std::string> {"undo d"})); // discarding runs nothing

    f.add("b");
    f.history.undo();
    f.history.discardEntries(1); // index at or above current: current stays
    EXPECT_EQ(f.history.currentIndex(), 1);
    f.history.discardEntries(5);
    f.history.discardEntries(-1);
    EXPECT_EQ(f.history.entryCount(), 1);

    const auto total = f.history.actionsRecordedTotal();
    f.history.clear();
    EXPECT_EQ(f.history.entryCount(), 0);
    EXPECT_EQ(f.history.currentIndex(), 0);
    EXPECT_EQ(f.history.totalPrunedCount(), 0);
    EXPECT_EQ(f.history.baseSnapshotCounter(), 0);
    EXPECT_EQ(f.history.actionsRecordedTotal(), total);
    EXPECT_EQ(store->clearCount, 1);
}

TEST(HistoryManager, MemoryUsageText)
{
    Fixture f;
    EXPECT_EQ(f.history.memoryUsageText(), "0 B");
    auto store = std::make_shared<FakeSpillStore>();
    f.history.setDiskStore(store);
    const std::pair<std::int64_t, const char*> table[] = {{1023, "1023 B"}, {1024, "1 KB"}, {1048575, "1023 KB"},
        {1048576, "1.0 MB"}, {1572864, "1.5 MB"}, {10 * 1048576 + 104858, "10.1 MB"}};
    for (auto [n, text] : table) {
        store->extraUsage = n;
        EXPECT_EQ(f.history.memoryUsageText(), text);
    }
}

TEST(HistoryManager, OverTheBudgetTheOldestAppliedPayloadsAreSpilled)
{
    Fixture f;
    auto store = std::make_shared<FakeSpillStore>();
    f.settings.setHistoryMemoryBudgetMB(1);
    const std::size_t half = 600 * 1024;
    f.add("a", C::general, std::nullopt, bytesPayload(half));
    f.add("no payload");
    f.history.setDiskStore(store);
    store->recordEntrySize(0, static_cast<std::int64_t>(half));
    f.add("b", C::general, std::nullopt, bytesPayload(half));
    EXPECT_EQ(store->spillOrder, (std::vector<std::int64_t> {0})); // usage fell to the budget after one
    EXPECT_TRUE(f.history.isEntrySpilled(0));
    EXPECT_FALSE(f.history.isEntrySpilled(2));

    // Without a budget nothing is spilled.
    f.settings.setHistoryMemoryBudgetMB(0);
    f.add("c", C::general, std::nullopt, bytesPayload(4 * half));
    EXPECT_EQ(store->spillOrder.size(), 1u);

    Fixture none;
    none.add("x", C::general, std::nullopt, bytesPayload(10));
    EXPECT_FALSE(none.history.isEntrySpilled(0));
}

// What passes the RAM budget goes to disk; what passes the disk budget
// too costs the oldest steps, never the newest.
TEST(HistoryManager, PastTheDiskBudgetTheOldestStepsArePruned)
{
    const std::int64_t mb = 1048576;
    const struct {
        const char* name;
        std::int64_t ramMB;
        std::int64_t diskMB;
        DiskBudgetScope scope;
        std::int64_t otherDocuments;
        std::vector<std::string> kept;
    } cases[] = {
        // Four steps of 0.6 MB pass 1 MB in memory and 1 MB on disk; three fit.
        {"per document", 1, 1, DiskBudgetScope::perDocument, 5 * mb, {"b", "c", "d"}},
        // The other documents' spilled history leaves this one 0.5 MB.
        {"global", 1, 1, DiskBudgetScope::global, mb / 2, {"c", "d"}},
        {"global, all taken", 1, 1, DiskBudgetScope::global, 5 * mb, {"d"}},
        {"no disk budget", 1, 0, DiskBudgetScope::perDocument, 0, {"a", "b", "c", "d"}},
        {"no RAM budget", 0, 1, DiskBudgetScope::perDocument, 0, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto store = std::make_shared<FakeSpillStore>();
        store->otherDocuments = c.otherDocuments;
        f.history.setDiskStore(store);
        f.settings.setHistoryMemoryBudgetMB(c.ramMB);
        f.settings.setMaxHistoryDiskMB(c.diskMB);
        f.settings.setDiskBudgetScope(c.scope);
        // Structural steps of 0.6 MB each.
        for (const char* name : {"a", "b", "c", "d"})
            f.add(name, C::layerOperation, std::nullopt,
                HistoryPayload::ArtworkChange {std::vector<std::uint8_t>(std::size_t(mb * 6 / 10), '{')});
        EXPECT_EQ(f.names(), c.kept);
        EXPECT_EQ(f.history.totalPrunedCount(), std::int64_t(4 - c.kept.size()));
        EXPECT_EQ(f.history.currentIndex(), f.history.entryCount());
        EXPECT_EQ(store->sizes.size() + store->spilled.size(), c.kept.size());
        f.history.undo();
        EXPECT_EQ(f.log.back(), "undo d");
    }
}

// Every step of its own is larger than the budgets: the newest still stays.
TEST(HistoryManager, TheNewestStepStaysPastEveryBudget)
{
    Fixture f;
    f.history.setDiskStore(std::make_shared<FakeSpillStore>());
    f.settings.setHistoryMemoryBudgetMB(1);
    f.settings.setMaxHistoryDiskMB(1);
    f.settings.setDiskBudgetScope(DiskBudgetScope::perDocument);
    for (const char* name : {"a", "b"}) f.add(name, C::layerOperation, std::nullopt, bytesPayload(3 * 1048576));
    EXPECT_EQ(f.names(), (std::vector<std::string> {"b"}));
    EXPECT_EQ(f.history.totalPrunedCount(), 1);
}

TEST(HistoryManager, BaseSnapshotCounterFollowsTheFrequencySetting)
{
    Fixture f;
    f.add("a");
    EXPECT_EQ(f.history.baseSnapshotCounter(), 1);
    f.settings.setBaseSnapshotFrequency(0);
    f.add("b");
    EXPECT_EQ(f.history.baseSnapshotCounter(), 1);
}

// A mark follows the position it was taken at through what the history
// does afterwards, and goes (no index) where that position can no longer be
// reached by undo or redo.
TEST(HistoryManager, AMarkFollowsItsPositionOrGoesWhenNoUndoReachesItAgain)
{
    struct Case {
        const char* name;
        // Three steps "A", "B", "C" (C with the key "k"), two applied
        // unless the case says otherwise, then the mark, then this.
        std::function<void(Fixture&)> after;
        std::optional<std::int64_t> expected;
        int applied = 2;
    };
    const Case cases[] = {
        {"undo and redo", [](Fixture& f) { f.history.undo(), f.history.redo(), f.history.jump(0), f.history.jump(3); },
            2},
        {"a step after it", [](Fixture& f) { f.add("D"); }, 2},
        {"a step in its place (its redo dropped)", [](Fixture& f) { f.history.undo(), f.add("D"); }, std::nullopt},
        {"a step merged into the one ending there", [](Fixture& f) { f.add("C again", C::general, "k"); }, std::nullopt,
            3},
        {"a step merged into a later one", [](Fixture& f) { f.history.redo(), f.add("C again", C::general, "k"); }, 2},
        {"a change without a step",
            [](Fixture& f) {
                f.settings.setHistoryRecordSelections(false);
                f.add("Select", C::selection);
            },
            std::nullopt},
        {"the oldest step pruned",
            [](Fixture& f) {
                f.history.redo();
                f.settings.setMaxHistoryActions(3);
                f.add("D");
            },
            1},
        {"pruned down to it",
            [](Fixture& f) {
                f.history.redo();
                f.settings.setMaxHistoryActions(1);
                f.add("D");
            },
            std::nullopt},
        {"cleared where it stands", [](Fixture& f) { f.history.clear(); }, 0},
        {"cleared elsewhere", [](Fixture& f) { f.history.undo(), f.history.clear(); }, std::nullopt},
        {"the redo tail discarded", [](Fixture& f) { f.history.discardEntries(2); }, 2},
        {"applied steps discarded", [](Fixture& f) { f.history.discardEntries(1); }, 1},
        {"replaced where it stands",
            [](Fixture& f) {
                std::vector<std::pair<HistoryEntry, SerializableHistoryEntry>> steps(4);
                f.history.replaceEntries(std::move(steps), 4);
            },
            4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.add("A");
        f.add("B");
        f.add("C", C::general, "k");
        f.history.jump(c.applied);
        const auto mark = f.history.markPosition();
        EXPECT_TRUE(f.history.isAt(*mark));
        c.after(f);
        EXPECT_EQ(mark->index(), c.expected);
    }
}

TEST(HistoryManager, AMoveIsToldOnceItsStepsHaveRun)
{
    Fixture f;
    f.add("A");
    f.add("B");
    std::vector<std::string> told;
    bool movingWhileRunning = false;
    f.history.moved.connect(
        [&] { told.push_back(std::to_string(f.history.currentIndex()) + (f.history.isMoving() ? " moving" : "")); });
    f.history.record(
        "C", "icon", C::general, std::nullopt, std::nullopt, [&] { movingWhileRunning = f.history.isMoving(); }, [] {});
    f.history.undo();
    f.history.redo();
    f.history.jump(0);
    f.history.jump(0); // nowhere to go
    EXPECT_TRUE(movingWhileRunning);
    EXPECT_EQ(told, (std::vector<std::string> {"2", "3", "0"}));
    EXPECT_FALSE(f.history.isMoving());
}
