/*
 * Drives a disk store for undo steps with a worker and a scheduler cranked by hand, so that a test
 * decides when a spill file is written and when its result reaches the store. A step is first
 * charged by size, then handed over for spilling; the worker writes its file, and only the
 * scheduler's turn marks the step spilled and drops its charge. Several tests prune, drop or clear
 * steps between those two turns, to pin that a late result lands on its own step or nowhere. The
 * later parts cover the upkeep of cache folders, saved history files and a real thread pool.
 */
#include "history/HistoryDiskStore.h"

#include "SpillTestSupport.h"
#include "base/ManualScheduler.h"
#include "history/HistoryManager.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ferno;
using namespace ferno::spilltest;

namespace {

// Members are built from top to bottom and destroyed in reverse, and the order matters: the store
// comes last because it is made from the settings and from raw pointers to the scheduler and
// worker, so it also goes first.
class HistoryDiskStoreTest : public ::testing::Test {
protected:
    TempHome home;
    std::shared_ptr<AppSettings> settings = makeSettings();
    ManualScheduler scheduler;
    ManualWorker worker;
    Uuid documentID = Uuid::random();
    std::shared_ptr<HistoryDiskStore> store
        = std::make_shared<HistoryDiskStore>(documentID, *settings, HistoryDiskStore::Services {&scheduler, &worker});

