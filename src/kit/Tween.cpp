/*
 * Moves a value along an easing curve from a repeating scheduler task. Progress comes from the
 * clock, not from counting steps, so a late step catches up. Starting again replaces a running
 * tween without calling its onDone.
 */
#include "kit/Tween.h"

#include <algorithm>

namespace ferno {

double Tween::eased(TweenCurve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case TweenCurve::easeInOut:
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125, t = 0.75 gives 0.875.
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case TweenCurve::easeOut:
        return 1 - (1 - t) * (1 - t);
    case TweenCurve::linear:
        break;
    }
    return t;
}

void Tween::start(double from, double to, double seconds, TweenCurve curve, std::function<void(double)> onValue,
    std::function<void()> onDone)
{
    stop();
    from_ = from;
    to_ = to;
    seconds_ = seconds;
    curve_ = curve;
    onValue_ = std::move(onValue);
    onDone_ = std::move(onDone);
    startTime_ = scheduler_.clock().now();
    if (onValue_) onValue_(from_);
    if (seconds_ <= 0) {
        // Without a duration, step takes t as 1 and delivers the end value and onDone before start
        // returns.
        step();
        return;
    }
    task_ = scheduler_.every(1.0 / 60, [this] { step(); });
}

void Tween::stop()
{
    if (task_) scheduler_.cancel(*task_);
    task_.reset();
}

void Tween::step()
{
    const double t = seconds_ > 0 ? (scheduler_.clock().now() - startTime_) / seconds_ : 1;
    const double value = t >= 1 ? to_ : from_ + (to_ - from_) * eased(curve_, t);
    // Callbacks may destroy this tween: take what is needed first.
    auto onValue = onValue_;
    if (t >= 1) {
        // Stopped before the callbacks, so one that starts this tween again keeps its new task.
        stop();
        auto onDone = std::move(onDone_);
        if (onValue) onValue(value);
        if (onDone) onDone();
        return;
    }
    if (onValue) onValue(value);
}

} // namespace ferno
