#pragma once

#include "base/Clock.h"

#include <cstdint>
#include <functional>

namespace ferno {

// Runs work later on the main thread. Every delay, throttle and animation
// goes through this port so that tests can drive time by hand.
class Scheduler {
public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t;

    virtual ~Scheduler() = default;

    // Runs soon on the main thread. Safe to call from any thread: this is how
    // background work hands its result back.
    virtual TaskId post(Task task) = 0;
    // Runs once after the delay (seconds). Main thread only.
    virtual TaskId after(double seconds, Task task) = 0;
    // Runs every interval (seconds) until cancelled. Main thread only.
    virtual TaskId every(double interval, Task task) = 0;
    // Cancelling an unknown or finished task does nothing.
    virtual void cancel(TaskId id) = 0;

    virtual const Clock& clock() const = 0;
};

} // namespace ferno