    // Runs every spill job, then hands every result back to the main thread.
    void finishSpills()
    {
        // The worker has to go first: a job queues its result on the scheduler only once it has
        // run, so the other order would leave the results waiting.
        worker.runAll();
        scheduler.runPending();
    }
    // Charges and spills one step at index, returning it.
    SerializableHistoryEntry spillAt(std::int64_t index, const std::string& name)
    {
        auto entry = makeEntry(name);
        // The charge comes before the spill because finishing the spill takes off whatever is
        // recorded for the index.
        store->recordEntrySize(index, entry.payload.estimatedByteSize());
        store->spillEntry(entry, index);
        return entry;
    }
    fs::path entryFile(std::int64_t index) const { return HistoryDiskStore::spillFilePath(store->cacheDir(), index); }
};

TEST_F(HistoryDiskStoreTest, FoldersFollowTheEnvironment)
{
    EXPECT_EQ(HistoryDiskStore::spillRoot(), home.root / "cache" / "history");
    EXPECT_EQ(store->cacheDir(), home.root / "cache" / "history" / documentID.toString());
    // The index is part of the file name, which is why pruning a step means renaming the files of
    // the steps after it.
    EXPECT_EQ(entryFile(7), store->cacheDir() / "entry_7.lzfse");
    EXPECT_EQ(HistoryDiskStore::persistedHistoryDirectory(), home.root / "data" / "history");
    EXPECT_EQ(store->historyFilePath(), home.root / "data" / "history" / (documentID.toString() + ".fernohist"));
    EXPECT_FALSE(fs::exists(store->cacheDir())); // nothing is created up front
}

TEST_F(HistoryDiskStoreTest, ChargesRechargesAndRemoves)
{
    store->recordEntrySize(3, 100);
    store->recordEntrySize(3, 40); // replaces, does not add
    store->recordEntrySize(5, 10);
    // 40 + 10 = 50; had the second charge for step 3 been added to the first, this would be 150.
    EXPECT_EQ(store->currentMemoryUsage(), 50);
    EXPECT_EQ(store->entryByteSizes(), (std::map<std::int64_t, std::int64_t> {{3, 40}, {5, 10}}));

    store->removeEntry(3);
    store->removeEntry(99); // never charged: nothing happens
    EXPECT_EQ(store->currentMemoryUsage(), 10);
    EXPECT_EQ(store->entryByteSizes(), (std::map<std::int64_t, std::int64_t> {{5, 10}}));
}

TEST_F(HistoryDiskStoreTest, SpillWritesAOneEntryStreamAndDropsTheCharge)
{
    const auto entry = spillAt(0, "Pencil Stroke");
    const auto charge = entry.payload.estimatedByteSize();
    // With a charge of zero the checks below could not tell a dropped charge from one that was
    // never there.
    ASSERT_GT(charge, 0);
    // The step counts as pending from the call itself, before the worker has done anything; this
    // is what lets a second request be refused.
    EXPECT_EQ(store->pendingSpillIndices(), std::vector<std::int64_t> {0});
    EXPECT_EQ(worker.pendingCount(), 1u);

    worker.runAll();
    // The count falls only once the result is back on the main thread.
    EXPECT_EQ(store->currentMemoryUsage(), charge);
    EXPECT_FALSE(store->isSpilled(0));
    scheduler.runPending();

    EXPECT_TRUE(store->isSpilled(0));
    EXPECT_EQ(store->currentMemoryUsage(), 0);
    // The step keeps its key with a size of 0, so a spilled step still differs from one that was
    // never charged.
    EXPECT_EQ(store->entryByteSizes().at(0), 0);
    EXPECT_TRUE(store->pendingSpillIndices().empty());
    ASSERT_EQ(store->spilledEntries().at(0), entryFile(0));
    EXPECT_EQ(fileCount(store->cacheDir()), 1u); // no temporary left beside it

    const auto decoded = decodeSpillFile(entryFile(0));
    // A spill file is a complete history stream of its own. The store knows no canvas or layers at
    // this point, so those fields are zero or empty, and the creation date is the step's own
    // timestamp.
    EXPECT_EQ(decoded.header.documentID, documentID);
    EXPECT_EQ(decoded.header.canvasWidth, 0);
    EXPECT_EQ(decoded.header.layerCount, 0);
    EXPECT_TRUE(decoded.header.layerIDs.empty());
    EXPECT_EQ(decoded.header.createdAt, entry.timestamp);
    EXPECT_EQ(decoded.header.entryCount, 1);
    EXPECT_FALSE(decoded.header.baseSnapshotIncluded);
    EXPECT_FALSE(decoded.header.currentIndex.has_value());
    ASSERT_EQ(decoded.entries.size(), 1u);
    EXPECT_EQ(decoded.entries[0].id, entry.id);
    EXPECT_EQ(decoded.entries[0].actionName, "Pencil Stroke");
    // This has to stop the test on failure, as the next check dereferences the pointer that get
    // returns for this kind.
    ASSERT_TRUE(decoded.entries[0].payload.is<HistoryPayload::BoundingBox>());
    EXPECT_EQ(decoded.entries[0].payload.get<HistoryPayload::BoundingBox>()->redo,
        entry.payload.get<HistoryPayload::BoundingBox>()->redo);
}

TEST_F(HistoryDiskStoreTest, SpillIsRefusedWithoutBudgetOrWhenAlreadyUnderWay)
{
    // The settings are changed after the store was built and still take effect, so the budget is
    // read when a spill is asked for. A budget of 0 queues no job.
    settings->setHistoryMemoryBudgetMB(0);
    spillAt(0, "a");
    EXPECT_EQ(worker.pendingCount(), 0u);
    EXPECT_TRUE(store->pendingSpillIndices().empty());

    settings->setHistoryMemoryBudgetMB(1);
    const auto entry = spillAt(1, "b");
    store->spillEntry(entry, 1); // already pending
    EXPECT_EQ(worker.pendingCount(), 1u);
    finishSpills();
    // The pending mark is gone by now, so this refusal has to come from the spilled state.
    store->spillEntry(entry, 1); // already spilled
    EXPECT_EQ(worker.pendingCount(), 0u);
    EXPECT_TRUE(store->isSpilled(1));
    EXPECT_FALSE(store->isSpilled(0));
}

TEST_F(HistoryDiskStoreTest, SpillOfAStepChargedNothingKeepsTheCount)
{
    store->recordEntrySize(1, 500);
    auto entry = makeEntry("empty");
    // The recorded charge is 0 whatever the payload's own estimate says. Finishing must subtract
    // the record, 500 - 0 = 500; subtracting the estimate would eat into step 1's charge.
    store->recordEntrySize(0, 0);
    store->spillEntry(entry, 0);
    finishSpills();
    EXPECT_TRUE(store->isSpilled(0));
    EXPECT_EQ(store->currentMemoryUsage(), 500);
}

TEST_F(HistoryDiskStoreTest, PruningRenamesFilesAndKeepsTheCount)
{
    std::vector<SerializableHistoryEntry> entries;
    // All five charges are 0 once the spills finish, so the 77 added next is the whole count.
    for (int i = 0; i < 5; ++i) entries.push_back(spillAt(i, "step " + std::to_string(i)));
    finishSpills();
    store->recordEntrySize(5, 77); // a step that is not spilled
    ASSERT_EQ(store->currentMemoryUsage(), 77);

    // What the history does when it prunes step 2.
    store->removeEntry(2);
    // Pairs run from old index to new, and the pruned step has none. Files move along: entry_3
    // becomes entry_2 and entry_4 becomes entry_3. Moving 4 to 3 before 3 to 2 would overwrite a
    // file still needed.
    store->reindexEntries({{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}});

    EXPECT_EQ(store->currentMemoryUsage(), 77);
    EXPECT_EQ(store->entryByteSizes().at(4), 77);
    EXPECT_EQ(fileCount(store->cacheDir()), 4u);
    EXPECT_FALSE(fs::exists(entryFile(4)));
    // The index each remaining step had before pruning: file 2 must now hold what was step 3.
    // Comparing decoded ids shows that the contents moved and not just the bookkeeping.
    const std::vector<int> from = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(store->isSpilled(i)) << i;
        EXPECT_EQ(store->spilledEntries().at(i), entryFile(i));
        EXPECT_EQ(decodeSpillFile(entryFile(i)).entries.at(0).id, entries[static_cast<std::size_t>(from[i])].id) << i;
    }
    // Index 4 now belongs to the step charged 77, which was never spilled; the mark of the old
    // step 4 must have moved to 3.
    EXPECT_FALSE(store->isSpilled(4));
}

