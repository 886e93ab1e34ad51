/*
 * Converts between seconds, frame columns and points for audio clips on a timeline whose frames
 * differ in length. audioClipGeometry turns frame durations into cumulative start times, has
 * frameSpan measure the clip along them, and scales the result by the column width. The drag
 * functions keep no state: each computes its target from a value at the drag's start and the
 * distance dragged. They bound wild or non-finite input before it reaches an integer or a trim.
 */
#include "timeline/AudioClipGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferno {

// Durations of 100 and 200 ms give 0, 0.1 and 0.3. The list is one longer than the input, and
// empty input still gives a single 0.
std::vector<double> frameStartTimes(const std::vector<std::int64_t>& durationsMs)
{
    std::vector<double> starts;
    starts.reserve(durationsMs.size() + 1);
    // Summed in whole milliseconds: adding tenths of a second drifts, and a
    // clip of exactly ten 100 ms frames must not spill into an eleventh.
    std::int64_t ms = 0;
    starts.push_back(0);
    for (const std::int64_t d : durationsMs) {
        ms += d;
        starts.push_back(double(ms) / 1000.0);
    }
    return starts;
}

double frameSpan(const std::vector<double>& c, std::int64_t start, double seconds)
{
    const auto n = std::int64_t(c.size());
    // Written as a negated test so that a NaN length also gives 0.
    if (n == 0 || !(seconds > 0)) return 0;
    const std::int64_t s = std::clamp<std::int64_t>(start, 0, n - 1);
    const double target = c[std::size_t(s)] + seconds;
    for (std::int64_t i = s + 1; i < n; ++i) {
        // With starts 0, 0.1 and 0.3, a length of 0.2 from frame 0 ends halfway through the second
        // frame: f is 0.5 and the span 1.5.
        if (c[std::size_t(i)] >= target) {
            const double gap = std::max(c[std::size_t(i)] - c[std::size_t(i - 1)], 0.000001);
            const double f = std::clamp((target - c[std::size_t(i - 1)]) / gap, 0.0, 1.0);
            return double(i - 1) + f - double(s);
        }
    }
    // Past the last start time the timeline is continued by one imagined frame as long as the
    // last. With starts 0 and 0.1, a length of 0.15 gives 1.5; audioClipGeometry then cuts that to
    // the frames left.
    const std::int64_t last = n - 1;
    const double step = last > 0 ? std::max(c[std::size_t(last)] - c[std::size_t(last - 1)], 0.001) : 0.1;
    const double f = std::clamp((target - c[std::size_t(last)]) / std::max(step, 0.000001), 0.0, 1.0);
    return double(last) + f - double(s);
}

AudioClipGeometry audioClipGeometry(const AudioTrack& track, const std::vector<std::int64_t>& durationsMs, double cw)
{
    AudioClipGeometry g;
    // A trim end of 0 stands for the end of the file.
    g.clipEnd = track.trimEnd > 0 ? track.trimEnd : track.durationInSeconds;
    g.clipLength = std::max(g.clipEnd - track.trimStart, 0.0);
    const auto frameCount = std::int64_t(durationsMs.size());
    const double framesLeft = double(std::max<std::int64_t>(frameCount - track.startFrame, 0));
    g.span = std::min(frameSpan(frameStartTimes(durationsMs), track.startFrame, g.clipLength), framesLeft);
    g.visibleSteps = std::max<std::int64_t>(std::int64_t(std::ceil(g.span)), 1);
    g.x0 = cw * double(track.startFrame);
    g.width = cw * g.span;
    g.safeDuration = std::max(track.durationInSeconds, audioMinimumTrimRegion);
    // The handles divide the clip's width as if it were the whole file. With x0 0, width 200, a 10
    // s file and trims at 2 and 8 s, they sit at 40 and 154, the second moved back by its own
    // width of 6 so that its right edge marks the trim.
    g.leadingHandleX = g.x0 + g.width * (track.trimStart / g.safeDuration);
    g.trailingHandleX = g.x0 + g.width * (g.clipEnd / g.safeDuration) - audioTrimHandleWidth;
    return g;
}

