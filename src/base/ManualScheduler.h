#pragma once

#include "base/Scheduler.h"

#include <map>
#include <mutex>
#include <vector>

namespace ferno {

// A scheduler and clock for tests: time stands still until advance().
class ManualScheduler final : public Scheduler, public Clock {
public:
    TaskId post(Task task) override;
    TaskId after(double seconds, Task task) override;
    TaskId every(double interval, Task task) override;
    void cancel(TaskId id) override;
    const Clock& clock() const override { return *this; }

    double now() const override;

    // Runs every task due at the current time (posted tasks included), in
    // order of due time and then of scheduling. Returns how many ran.
    int runPending();
    // Moves time forward, running each task at its due time on the way.
    void advance(double seconds);
    std::size_t pendingCount() const;

private:
    struct Entry {
        double due;
        double interval; // 0 for one-shot
        Task task;
    };
    TaskId schedule(double due, double interval, Task task);
    bool runNextDue(double limit);

    mutable std::mutex lock_;
    double now_ = 0;
    TaskId lastId_ = 0;
    // Ordered by (due, id) so equal due times keep scheduling order.
    std::map<std::pair<double, TaskId>, Entry> queue_;
};

} // namespace ferno
