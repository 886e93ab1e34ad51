#pragma once

#include "base/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ferno {

class BackgroundWorker;
class Scheduler;

// The bytes of spilled history on disk, measured off the main thread (a
// walk of the spill folders can be long) and kept until measured again.
// Main thread only; a measurement that lands after the meter is gone is
// dropped.
class HistoryUsageMeter {
public:
    using Measure = std::function<std::int64_t()>;

    // `measure` runs on the worker; by default the spill folders' usage.
    HistoryUsageMeter(BackgroundWorker& worker, Scheduler& scheduler, Measure measure = {});
    ~HistoryUsageMeter();
    HistoryUsageMeter(const HistoryUsageMeter&) = delete;
    HistoryUsageMeter& operator=(const HistoryUsageMeter&) = delete;

    // The last figure; none before the first measurement landed.
    std::optional<std::int64_t> bytes() const { return bytes_; }
    bool isMeasuring() const { return measuring_ > 0; }
    // Starts a measurement (the figure stays until the new one lands).
    void refresh();

    // A new figure landed.
    Signal<> changed;

private:
    BackgroundWorker& worker_;
    Scheduler& scheduler_;
    Measure measure_;
    std::optional<std::int64_t> bytes_;
    int measuring_ = 0;
    std::shared_ptr<HistoryUsageMeter*> self_;
};

} // namespace ferno
