/*
 * Runs tasks on the event loop of the thread the scheduler lives on, at once or by timer. Timed
 * tasks go through start, which files the timer under a new id in timers_; a posted task has an id
 * but no entry there, so cancel does nothing for it.
 */
#include "platform/qt/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <cmath>

namespace ferno {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler()
{
    for (auto& [id, timer] : timers_) delete timer;
}

Scheduler::TaskId QtScheduler::post(Task task)
{
    TaskId id;
    {
        std::lock_guard guard(lock_);
        id = ++lastId_;
    }
    // Queued onto the thread this object lives on (the main thread).
    QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
    return id;
}

Scheduler::TaskId QtScheduler::start(double seconds, bool repeat, Task task)
{
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    // Rounded to whole milliseconds, negatives taken as 0: 0.0166 s gives 17.
    timer->setInterval(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0)));
    TaskId id;
    {
        std::lock_guard guard(lock_);
        id = ++lastId_;
        timers_[id] = timer;
    }
    connect(timer, &QTimer::timeout, this, [this, id, repeat, task = std::move(task)] {
        // Taken out before the task runs, so the id of a one-shot is already spent inside its own
        // task.
        if (!repeat) cancel(id);
        task();
    });
    timer->start();
    return id;
}

Scheduler::TaskId QtScheduler::after(double seconds, Task task) { return start(seconds, false, std::move(task)); }
Scheduler::TaskId QtScheduler::every(double interval, Task task) { return start(interval, true, std::move(task)); }

void QtScheduler::cancel(TaskId id)
{
    QTimer* timer = nullptr;
    {
        std::lock_guard guard(lock_);
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        timer = it->second;
        timers_.erase(it);
    }
    timer->stop();
    // Not deleted at once: cancel may be running inside this timer's own timeout.
    timer->deleteLater();
}

const Clock& QtScheduler::clock() const { return SteadyClock::shared(); }

} // namespace ferno