double audioPlayheadFrame(int currentFrame, double progress, int visualDirection)
{
    // Playing backwards, the playhead enters a frame at its right edge: frame 4 at progress 0.25
    // gives 4.75, against 4.25 forwards.
    return visualDirection >= 0 ? currentFrame + progress : currentFrame + (1 - progress);
}

double audioPlayheadX(bool gliding, double playheadFrame, int activeFrame, double cw)
{
    return gliding ? playheadFrame * cw : cw * 0.5 + double(activeFrame) * cw;
}

std::int64_t audioMoveTarget(
    std::int64_t origFrame, double dx, double cw, std::int64_t frameCount, double durationSeconds, double fps)
{
    const double columns = cw > 0 ? std::round(dx / cw) : 0;
    // Held well inside the integers: a wild drag must not overflow.
    const double limit = 1e12;
    // The clamp must come before the cast, as converting a double beyond the integer's range is
    // undefined.
    std::int64_t frame = origFrame + std::int64_t(std::clamp(std::isfinite(columns) ? columns : 0.0, -limit, limit));
    frame = std::min(frame, frameCount - 1);
    const double reach = std::ceil(std::clamp(durationSeconds * fps, 0.0, limit));
    // A reach of 32 columns allows a start of -31 at the earliest, which leaves the file's last
    // column on frame 0.
    frame = std::max(frame, 1 - std::int64_t(std::isfinite(reach) ? reach : 0.0));
    return frame;
}

namespace {

// translation / width, with a zero width reading as a push to the far end
// in the drag's direction (a still drag counts as rightwards).
double trimFraction(double dx, double clipWidth)
{
    const double f = dx / clipWidth;
    if (std::isfinite(f)) return f;
    return dx < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

} // namespace

double audioTrimStartTarget(double snapshotTrimStart, const AudioTrack& track, double dx, double clipWidth)
{
    const double safe = std::max(track.durationInSeconds, audioMinimumTrimRegion);
    double value = snapshotTrimStart + safe * trimFraction(dx, clipWidth);
    const double limit = track.trimEnd > 0 ? track.trimEnd : safe;
    // The lower bound is applied last, so a region shorter than the minimum gives 0, not a
    // negative start. An infinite fraction from a zero width ends at one of these two bounds.
    value = std::min(value, limit - audioMinimumTrimRegion);
    value = std::max(value, 0.0);
    return std::isfinite(value) ? value : 0.0;
}

double audioTrimEndTarget(double snapshotTrimEnd, const AudioTrack& track, double dx, double clipWidth)
{
    const double safe = std::max(track.durationInSeconds, audioMinimumTrimRegion);
    const double base = snapshotTrimEnd > 0 ? snapshotTrimEnd : safe;
    double value = base + safe * trimFraction(dx, clipWidth);
    value = std::min(value, safe);
    // This bound comes after the file's end and wins over it, keeping the minimum region after the
    // trim start.
    value = std::max(value, track.trimStart + audioMinimumTrimRegion);
    return std::isfinite(value) ? value : safe;
}

std::optional<std::size_t> audioReorderTarget(std::size_t index, double dy, std::size_t count)
{
    if (count == 0 || index >= count || !std::isfinite(dy)) return std::nullopt;
    // From row 3, a drag of -70 is -1.75 rows, rounded to -2, and lands on row 1. Half a row, 20
    // points, is enough to move by one.
    const double rows = std::round(dy / audioLaneHeight);
    double target = std::min(double(index) + rows, double(count - 1));
    // Tested while still a double, because a negative value can't be cast to an unsigned index.
    if (target < 0) {
        if (index == 0) return std::nullopt;
        target = 0;
    }
    if (std::size_t(target) == index) return std::nullopt;
    return std::size_t(target);
}

} // namespace ferno
