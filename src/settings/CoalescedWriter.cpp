/*
 * Keeps at most one scheduled task in pending_, whose presence decides whether a request is
 * absorbed and whether flush() has anything to write.
 */
#include "settings/CoalescedWriter.h"

#include <utility>

namespace ferno {

CoalescedWriter::CoalescedWriter(Scheduler* scheduler, double interval, Write write)
    : scheduler_(scheduler)
    , interval_(interval)
    , write_(std::move(write))
{
}

CoalescedWriter::~CoalescedWriter()
{
    if (pending_ && scheduler_) scheduler_->cancel(*pending_);
}

void CoalescedWriter::request()
{
    if (!scheduler_) {
        write_();
        return;
    }
    if (pending_) return;
    pending_ = scheduler_->after(interval_, [this] {
        // Cleared before the write so that a request made during it schedules a new task instead
        // of being absorbed.
        pending_.reset();
        write_();
    });
}

void CoalescedWriter::flush()
{
    if (!pending_) return;
    if (scheduler_) scheduler_->cancel(*pending_);
    pending_.reset();
    write_();
}

void CoalescedWriter::setScheduler(Scheduler* scheduler)
{
    flush();
    scheduler_ = scheduler;
}

} // namespace ferno
