#include "render/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ferno {

namespace {

thread_local bool insideBand = false;
// 0: no cap.
std::atomic<int> threadCap {0};

// A short wait for a few microseconds: the pause hint keeps a spinning
// thread from starving its core's twin.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// How long a thread polls before it sleeps: a helper after its job, the
// caller for the bands still running. Waking a sleeping thread costs tens
// of microseconds on a virtual machine, more than a stroke's whole band.
constexpr auto helperSpin = std::chrono::microseconds(50);
constexpr auto callerSpin = std::chrono::microseconds(500);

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
            stopping_.store(true);
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

    int threads() const { return threads_; }

    // At most maxHelpers workers join the caller on the job; bands stays
    // far below 2^16 (a few per thread).
    void run(int bands, int maxHelpers, const std::function<void(int)>& work)
    {
        // One job at a time: a second caller waits its turn.
        std::lock_guard serial(jobLock_);
        const int helpers = std::min({bands - 1, maxHelpers, int(workers_.size())});
        std::uint64_t job;
        {
            std::lock_guard guard(lock_);
            job = jobNumber_.load() + 1;
            work_.store(&work);
            failure_ = nullptr;
            failing_.store(false);
            remaining_.store(bands);
            seats_.store(helpers);
            next_.store((job << 32) | (std::uint64_t(bands) << 16));
            // Last: a polling helper that sees the number finds the job whole.
            jobNumber_.store(job);
        }
        // One sleeper is woken here and each helper that joins wakes the
        // next, so the caller starts on its band after one wake-up, not
        // after one per helper.
        wakeOne();
        drain(job);
        const auto until = std::chrono::steady_clock::now() + callerSpin;
        for (int spins = 0; remaining_.load() > 0;) {
            relax();
            if (++spins % 64 == 0 && std::chrono::steady_clock::now() > until) {
                std::unique_lock guard(lock_);
                done_.wait(guard, [this] { return remaining_.load() == 0; });
                break;
            }
        }
        work_.store(nullptr);
        // Every band has ended, so nothing refers to the work any more: a
        // band's failure (memory running out, most often) goes to the caller.
        if (std::exception_ptr failed = std::exchange(failure_, nullptr)) std::rethrow_exception(failed);
    }

private:
    static constexpr std::uint64_t bandMask = 0xFFFF;

    // Wakes a sleeping helper when more seats are free than polling
    // helpers will take.
    void wakeOne()
    {
        if (seats_.load() > spinning_.load() && sleeping_.load() > 0) wake_.notify_one();
    }

    // Runs bands of the given job until none is left. A band is claimed
    // with its job's number, so a helper running late never takes a band
    // of the job after (nor a seat it was not given).
    void drain(std::uint64_t job)
    {
        insideBand = true;
        int finished = 0;
        std::uint64_t claim = next_.load();
        for (;;) {
            if ((claim >> 32) != (job & 0xFFFFFFFF)) break;
            const int b = int(claim & bandMask);
            if (b >= int((claim >> 16) & bandMask)) break;
            if (!next_.compare_exchange_weak(claim, claim + 1)) continue;
            // A band that throws must not leave the others running over a
            // caller that has unwound, nor end a helper thread: the first
            // failure is kept for the caller and the bands left are skipped.
            if (!failing_.load()) {
                try {
                    (*work_.load())(b);
                } catch (...) {
                    std::lock_guard guard(lock_);
                    if (!failure_) failure_ = std::current_exception();
                    failing_.store(true);
                }
            }
            ++finished;
            claim = next_.load();
        }
        insideBand = false;
        if (finished == 0 || remaining_.fetch_sub(finished) != finished) return;
        // The caller may have given up polling and gone to sleep.
        std::lock_guard guard(lock_);
        done_.notify_all();
    }

    // Takes one of the job's helper seats, if one is left.
    bool takeSeat()
    {
        int seats = seats_.load();
        while (seats > 0)
            if (seats_.compare_exchange_weak(seats, seats - 1)) return true;
        return false;
    }

    void loop()
    {
        std::uint64_t seen = 0;
        for (;;) {
            // Poll a little first: jobs often come one after another.
            const auto until = std::chrono::steady_clock::now() + helperSpin;
            ++spinning_;
            for (int spins = 0; jobNumber_.load() == seen && !stopping_.load();) {
                relax();
                if (++spins % 64 == 0 && std::chrono::steady_clock::now() > until) break;
            }
            --spinning_;
            if (jobNumber_.load() == seen) {
                std::unique_lock guard(lock_);
                ++sleeping_;
                wake_.wait(guard, [&] { return stopping_.load() || jobNumber_.load() != seen; });
                --sleeping_;
            }
            if (stopping_.load()) return;
            seen = jobNumber_.load();
            // A helper that finds every seat taken leaves the job alone.
            if (!takeSeat()) continue;
            wakeOne();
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
    // The current job's number (high 32 bits), its band count (16 bits)
    // and the next band to claim (low 16 bits).
    std::atomic<std::uint64_t> next_ {0};
    std::atomic<std::uint64_t> jobNumber_ {0};
    std::atomic<int> remaining_ {0};
    std::atomic<int> seats_ {0}; // helpers that may still join the current job
    std::atomic<int> sleeping_ {0}; // helpers waiting on wake_
    std::atomic<int> spinning_ {0}; // helpers polling for the next job
    std::atomic<bool> stopping_ {false};
    std::atomic<bool> failing_ {false};
    std::exception_ptr failure_; // under lock_ while bands run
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
