#pragma once

// Where an audio clip sits in its lane, in frame columns and points, and
// the arithmetic of the lane's drags (move, trim start and end, reorder).
// Frames may have any durations: a clip is laid along the real frame start
// times, not a fixed frame rate.

#include "model/AudioTrack.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

inline constexpr double audioLaneHeight = 40;
inline constexpr double audioTrimHandleWidth = 6;
// The shortest region a trim may leave, in seconds.
inline constexpr double audioMinimumTrimRegion = 0.01;

// Start time of every frame in seconds, plus the end of the last one.
std::vector<double> frameStartTimes(const std::vector<std::int64_t>& durationsMs);
// How many frames, fractional, `seconds` covers from the start of frame
// `start` (a negative start counts from frame 0); at most one frame past
// the end.
double frameSpan(const std::vector<double>& startTimes, std::int64_t start, double seconds);

struct AudioClipGeometry {
    double clipEnd = 0;       // seconds into the file
    double clipLength = 0;    // seconds
    double span = 0;          // frame columns, cut at the last frame
    std::int64_t visibleSteps = 1;
    double x0 = 0;            // points, from the left edge of frame 0
    double width = 0;         // points
    double safeDuration = 0.01;
    double leadingHandleX = 0;
    double trailingHandleX = 0;
};

AudioClipGeometry audioClipGeometry(const AudioTrack& track, const std::vector<std::int64_t>& durationsMs, double cw);

// The playhead's frame position while the clock glides through a frame.
double audioPlayheadFrame(int currentFrame, double progress, int visualDirection);
// x of the lane's playhead: gliding with the clock while it plays
// continuously, else the middle of the active column.
double audioPlayheadX(bool gliding, double playheadFrame, int activeFrame, double cw);

// ---- Drags ----

// The start frame a move drag of dx points gives: whole columns (halves
// away from zero), no later than the last frame, and no earlier than the
// file's whole length before frame 0 (the later bound wins when they cross).
std::int64_t audioMoveTarget(
    std::int64_t origFrame, double dx, double cw, std::int64_t frameCount, double durationSeconds, double fps);
// The trims a drag of dx points over a clip of clipWidth points gives: the
// whole clip width is the whole file. Never a value that is not a number.
double audioTrimStartTarget(double snapshotTrimStart, const AudioTrack& track, double dx, double clipWidth);
double audioTrimEndTarget(double snapshotTrimEnd, const AudioTrack& track, double dx, double clipWidth);
// Where a lane lands when its handle is dragged dy points (40 a row);
// nothing when it stays.
std::optional<std::size_t> audioReorderTarget(std::size_t index, double dy, std::size_t count);

} // namespace ferno