TEST_F(HistoryDiskStoreTest, PendingSpillMarksItsOwnStepAfterPruning)
{
    std::vector<SerializableHistoryEntry> entries;
    for (int i = 0; i < 5; ++i) {
        entries.push_back(makeEntry("step " + std::to_string(i)));
        store->recordEntrySize(i, entries.back().payload.estimatedByteSize());
    }
    store->spillEntry(entries[3], 3);
    store->spillEntry(entries[4], 4);
    // Step 4 was queued second and finishes first, so results may come back in another order than
    // the requests.
    worker.run(1); // step 4's file is written first
    scheduler.runPending();
    ASSERT_TRUE(store->isSpilled(4));

    // Step 1 is pruned while step 3's spill is still being written.
    store->removeEntry(1);
    // Renumbers one step whose file exists (4 to 3) and one whose job is still waiting (3 to 2).
    // The waiting job was queued under index 3, so its result has to be led to index 2.
    store->reindexEntries({{0, 0}, {2, 1}, {3, 2}, {4, 3}});
    EXPECT_EQ(store->pendingSpillIndices(), std::vector<std::int64_t> {2});
    finishSpills();

    EXPECT_TRUE(store->isSpilled(2));
    EXPECT_TRUE(store->isSpilled(3));
    EXPECT_FALSE(store->isSpilled(1));
    EXPECT_EQ(store->entryByteSizes().at(2), 0);
    // Index 1 now holds the old step 2, which was never spilled and so keeps its full charge.
    EXPECT_EQ(store->entryByteSizes().at(1), entries[2].payload.estimatedByteSize());
    // The waiting job was queued for index 3, a number that now belongs to the old step 4.
    // Decoding both files shows that neither took the other's place.
    EXPECT_EQ(decodeSpillFile(entryFile(2)).entries.at(0).id, entries[3].id);
    EXPECT_EQ(decodeSpillFile(entryFile(3)).entries.at(0).id, entries[4].id);
    EXPECT_EQ(fileCount(store->cacheDir()), 2u);
}

TEST_F(HistoryDiskStoreTest, SpillOfADroppedStepNeverMarksItsSuccessor)
{
    const auto dropped = spillAt(2, "dropped");
    // The redo tail is dropped and a new step takes index 2 before the file is written.
    store->removeEntry(2);
    // Reuses the index while the old job still waits. A result matched by index alone would mark
    // this step spilled with the dropped step's contents and take its 300 off the count.
    store->recordEntrySize(2, 300);
    finishSpills();

    EXPECT_FALSE(store->isSpilled(2));
    EXPECT_EQ(store->currentMemoryUsage(), 300);
    EXPECT_EQ(fileCount(store->cacheDir()), 0u);

    // The new step can still be spilled on its own.
    auto successor = makeEntry("successor");
    // A pending mark left over from the dropped step would make this request be refused.
    store->spillEntry(successor, 2);
    finishSpills();
    EXPECT_TRUE(store->isSpilled(2));
    EXPECT_EQ(decodeSpillFile(entryFile(2)).entries.at(0).id, successor.id);
}

