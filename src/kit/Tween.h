#pragma once

#include "base/Scheduler.h"

#include <functional>
#include <optional>

namespace ferno {

enum class TweenCurve { linear, easeInOut, easeOut };

// A value moved from one number to another over a time, in steps of about
// 1/60 s on the scheduler: the fades and slides of the kit. Stopping it, or
// destroying it, cancels the steps; the last value is always `to`.
class Tween {
public:
    explicit Tween(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~Tween() { stop(); }
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    void start(double from, double to, double seconds, TweenCurve curve, std::function<void(double)> onValue,
        std::function<void()> onDone = {});
    void stop();
    bool isRunning() const { return task_.has_value(); }

    static double eased(TweenCurve curve, double t);

private:
    void step();

    Scheduler& scheduler_;
    std::optional<Scheduler::TaskId> task_;
    double from_ = 0, to_ = 0, seconds_ = 0, startTime_ = 0;
    TweenCurve curve_ = TweenCurve::linear;
    std::function<void(double)> onValue_;
    std::function<void()> onDone_;
};

} // namespace ferno
