#include "render/ParallelRows.h"

#include <gtest/gtest.h>

#include <mutex>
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
