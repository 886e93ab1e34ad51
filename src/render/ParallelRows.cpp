#include "render/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ferno {

namespace {

thread_local bool insideBand = false;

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

    void run(int bands, const std::function<void(int)>& work)
    {
        // One job at a time: a second caller waits its turn.
        std::lock_guard serial(jobLock_);
        {
            std::lock_guard guard(lock_);
            work_.store(&work);
            bandCount_.store(bands);
            next_.store(0);
            remaining_ = bands;
            ++jobNumber_;
        }
        // Wake only the helpers the bands can use; the caller takes one band itself.
        const int helpers = std::min(bands - 1, int(workers_.size()));
        for (int i = 0; i < helpers; ++i) wake_.notify_one();
        drain();
        std::unique_lock guard(lock_);
        done_.wait(guard, [this] { return remaining_ == 0; });
        work_.store(nullptr);
    }

private:
    void drain()
    {
        insideBand = true;
        int finished = 0;
        for (;;) {
            const int b = next_.fetch_add(1);
            if (b >= bandCount_.load()) break;
            (*work_.load())(b);
            ++finished;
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
            }
            drain();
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
    std::atomic<int> next_ {0};
    int remaining_ = 0;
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
    return pool().threads();
}

void parallelRows(int count, int minRows, const std::function<void(int begin, int end)>& band)
{
    if (count <= 0) return;
    minRows = std::max(minRows, 1);
    if (insideBand || count < 2 * minRows) {
        band(0, count);
        return;
    }
    RowPool& p = pool();
    // A few bands per thread even out uneven rows.
    const int wanted = std::min(count / minRows, p.threads() * 4);
    if (wanted < 2 || p.threads() < 2) {
        band(0, count);
        return;
    }
    const std::function<void(int)> work = [&](int b) {
        const int begin = int(std::int64_t(count) * b / wanted);
        const int end = int(std::int64_t(count) * (b + 1) / wanted);
        if (end > begin) band(begin, end);
    };
    p.run(wanted, work);
}

} // namespace ferno
