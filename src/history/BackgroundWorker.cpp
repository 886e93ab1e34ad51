/*
 * Queues jobs under one mutex for pool threads to take oldest first, while the manual queue runs
 * them on the caller's thread.
 */
#include "history/BackgroundWorker.h"

#include <algorithm>

namespace ferno {

ThreadPoolWorker::ThreadPoolWorker(unsigned threadCount)
{
    for (unsigned i = 0; i < std::max(1u, threadCount); ++i) threads_.emplace_back([this] { loop(); });
}

ThreadPoolWorker::~ThreadPoolWorker()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void ThreadPoolWorker::submit(Job job)
{
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ThreadPoolWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end a thread: it leaves once the queue is also empty, so
            // jobs still queued at destruction run first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so other threads can take jobs meanwhile and a job may submit
        // another.
        job();
    }
}

void ManualWorker::run(std::size_t position)
{
    if (position >= jobs_.size()) return;
    Job job = std::move(jobs_[position]);
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(position));
    job();
}

void ManualWorker::runAll()
{
    while (!jobs_.empty()) run(0);
}

} // namespace ferno
