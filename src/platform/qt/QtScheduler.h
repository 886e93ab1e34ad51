/*
 * Declares a scheduler that numbers posted and timed tasks from one rising counter and maps the
 * ids of live timers to their QTimer, so that cancel can find them.
 */
#pragma once

#include "base/Scheduler.h"

#include <QObject>

#include <map>
#include <memory>
#include <mutex>

class QTimer;

namespace ferno {

// The program's scheduler: Qt timers on the main thread's event loop.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TaskId post(Task task) override;
    TaskId after(double seconds, Task task) override;
    TaskId every(double interval, Task task) override;
    void cancel(TaskId id) override;
    const Clock& clock() const override;

private:
    TaskId start(double seconds, bool repeat, Task task);

    // Covers the counter and the map; released before a task runs.
    std::mutex lock_;
    TaskId lastId_ = 0;
    std::map<TaskId, QTimer*> timers_;
};

} // namespace ferno
