/*
 * Measures on the worker, then posts the figure through the scheduler, so the job itself touches
 * none of the meter's state.
 */
#include "history/HistoryUsageMeter.h"

#include "base/Scheduler.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"

namespace ferno {

HistoryUsageMeter::HistoryUsageMeter(BackgroundWorker& worker, Scheduler& scheduler, Measure measure)
    : worker_(worker)
    , scheduler_(scheduler)
    , measure_(measure ? std::move(measure) : Measure([] { return HistoryDiskStore::cacheDiskUsage(); }))
    , self_(std::make_shared<HistoryUsageMeter*>(this))
{
}

HistoryUsageMeter::~HistoryUsageMeter()
{
    *self_ = nullptr;
}

void HistoryUsageMeter::refresh()
{
    // Counted, not flagged: two overlapping refreshes make it 2, and the meter reads as measuring
    // until both land.
    ++measuring_;
    std::weak_ptr<HistoryUsageMeter*> weak = self_;
    // The job holds its own copy of the measure, as the meter may be gone when it runs.
    worker_.submit([weak, measure = measure_, &scheduler = scheduler_] {
        const std::int64_t bytes = measure();
        // The scheduler lives as long as the program, beyond every meter.
        scheduler.post([weak, bytes] {
            const auto alive = weak.lock();
            if (!alive || !*alive) return;
            HistoryUsageMeter& meter = **alive;
            // Count and figure are set before the signal, so its listeners read the new state.
            --meter.measuring_;
            meter.bytes_ = bytes;
            meter.changed();
        });
    });
}

} // namespace ferno
