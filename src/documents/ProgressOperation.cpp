/*
 * Estimates the time left of a job from its progress and the time passed, and words it for
 * display. Time moves only through setNow, so the estimate and the status text stay the same
 * between calls until the owner feeds in a new time or progress.
 */
#include "documents/ProgressOperation.h"

#include "base/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace ferno {

std::string formatRemainingDuration(double seconds)
{
    // NaN, infinity and negative values all become 0, which is shown as "1s".
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Rounded half away from zero; absurd estimates are held to a century.
    const auto s = static_cast<std::int64_t>(std::round(std::min(seconds, 3.2e9)));
    // Rounding came before the unit is chosen, so 59.6 gives "1m" and not "60s".
    if (s <= 59) return decimalText(std::max<std::int64_t>(s, 1)) + "s";
    if (s <= 3599) {
        const std::int64_t minutes = s / 60, rest = s % 60;
        return rest != 0 ? decimalText(minutes) + "m " + decimalText(rest) + "s" : decimalText(minutes) + "m";
    }
    // For 3900 seconds this gives 1 hour and 65 - 60 = 5 minutes, "1h 5m".
    const std::int64_t hours = s / 3600, minutes = s / 60 - hours * 60;
    return minutes != 0 ? decimalText(hours) + "h " + decimalText(minutes) + "m" : decimalText(hours) + "h";
}

std::optional<double> ProgressOperation::estimatedRemaining() const
{
    const double spent = elapsed();
    if (!(spent >= statusLineDelay)) return std::nullopt;
    if (!(progress_ > 0.02)) return std::nullopt;
    // Assumes a steady pace: 10 s spent at progress 0.25 means 40 s in total, so 30 s remain.
    // Progress above 1 would give a negative result, which the next line holds at 0.
    const double remaining = spent / progress_ - spent;
    return remaining >= 0 ? remaining : 0.0;
}

std::string ProgressOperation::statusText() const
{
    if (token_->isCancelled()) return "Cancelling…";
    if (const auto remaining = estimatedRemaining())
        return "About " + formatRemainingDuration(*remaining) + " remaining";
    return " ";
}

ProgressOperation::ProgressOperation(std::string title, bool cancellable, Date startedAt)
    : title_(std::move(title))
    , cancellable_(cancellable)
    , startedAt_(startedAt)
    , now_(startedAt)
{
}

std::function<bool()> ProgressOperation::isCancelledCheck() const
{
    // Captures the shared token and not this, so the function stays valid after the operation is
    // destroyed.
    return [token = token_] { return token->isCancelled(); };
}

void ProgressOperation::setProgress(double progress)
{
    if (progress == progress_) return;
    progress_ = progress;
    progressChanged();
}

void ProgressOperation::setNow(Date now)
{
    if (now == now_) return;
    now_ = now;
    nowChanged();
}

} // namespace ferno
