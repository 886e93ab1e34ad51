/*
 * Keeps tasks in a queue sorted by due time and id, and runs them on the thread that calls
 * runPending() or advance(). The scheduling methods turn their arguments into an absolute due time
 * and go through schedule(); both run methods take tasks out one at a time through runNextDue().
 * One mutex guards the queue, the clock and the id counter.
 */
#include "base/ManualScheduler.h"

#include <algorithm>

namespace ferno {

Scheduler::TaskId ManualScheduler::schedule(double due, double interval, Task task)
{
    std::lock_guard guard(lock_);
    const TaskId id = ++lastId_;
    queue_.emplace(std::make_pair(due, id), Entry{due, interval, std::move(task)});
    return id;
}

Scheduler::TaskId ManualScheduler::post(Task task)
{
    return schedule(now(), 0, std::move(task));
}

Scheduler::TaskId ManualScheduler::after(double seconds, Task task)
{
    return schedule(now() + std::max(0.0, seconds), 0, std::move(task));
}

Scheduler::TaskId ManualScheduler::every(double interval, Task task)
{
    // A zero interval would spin forever inside advance().
    interval = std::max(interval, 1e-6);
    return schedule(now() + interval, interval, std::move(task));
}

void ManualScheduler::cancel(TaskId id)
{
    std::lock_guard guard(lock_);
    std::erase_if(queue_, [id](const auto& item) { return item.first.second == id; });
}

double ManualScheduler::now() const
{
    std::lock_guard guard(lock_);
    return now_;
}

bool ManualScheduler::runNextDue(double limit)
{
    Task task;
    {
        std::lock_guard guard(lock_);
        if (queue_.empty()) return false;
        auto it = queue_.begin();
        if (it->first.first > limit) return false;
        const TaskId id = it->first.second;
        Entry entry = std::move(it->second);
        queue_.erase(it);
        // An overdue task must not turn the clock back.
        now_ = std::max(now_, entry.due);
        if (entry.interval > 0) {
            // Repeating tasks keep their id so cancel() still finds them.
            const double next = entry.due + entry.interval;
            queue_.emplace(std::make_pair(next, id), Entry{next, entry.interval, entry.task});
        }
        task = std::move(entry.task);
    }
    // Called with the lock released: a task may itself post, cancel or read now(), and the mutex
    // is not recursive.
    task();
    return true;
}

int ManualScheduler::runPending()
{
    int count = 0;
    // The limit is fixed here, yet a task posted by a running task is due at that same time and
    // runs in this call too.
    const double limit = now();
    while (runNextDue(limit)) ++count;
    return count;
}

void ManualScheduler::advance(double seconds)
{
    const double target = now() + std::max(0.0, seconds);
    // With every(0.5) set at time 0, advance(1.2) runs the task at 0.5 and 1.0, queues it for 1.5
    // and leaves the clock at 1.2.
    while (runNextDue(target)) {
    }
    std::lock_guard guard(lock_);
    now_ = target;
}

std::size_t ManualScheduler::pendingCount() const
{
    std::lock_guard guard(lock_);
    return queue_.size();
}

} // namespace ferno