TEST_F(HistoryDiskStoreTest, ClearAllDuringAPendingSpillLeavesNothingBehind)
{
    spillAt(0, "spilled");
    finishSpills();
    spillAt(1, "pending");
    // Step 0 has a file and step 1 only a waiting job, so clearing has to deal with both states at
    // once.
    store->clearAll();
    EXPECT_FALSE(fs::exists(store->cacheDir()));
    EXPECT_EQ(store->currentMemoryUsage(), 0);

    finishSpills(); // the job creates the folder again to write its file
    EXPECT_FALSE(store->isSpilled(0));
    EXPECT_FALSE(store->isSpilled(1));
    EXPECT_TRUE(store->entryByteSizes().empty());
    // The late result has to take away both its file and the folder that was made again for it.
    EXPECT_FALSE(fs::exists(store->cacheDir()));
}

TEST_F(HistoryDiskStoreTest, SpillFinishingAfterTheStoreWentLeavesNoFile)
{
    spillAt(0, "orphan");
    // A copy of the path, so it can still be used once the store is gone.
    const auto folder = store->cacheDir();
    // Lets go of the fixture's store before the job has run, so the file is written for a store
    // nobody here holds any more.
    store.reset();
    finishSpills();
    EXPECT_EQ(fileCount(folder), 0u);
}

TEST_F(HistoryDiskStoreTest, FailedWriteLeavesTheStepChargedForALaterTry)
{
    // A file where the spill root should be: no folder can be made.
    fs::create_directories(home.root / "cache");
    writeFileAtomically(HistoryDiskStore::spillRoot(), std::string_view("not a folder"));
    const auto entry = spillAt(0, "unlucky");
    finishSpills();
    EXPECT_FALSE(store->isSpilled(0));
    // The payload never reached the disk, so it still counts as memory. The pending mark must go
    // all the same, or the retry below would be refused.
    EXPECT_EQ(store->currentMemoryUsage(), entry.payload.estimatedByteSize());
    EXPECT_TRUE(store->pendingSpillIndices().empty());

    fs::remove(HistoryDiskStore::spillRoot());
    store->spillEntry(entry, 0);
    finishSpills();
    EXPECT_TRUE(store->isSpilled(0));
}

TEST_F(HistoryDiskStoreTest, AttachingEmptiesStaleFilesAndChargesHeldPayloads)
{
    // Files of an earlier opening of the same document.
    fs::create_directories(store->cacheDir());
    // These names are the ones that steps 0 and 1 of the new session would use, so leftovers could
    // be mistaken for their spills.
    writeFileAtomically(entryFile(0), std::string_view("stale"));
    writeFileAtomically(entryFile(1), std::string_view("stale"));

    settings->setHistoryMemoryBudgetMB(0); // accounting only
    HistoryManager manager(*settings);
    Document document;
    document.stroke(manager, 0, "one");
    // Recorded without a payload, so this step has nothing to charge and index 1 is missing from
    // the sizes below.
    manager.record(
        "Add Layer", "plus", HistoryActionCategory::layerOperation, std::nullopt, std::nullopt, [] {}, [] {});
    document.stroke(manager, 1, "two");

    // Attaching comes after recording on purpose: steps the manager already holds have to be
    // charged too, 8 + 8 = 16.
    HistoryDiskStore::attach(manager, store);
    EXPECT_EQ(manager.diskStore(), store);
    EXPECT_FALSE(fs::exists(entryFile(0)));
    EXPECT_FALSE(fs::exists(entryFile(1)));
    EXPECT_EQ(store->entryByteSizes(), (std::map<std::int64_t, std::int64_t> {{0, 8}, {2, 8}}));
    EXPECT_EQ(store->currentMemoryUsage(), 16);
}

TEST_F(HistoryDiskStoreTest, HistoryOverItsBudgetSpillsOldestAppliedSteps)
{
    settings->setHistoryMemoryBudgetMB(1);
    HistoryManager manager(*settings);
    HistoryDiskStore::attach(manager, store);
    // Three steps of 512 KiB each (256 KiB a side): the budget is 1 MiB.
    for (int i = 0; i < 3; ++i)
        manager.record(
            "Fill", "bucket", HistoryActionCategory::pixelChange, std::nullopt, boxPayload(65536), [] {}, [] {});
    // All three steps are still counted, 1572864 bytes against 1048576, because a charge falls
    // only when its spill is finished. Spilling one step brings the count to exactly the budget.
    ASSERT_EQ(store->currentMemoryUsage(), 3 * 524288);
    EXPECT_FALSE(manager.isEntrySpilled(0)); // not before the file is written
    finishSpills();
    EXPECT_TRUE(manager.isEntrySpilled(0));
    EXPECT_LE(store->currentMemoryUsage(), 1048576);
    // Compares the two counts with each other and not with a fixed number, so the check holds
    // however many steps were spilled.
    EXPECT_EQ(fileCount(store->cacheDir()), store->spilledEntries().size());
}

