#include "render/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ferno {

namespace {

thread_local bool insideBand = false;
// 0: no cap.
std::atomic<int> threadCap {0};

class RowPool {
public:
    RowPool()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        threads_ = int(std::min(cores, 16u));
        for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { loop(); });
    }
    ~RowPool()
    {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

    int threads() const { return threads_; }

    // At most maxHelpers workers join the caller on the job.
    void run(int bands, int maxHelpers, const std::function<void(int)>& work)
    {
        // One job at a time: a second caller waits its turn.
        std::lock_guard serial(jobLock_);
        const int helpers = std::min({bands - 1, maxHelpers, int(workers_.size())});
        {
            std::lock_guard guard(lock_);
            ++jobNumber_;
            work_.store(&work);
            bandCount_.store(bands);
            next_.store(std::uint64_t(std::uint32_t(jobNumber_)) << 32);
            seats_ = helpers;
            remaining_ = bands;
        }
        // Wake only the helpers the bands can use; the caller takes one band itself.
        for (int i = 0; i < helpers; ++i) wake_.notify_one();
        drain(jobNumber_);
        std::unique_lock guard(lock_);
        done_.wait(guard, [this] { return remaining_ == 0; });
        work_.store(nullptr);
    }

private:
    // Runs bands of the given job until none is left. A band is claimed
    // with its job's number, so a helper running late never takes a band
    // of the job after (nor a seat it was not given).
    void drain(unsigned long long job)
    {
        insideBand = true;
        int finished = 0;
        const std::uint64_t tag = std::uint64_t(std::uint32_t(job)) << 32;
        std::uint64_t claim = next_.load();
        for (;;) {
            if ((claim & ~std::uint64_t(0xFFFFFFFF)) != tag) break;
            const int b = int(claim & 0xFFFFFFFF);
            if (b >= bandCount_.load()) break;
            if (!next_.compare_exchange_weak(claim, claim + 1)) continue;
            (*work_.load())(b);
            ++finished;
            claim = next_.load();
        }
        insideBand = false;
        if (finished == 0) return;
        std::lock_guard guard(lock_);
        remaining_ -= finished;
        if (remaining_ == 0) done_.notify_all();
    }

    void loop()
    {
        unsigned long long seen = 0;
        for (;;) {
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [&] { return stopping_ || (jobNumber_ != seen && work_.load()); });
                if (stopping_) return;
                seen = jobNumber_;
                // A helper that finds every seat taken leaves the job alone.
                if (seats_ == 0) continue;
                --seats_;
            }
            drain(seen);
        }
    }

    int threads_ = 1;
    std::vector<std::thread> workers_;
    std::mutex jobLock_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::atomic<const std::function<void(int)>*> work_ {nullptr};
    std::atomic<int> bandCount_ {0};
    // The current job's number (low 32 bits) over the next band to claim.
    std::atomic<std::uint64_t> next_ {0};
    int remaining_ = 0;
    int seats_ = 0; // helpers that may still join the current job
    unsigned long long jobNumber_ = 0;
    bool stopping_ = false;
};

RowPool& pool()
{
    static RowPool instance;
    return instance;
}

} // namespace

int parallelRowThreads()
{
    const int cap = threadCap.load(std::memory_order_relaxed);
    return cap > 0 ? std::min(cap, pool().threads()) : pool().threads();
}

RowThreadLimit::RowThreadLimit(int threads)
    : previous_(threadCap.exchange(std::max(threads, 1)))
{
}

RowThreadLimit::~RowThreadLimit() { threadCap.store(previous_); }

void parallelRows(int count, int minRows, const std::function<void(int begin, int end)>& band)
{
    if (count <= 0) return;
    minRows = std::max(minRows, 1);
    if (insideBand || count < 2 * minRows) {
        band(0, count);
        return;
    }
    RowPool& p = pool();
    const int threads = parallelRowThreads();
    // A few bands per thread even out uneven rows.
    const int wanted = std::min(count / minRows, threads * 4);
    if (wanted < 2 || threads < 2) {
        band(0, count);
        return;
    }
    const std::function<void(int)> work = [&](int b) {
        const int begin = int(std::int64_t(count) * b / wanted);
        const int end = int(std::int64_t(count) * (b + 1) / wanted);
        if (end > begin) band(begin, end);
    };
    p.run(wanted, threads - 1, work);
}

} // namespace ferno
