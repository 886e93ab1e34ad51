#pragma once

#include <optional>

namespace ferno {

// The delay of a frame whose file gives none, or gives zero.
inline constexpr double defaultFrameDelaySeconds = 0.1;
// The shortest display time of an imported frame.
inline constexpr int minimumFrameDurationMilliseconds = 10;

// Picks a frame's delay from the two values an animation decoder reports: the
// unclamped delay when it is greater than 0, else the clamped delay when it is
// greater than 0, else 0.1 s. Non-finite values count as absent.
double frameDelaySeconds(std::optional<double> unclampedSeconds, std::optional<double> clampedSeconds);

// The delay of a GIF frame from its delay field in hundredths of a second
// (absent without a graphic control extension): a positive field gives
// field / 100 s, so 1 gives 0.01 s and 2 gives 0.02 s; 0 or no field gives
// 0.1 s, as viewers show such frames.
double gifFrameDelaySeconds(std::optional<int> centiseconds);

// A delay in seconds as whole milliseconds: rounded to the nearest, halves
// away from zero; 10 or less becomes 10. A value beyond the int range is
// capped; a non-finite one gives 100.
int frameDurationMilliseconds(double delaySeconds);

} // namespace ferno