TEST(HistoryDiskStoreIdTest, DocumentIdForFile)
{
    // Pins the derivation itself. Files are named by this id, so if the same path gave another
    // one, history saved earlier would no longer be found.
    EXPECT_EQ(HistoryDiskStore::documentIDForFile("/").toString(), "AF63A24C-8601-89FE-CBF2-9CE484222325");
    const auto id = HistoryDiskStore::documentIDForFile("/home/ada/art/cat.frn");
    // Spellings with a dot, a parent step or a doubled slash reduce to the same path and so share
    // one id.
    for (const char* same : {"/home/ada/art/./cat.frn", "/home/ada/./art/cat.frn", "/home/ada/sketches/../art/cat.frn",
             "/home//ada/art/cat.frn"})
        EXPECT_EQ(HistoryDiskStore::documentIDForFile(same), id) << same;
    EXPECT_NE(HistoryDiskStore::documentIDForFile("/home/ada/art/dog.frn"), id);
    EXPECT_NE(HistoryDiskStore::documentIDForFile("/home/ada/art/cat.frn2"), id);
}

// Upkeep works on folders alone, so most of these tests need no store: they build spill folders by
// hand and set their ages.
class HistoryCacheUpkeepTest : public ::testing::Test {
protected:
    TempHome home;

    static void setAge(const fs::path& path, std::chrono::seconds age, std::chrono::system_clock::time_point now)
    {
        // File times use a clock of their own whose epoch the standard leaves open, hence the
        // conversion from system time.
        fs::last_write_time(path, std::chrono::file_clock::from_sys(now - age));
    }
    fs::path makeSpillFolder(const std::string& name, std::size_t bytes = 0)
    {
        const auto folder = HistoryDiskStore::spillRoot() / name;
        fs::create_directories(folder);
        if (bytes) writeFileAtomically(folder / "entry_0.lzfse", std::string(bytes, 'x'));
        return folder;
    }
};

TEST_F(HistoryCacheUpkeepTest, CleanupDeletesOnlyFoldersOlderThanTheSetting)
{
    using namespace std::chrono;
    // Cut to whole seconds so that the date and the file times name the same instant; a stray
    // fraction could push the folder at exactly seven days over the edge.
    const auto now = time_point_cast<seconds>(system_clock::now());
    const Date today = Date::fromUnix(static_cast<double>(now.time_since_epoch().count()));
    const auto old = makeSpillFolder("OLD", 10);
    const auto recent = makeSpillFolder("RECENT", 10);
    const auto edge = makeSpillFolder("EDGE");
    const auto hidden = makeSpillFolder(".hidden", 10);
    // Ages are set after the files are written, since adding a file to a folder renews the
    // folder's modification time. This one is 604801 seconds old against a cut-off of 604800.
    setAge(old, days(7) + seconds(1), now);
    setAge(recent, days(6), now);
    setAge(edge, days(7), now); // exactly at the cut-off: stays
    setAge(hidden, days(30), now);

    // Zero days switches the cleanup off; it does not mean that everything is too old.
    HistoryDiskStore::cleanupOldCaches(0, today);
    EXPECT_TRUE(fs::exists(old));

    HistoryDiskStore::cleanupOldCaches(7, today);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_TRUE(fs::exists(edge));
    // A folder whose name starts with a dot is passed over even at 30 days.
    EXPECT_TRUE(fs::exists(hidden));

    // The setting's own reading of the clock.
    auto settings = makeSettings();
    // The folder of six days is a whole day past this cut-off, so the moments between taking the
    // time above and this call make no difference.
    settings->setHistoryCleanupDays(5);
    HistoryDiskStore::cleanupOldCaches(*settings);
    EXPECT_FALSE(fs::exists(recent));
    EXPECT_TRUE(fs::exists(hidden));
}

TEST_F(HistoryCacheUpkeepTest, MissingSpillRootIsEmpty)
{
    // Nothing has been created here, so each of these calls meets a missing folder and must treat
    // it as empty; an exception would fail the test.
    HistoryDiskStore::cleanupOldCaches(7, Date::now());
    EXPECT_EQ(HistoryDiskStore::cacheDiskUsage(), 0);
    HistoryDiskStore::clearAllCaches();
    HistoryDiskStore::deleteHistoryFile(Uuid::random()); // no saved history: nothing raised
}

