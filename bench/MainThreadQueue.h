#pragma once

// The "main thread" of a playback run: what the worker posts waits here
// until the loop runs it; time is the steady clock.

#include "base/Clock.h"
#include "base/Scheduler.h"

#include <mutex>
#include <vector>

namespace ferno::bench {

class MainThreadQueue final : public Scheduler {
public:
    TaskId post(Task task) override
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
        return ++last_;
    }
    TaskId after(double, Task) override { return 0; }
    TaskId every(double, Task) override { return 0; }
    void cancel(TaskId) override { }
    const ferno::Clock& clock() const override { return SteadyClock::shared(); }
    void runPending()
    {
        std::vector<Task> now;
        {
            std::lock_guard guard(lock_);
            now.swap(tasks_);
        }
        for (Task& t : now) t();
    }

private:
    std::mutex lock_;
    std::vector<Task> tasks_;
    TaskId last_ = 0;
};

} // namespace ferno::bench
