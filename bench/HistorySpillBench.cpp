// Spilling undo history to disk: 200 steps of 1 MiB each (a 256 x 512 pixel
// rectangle before and after a fill, pixel-art-like content) written as
// compressed spill files. Throughput is in bytes of charged payload per
// second; the counters give the resident memory of the process before and
// after spilling and the history's memory count after it.
#include "base/ManualScheduler.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ferno;

constexpr int stepCount = 200;
constexpr std::int64_t boxWidth = 256, boxHeight = 512; // 512 KiB a side

// The seed alone decides the content, and the mt19937 sequence is fixed by the standard, so each
// run spills the same pixels.
std::vector<std::uint8_t> pixelArtBox(std::uint32_t seed)
{
    static constexpr std::uint32_t palette[8]
        = {0x1a1c2cff, 0x5d275dff, 0xb13e53ff, 0xef7d57ff, 0xffcd75ff, 0xa7f070ff, 0x38b764ff, 0x257179ff};
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(boxWidth * boxHeight * 4));
    for (std::int64_t y = 0; y < boxHeight; ++y) {
        int colour = int(rng() % 8);
        for (std::int64_t x = 0; x < boxWidth; ++x) {
            // About one pixel in 23 draws again, and that draw may return the same colour. Each
            // row starts with its own draw, so no run carries over from the row above.
            if (rng() % 23 == 0) colour = int(rng() % 8); // runs of one colour with changes
            const std::uint32_t v = palette[colour];
            std::uint8_t* p = &px[static_cast<std::size_t>((y * boxWidth + x) * 4)];
            // Shifting puts the top byte first whatever the machine's byte order: 0x1a1c2cff is
            // stored as 1a, 1c, 2c, ff.
            p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8),
            p[3] = std::uint8_t(v);
        }
    }
    return px;
}

// Built on the first call and shared by both benchmarks, so about 200 MiB of pixels stay in memory
// from then on. spillAll calls this before its loop, which keeps the building out of the timing.
const std::vector<SerializableHistoryEntry>& steps()
{
    static const std::vector<SerializableHistoryEntry> list = [] {
        std::vector<SerializableHistoryEntry> entries;
        for (int i = 0; i < stepCount; ++i) {
            // Seeds 2i and 2i + 1 give each of the 400 boxes its own seed: step 3 uses 6 and 7.
            BoundingBoxDelta undo {0, 0, boxWidth, boxHeight, pixelArtBox(std::uint32_t(2 * i)), 0, 0};
            BoundingBoxDelta redo {0, 0, boxWidth, boxHeight, pixelArtBox(std::uint32_t(2 * i + 1)), 0, 0};
            SerializableHistoryEntry entry;
            entry.id = Uuid::random();
            entry.actionName = "Fill";
            entry.iconName = "drop";
            entry.category = HistoryActionCategory::pixelChange;
            entry.timestamp = Date::now();
            entry.payload = HistoryPayload(HistoryPayload::BoundingBox {std::move(undo), std::move(redo)});
            entries.push_back(std::move(entry));
        }
        return entries;
    }();
    return list;
}

double residentMiB()
{
    // The first two fields are total and resident size in pages, so 25,600 resident pages of 4,096
    // bytes give 100 MiB. If the file can't be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The first call also sets FERNO_CACHE_HOME, and spillAll makes it before creating a store. The
// process id keeps simultaneous runs in separate directories.
fs::path benchHome()
{
    static const fs::path home = [] {
        auto dir = fs::temp_directory_path() / ("ferno-spill-bench-" + std::to_string(::getpid()));
        ::setenv("FERNO_CACHE_HOME", dir.c_str(), 1);
        return dir;
    }();
    return home;
}

void spillAll(benchmark::State& state, unsigned threads)
{
    const fs::path home = benchHome();
    const auto& entries = steps();
    AppSettings settings(std::make_shared<InMemoryDefaultsStore>());
    settings.setHistoryMemoryBudgetMB(1);
    double before = 0, after = 0;
    std::int64_t charged = 0, left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(home);
        ManualScheduler scheduler;
        // The steps are already in memory here, so both readings include them.
        before = residentMiB();
        state.ResumeTiming();
        {
            std::unique_ptr<ThreadPoolWorker> pool = threads ? std::make_unique<ThreadPoolWorker>(threads) : nullptr;
            auto store = std::make_shared<HistoryDiskStore>(
                Uuid::random(), settings, HistoryDiskStore::Services {&scheduler, pool.get()});
            // All sizes are recorded before the first spill, so the usage read next covers the
            // whole history.
            for (int i = 0; i < stepCount; ++i)
                store->recordEntrySize(i, entries[static_cast<std::size_t>(i)].payload.estimatedByteSize());
            charged = store->currentMemoryUsage();
            for (int i = 0; i < stepCount; ++i) store->spillEntry(entries[static_cast<std::size_t>(i)], i);
            // The pool has to go before runPending: once its threads have joined, whatever they
            // posted to the scheduler is already queued and can run here, before the usage is
            // read.
            pool.reset(); // finishes every queued spill and joins
            scheduler.runPending();
            left = store->currentMemoryUsage();
            after = residentMiB();
        }
    }
    fs::remove_all(home);
    state.SetBytesProcessed(state.iterations() * charged);
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    state.counters["charged_MiB"] = double(charged) / 1048576.0;
    state.counters["charged_after_MiB"] = double(left) / 1048576.0;
}

void BM_HistorySpill200x1MiB(benchmark::State& state)
{
    spillAll(state, 0);
}
void BM_HistorySpill200x1MiBTwoThreads(benchmark::State& state)
{
    spillAll(state, 2);
}

} // namespace

// Real time is used because work done on pool threads would not show in the main thread's CPU
// time.
BENCHMARK(BM_HistorySpill200x1MiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_HistorySpill200x1MiBTwoThreads)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
