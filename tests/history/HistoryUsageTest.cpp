/*
 * Checks how the disk space taken by history is measured and cleared. The meter tests swap the
 * thread and the main loop for a ManualWorker and a ManualScheduler, so a measurement advances
 * only when the test runs one and then the other. The disk tests write real files below a
 * temporary root and compare what HistoryDiskStore reports and leaves behind. They construct
 * Folders first, because the environment has to point at that root before a path is asked for.
 */
#include "base/ManualScheduler.h"
#include "base/Uuid.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryUsageMeter.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ferno;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& file, std::size_t count)
{
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // full size is there for the next measurement.
    std::ofstream(file, std::ios::binary) << std::string(count, 'x');
}

// Cache and data folders of their own under a temporary root.
struct Folders {
    test::ScopedEnvironment env;
    fs::path root = fs::temp_directory_path() / ("ferno-usage-" + Uuid::random().toString());
    Folders()
    {
        env.set("FERNO_CACHE_HOME", (root / "cache").string());
        env.set("FERNO_DATA_HOME", (root / "data").string());
    }
    ~Folders()
    {
        // The error_code overload reports failure without throwing a filesystem error, which would
        // end the program if it left this destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

} // namespace

TEST(HistoryUsageTest, TheMeterMeasuresOnTheWorkerAndKeepsTheFigure)
{
    ManualScheduler scheduler;
    ManualWorker worker;
    std::int64_t onDisk = 2048;
    HistoryUsageMeter meter(worker, scheduler, [&] { return onDisk; });
    int told = 0;
    ScopedConnection watch(meter.changed, meter.changed.connect([&] { ++told; }));
    EXPECT_EQ(meter.bytes(), std::nullopt);
    meter.refresh();
    EXPECT_TRUE(meter.isMeasuring());
    EXPECT_EQ(meter.bytes(), std::nullopt); // nothing measured on the main thread
    // The order matters: the worker takes the measurement, and its result reaches the meter
    // through the scheduler.
    worker.runAll();
    scheduler.runPending();
    EXPECT_EQ(meter.bytes(), 2048);
    EXPECT_EQ(told, 1);
    onDisk = 10;
    EXPECT_EQ(meter.bytes(), 2048); // kept until measured again
}

TEST(HistoryUsageTest, AMeasurementLandingAfterTheMeterIsDropped)
{
    ManualScheduler scheduler;
    ManualWorker worker;
    {
        HistoryUsageMeter meter(worker, scheduler, [] { return 1; });
        meter.refresh();
    }
    worker.runAll();
    // The count of 1 proves that a result was still delivered after the meter's scope ended, so
    // the callback itself has to cope with the meter being gone.
    EXPECT_EQ(scheduler.runPending(), 1);
}

TEST(HistoryUsageTest, ClearingKeepsTheSpillFoldersOfOpenDocuments)
{
    Folders folders;
    const Uuid open = Uuid::random();
    const Uuid closed = Uuid::random();
    writeBytes(HistoryDiskStore::spillFilePath(HistoryDiskStore::spillDirectory(open), 0), 100);
    writeBytes(HistoryDiskStore::spillFilePath(HistoryDiskStore::spillDirectory(closed), 0), 50);
    writeBytes(HistoryDiskStore::historyFilePath(open), 10);
    writeBytes(HistoryDiskStore::historyFilePath(closed), 10);
    // 100 + 50: the two 10-byte history files do not count towards the cache.
    EXPECT_EQ(HistoryDiskStore::cacheDiskUsage(), 150);

    // The argument lists spill folders to keep, not documents, so the open document's saved
    // history file is deleted too.
    const auto failed = HistoryDiskStore::clearSavedHistory({HistoryDiskStore::spillDirectory(open)});
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(fs::exists(HistoryDiskStore::spillFilePath(HistoryDiskStore::spillDirectory(open), 0)));
    EXPECT_FALSE(fs::exists(HistoryDiskStore::spillDirectory(closed)));
    EXPECT_FALSE(fs::exists(HistoryDiskStore::historyFilePath(open)));
    EXPECT_FALSE(fs::exists(HistoryDiskStore::historyFilePath(closed)));
    EXPECT_EQ(HistoryDiskStore::cacheDiskUsage(), 100);
}

TEST(HistoryUsageTest, ClearingWithNothingOnDiskIsNoError)
{
    Folders folders;
    EXPECT_TRUE(HistoryDiskStore::clearSavedHistory({}).empty());
    EXPECT_EQ(HistoryDiskStore::cacheDiskUsage(), 0);
}
