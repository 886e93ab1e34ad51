/*
 * Turns the delays found in animation files into usable display times, first as positive finite
 * seconds, then as whole milliseconds within the int range.
 */
#include "platform/image/FrameDelay.h"

#include <cmath>
#include <limits>

namespace ferno {

double frameDelaySeconds(std::optional<double> unclampedSeconds, std::optional<double> clampedSeconds)
{
    if (unclampedSeconds && std::isfinite(*unclampedSeconds) && *unclampedSeconds > 0) return *unclampedSeconds;
    if (clampedSeconds && std::isfinite(*clampedSeconds) && *clampedSeconds > 0) return *clampedSeconds;
    return defaultFrameDelaySeconds;
}

double gifFrameDelaySeconds(std::optional<int> centiseconds)
{
    if (!centiseconds) return defaultFrameDelaySeconds;
    const double seconds = *centiseconds / 100.0;
    return frameDelaySeconds(seconds, seconds);
}

int frameDurationMilliseconds(double delaySeconds)
{
    if (!std::isfinite(delaySeconds)) return 100;
    const double ms = std::round(delaySeconds * 1000.0);
    // Both range checks must precede the cast, as converting a double outside the int range is
    // undefined. A delay of 0.004 s rounds to 4 and becomes 10.
    if (ms <= minimumFrameDurationMilliseconds) return minimumFrameDurationMilliseconds;
    if (ms >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

} // namespace ferno
