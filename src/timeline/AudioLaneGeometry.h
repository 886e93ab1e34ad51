#pragma once

// What the audio lane draws, as plain geometry: the waveform's bars aligned
// with the frame columns, the active column's wash, the loop-direction
// chevron, and the trim handle. The Qt views only paint this.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "model/AudioTrack.h"
#include "model/Cycle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

struct AudioWaveformInput {
    AudioTrack track;
    std::int64_t frameCount = 0;
    double cellWidth = 32;
    std::int64_t activeFrame = 0;
    LoopMode loopMode = LoopMode::forward; // the playback clock's, not the track's
    const std::vector<float>* samples = nullptr;
    double fps = 10;
    std::int64_t visibleSteps = 1;
    double visibleStepsFraction = 0;
    double fractionalFrame = 0.5;
    double height = 40;
};

struct WaveformBar {
    Rect rect;
    double opacity = 0;
};

struct AudioWaveformDrawing {
    Rect clip;
    std::optional<Rect> activeColumn; // accent at 0.1
    std::vector<WaveformBar> bars;    // accent, corner radius 0.5
    std::vector<std::array<Point, 3>> chevrons;
    double chevronOpacity = 0.3;
};

inline constexpr double waveformBarCornerRadius = 0.5;
inline constexpr double waveformActiveColumnOpacity = 0.1;

// Number of columns drawn.
std::int64_t audioWaveformSteps(const AudioWaveformInput& in);
// Bars per column (one per 3 points, at least 1), their pitch and width.
struct WaveformBarLayout {
    int barsPerCell = 1;
    double pitch = 0;
    double barWidth = 1;
};
WaveformBarLayout waveformBarLayout(double cellWidth);
// Amplitude at x = step + fraction, from the samples in the timeline's loop
// order, or from the track's stable placeholder pattern.
double audioWaveformAmplitude(const AudioWaveformInput& in, double x);
AudioWaveformDrawing layoutAudioWaveform(const AudioWaveformInput& in);

// The region's span in frame columns from startFrame, walked through the
// frames' real durations (ms) and held to the columns that exist.
double audioRegionColumns(const AudioTrack& track, const std::vector<std::int64_t>& frameDurationsMs);

// The trim grip: a 6 x 32 bar in a 6 x 40 frame, caught 4 points around.
struct AudioTrimHandleGeometry {
    static constexpr double frameWidth = 6, frameHeight = 40;
    static constexpr double barWidth = 6, barHeight = 32, barCornerRadius = 2, barOpacity = 0.6;
    static constexpr double gripWidth = 2, gripHeight = 1, gripSpacing = 2, gripCornerRadius = 0.5, gripOpacity = 0.5;
    static constexpr double hitOutset = 4;
    static Rect bar();
    static std::array<Rect, 3> grips();
    static Rect hitArea(); // in the frame's coordinates: 14 x 48
    static bool hits(Point p);
};

} // namespace ferno
