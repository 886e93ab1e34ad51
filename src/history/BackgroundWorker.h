#pragma once

// Where stroke undo data is prepared: a pool of threads in the program, a
// hand-driven queue in tests.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ferno {

class BackgroundWorker {
public:
    using Job = std::function<void()>;
    virtual ~BackgroundWorker() = default;
    // Runs the job some time later, on any thread.
    virtual void submit(Job job) = 0;
};

// A fixed pool of threads; the destructor finishes the queued jobs and joins.
class ThreadPoolWorker final : public BackgroundWorker {
public:
    explicit ThreadPoolWorker(unsigned threadCount = 2);
    ~ThreadPoolWorker() override;
    ThreadPoolWorker(const ThreadPoolWorker&) = delete;
    ThreadPoolWorker& operator=(const ThreadPoolWorker&) = delete;

    void submit(Job job) override;

private:
    void loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Keeps jobs until the test runs them, in any order it likes.
class ManualWorker final : public BackgroundWorker {
public:
    void submit(Job job) override { jobs_.push_back(std::move(job)); }
    std::size_t pendingCount() const { return jobs_.size(); }
    // Runs the job at a position of the queue (0 is the oldest) and removes it.
    void run(std::size_t position);
    void runAll();

private:
    std::deque<Job> jobs_;
};

} // namespace ferno
