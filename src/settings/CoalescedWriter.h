#pragma once

#include "base/Scheduler.h"

#include <functional>
#include <optional>

namespace ferno {

// Turns many change notices into few writes: the first request schedules one
// write after `interval` seconds through the Scheduler, and the requests
// that follow before it runs ride on it, so the file is written at most once
// per interval however fast the changes come. flush() writes what is pending
// at once (at quit). Without a scheduler every request writes at once.
// Main thread only.
class CoalescedWriter {
public:
    using Write = std::function<void()>;

    CoalescedWriter(Scheduler* scheduler, double interval, Write write);
    // Cancels a scheduled write without running it: the owner flushes first.
    ~CoalescedWriter();
    CoalescedWriter(const CoalescedWriter&) = delete;
    CoalescedWriter& operator=(const CoalescedWriter&) = delete;

    void request();
    // Runs a pending write now; nothing when none is pending.
    void flush();
    bool isPending() const { return pending_.has_value(); }
    // Flushes, then schedules later writes through the new scheduler (none:
    // write at once), e.g. before the old one goes away.
    void setScheduler(Scheduler* scheduler);

private:
    Scheduler* scheduler_;
    double interval_;
    Write write_;
    std::optional<Scheduler::TaskId> pending_;
};

} // namespace ferno
