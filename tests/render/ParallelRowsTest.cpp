#include "render/ParallelRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

using namespace ferno;

namespace {

// Runs parallelRows over enough rows to be shared out and reports which
// threads took part and which rows were covered.
struct Outcome {
    std::set<std::thread::id> threads;
    std::vector<int> hits;
};

Outcome shareOut(int rows)
{
    Outcome o;
    o.hits.assign(std::size_t(rows), 0);
    std::mutex lock;
    parallelRows(rows, 1, [&](int begin, int end) {
        // Long enough bands that helpers have time to join.
        volatile double sink = 0;
        for (int i = 0; i < 20000; ++i) sink = sink + i;
        std::lock_guard guard(lock);
        o.threads.insert(std::this_thread::get_id());
        for (int r = begin; r < end; ++r) ++o.hits[std::size_t(r)];
    });
    return o;
}

} // namespace

TEST(ParallelRows, ACapLimitsTheThreadsAndEveryRowRunsOnce)
{
    for (int cap : {1, 2}) {
        SCOPED_TRACE(cap);
        {
            const RowThreadLimit limit(cap);
            EXPECT_LE(parallelRowThreads(), cap);
            for (int round = 0; round < 20; ++round) {
                const Outcome o = shareOut(256);
                EXPECT_LE(int(o.threads.size()), cap);
                if (cap == 1) EXPECT_TRUE(o.threads.count(std::this_thread::get_id()));
                for (int h : o.hits) ASSERT_EQ(h, 1);
            }
        }
        // The cap goes with the object.
        EXPECT_EQ(parallelRowThreads(), std::max(1, std::min<int>(16, int(std::thread::hardware_concurrency()))));
    }
}

// Jobs one after another, of sizes that change each time and from two
// callers at once: a helper still polling from one job must never run a
// band of the next one, nor leave a row out.
TEST(ParallelRows, BackToBackJobsFromTwoCallersCoverEveryRowOnce)
{
    const auto callJobs = [](int seed, int* faults) {
        for (int round = 0; round < 400; ++round) {
            const int rows = 2 + (round * 7 + seed) % 97;
            std::vector<std::atomic<int>> hits(static_cast<std::size_t>(rows));
            parallelRows(rows, 1 + round % 3, [&](int begin, int end) {
                for (int r = begin; r < end; ++r) hits[std::size_t(r)].fetch_add(1);
            });
            for (const auto& h : hits)
                if (h.load() != 1) ++*faults;
        }
    };
    int faultsA = 0, faultsB = 0;
    std::thread other(callJobs, 5, &faultsB);
    callJobs(0, &faultsA);
    other.join();
    EXPECT_EQ(faultsA, 0);
    EXPECT_EQ(faultsB, 0);
}

// A band that runs out of memory, the first one or every one, on whichever
// threads run them: the call throws once every band has ended, a helper's
// throw ends no thread, and the pool goes on working.
TEST(ParallelRows, ABandThatThrowsReachesTheCallerAndThePoolGoesOn)
{
    for (const bool everyBand : {false, true}) {
        EXPECT_THROW(parallelRows(256, 1,
                         [&](int begin, int) {
                             volatile double sink = 0;
                             for (int i = 0; i < 20000; ++i) sink = sink + i;
                             if (everyBand || begin == 0) throw std::bad_alloc();
                         }),
            std::bad_alloc)
            << (everyBand ? "every band" : "the first band");
        const Outcome after = shareOut(256);
        for (const int hit : after.hits) EXPECT_EQ(hit, 1);
    }
}