TEST_F(HistoryCacheUpkeepTest, DiskUsageCountsEveryFileAndClearingRemovesBothFolders)
{
    makeSpillFolder("A", 10);
    makeSpillFolder("B", 20);
    makeSpillFolder(".hidden", 5);
    fs::create_directories(HistoryDiskStore::spillRoot() / "A" / "deeper");
    writeFileAtomically(HistoryDiskStore::spillRoot() / "A" / "deeper" / "x", std::string(7, 'y'));
    // 10 + 20 + 5 + 7 = 42: nested folders and hidden ones count here, although the cleanup by age
    // skips hidden ones.
    EXPECT_EQ(HistoryDiskStore::cacheDiskUsage(), 42);

    fs::create_directories(HistoryDiskStore::persistedHistoryDirectory());
    writeFileAtomically(HistoryDiskStore::historyFilePath(Uuid::random()), std::string_view("h"));
    HistoryDiskStore::clearAllCaches();
    EXPECT_FALSE(fs::exists(HistoryDiskStore::spillRoot()));
    EXPECT_FALSE(fs::exists(HistoryDiskStore::persistedHistoryDirectory()));
}

TEST_F(HistoryCacheUpkeepTest, SavedHistoryFileWithoutEntries)
{
    auto settings = makeSettings();
    // Built without a scheduler or worker; saving is direct, and the file can be read on the next
    // line.
    HistoryDiskStore store(Uuid::random(), *settings);
    const Artwork artwork = Artwork::make(16, 9);
    store.saveHistoryFile({}, 4, artwork);
    const auto decoded = decodeHistoryFile(store.historyFilePath());
    EXPECT_EQ(decoded.header.documentID, store.documentID());
    EXPECT_EQ(decoded.header.entryCount, 0);
    // The index is stored as given, even though there are no entries it could point to.
    EXPECT_EQ(decoded.header.currentIndex, 4);
    EXPECT_EQ(decoded.header.canvasWidth, 16);
    EXPECT_EQ(decoded.header.canvasHeight, 9);
    EXPECT_EQ(decoded.header.layerIDs, std::vector<Uuid> {artwork.layers[0].id});
    EXPECT_EQ(decoded.header.frameCount, 1);
    EXPECT_TRUE(decoded.entries.empty());

    HistoryDiskStore::deleteHistoryFile(store.documentID());
    EXPECT_FALSE(fs::exists(store.historyFilePath()));
}

} // namespace

namespace {

TEST(HistoryDiskStoreThreadsTest, SpillsOnAThreadPoolFinishOnTheMainThread)
{
    TempHome home;
    auto settings = makeSettings();
    ManualScheduler scheduler;
    // Held by pointer so that the pool can be destroyed in the middle of the test. The store gets
    // only the raw pointer, so no spill is started after that.
    auto pool = std::make_unique<ThreadPoolWorker>(2);
    auto store = std::make_shared<HistoryDiskStore>(
        Uuid::random(), *settings, HistoryDiskStore::Services {&scheduler, pool.get()});
    for (int i = 0; i < 20; ++i) {
        const auto entry = makeEntry("step", 64);
        store->recordEntrySize(i, entry.payload.estimatedByteSize());
        store->spillEntry(entry, i);
    }
    pool.reset(); // joins: every file is written, none is finished yet
    // The results wait in the scheduler, which keeps the pool's threads away from the store's own
    // records.
    EXPECT_EQ(store->spilledEntries().size(), 0u);
    scheduler.runPending();
    EXPECT_EQ(store->spilledEntries().size(), 20u);
    EXPECT_EQ(store->currentMemoryUsage(), 0);
    EXPECT_EQ(fileCount(store->cacheDir()), 20u);
}

TEST(HistoryDiskStoreThreadsTest, WithoutServicesASpillFinishesAtOnce)
{
    TempHome home;
    auto settings = makeSettings();
    auto store = std::make_shared<HistoryDiskStore>(Uuid::random(), *settings);
    const auto entry = makeEntry("now");
    store->recordEntrySize(0, entry.payload.estimatedByteSize());
    // With nobody to pass the work to, writing and finishing both happen inside this call, and the
    // step is already spilled when it returns.
    store->spillEntry(entry, 0);
    EXPECT_TRUE(store->isSpilled(0));
    EXPECT_EQ(store->currentMemoryUsage(), 0);
}

} // namespace
