/*
 * Lays out what an audio lane shows: waveform bars, loop chevrons and trim handles, as plain
 * rectangles and points for a caller to draw. layoutAudioWaveform gets its number of frame cells
 * from audioWaveformSteps, splits each cell by waveformBarLayout and asks audioWaveformAmplitude
 * for the height of each bar. Amplitudes come from samples when there are some, otherwise from a
 * pattern derived from the track's id. audioRegionColumns measures a clip separately, by using up
 * its playable time frame by frame.
 */
#include "timeline/AudioLaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace ferno {

std::int64_t audioWaveformSteps(const AudioWaveformInput& in)
{
    // With 10 frames and a start at 7 there is room for 3 cells, so 5 visible steps are cut to 3.
    // A start past the last frame makes this negative, and the final max turns it into 0.
    const std::int64_t room = in.frameCount - in.track.startFrame;
    std::int64_t n;
    if (in.visibleSteps >= 1) {
        n = std::min(room, in.visibleSteps);
    } else {
        const double whole = std::floor(in.track.durationInSeconds * in.fps);
        // Clamped before the cast because a double too large for the integer can't be converted; a
        // non-finite product counts as one step.
        const std::int64_t steps = std::isfinite(whole) ? std::int64_t(std::clamp(whole, 1.0, 1e9)) : 1;
        n = std::min(steps, room);
    }
    return std::max<std::int64_t>(n, 0);
}

WaveformBarLayout waveformBarLayout(double cellWidth)
{
    WaveformBarLayout l;
    // A cell 10 wide takes 3 bars at a pitch of about 3.33, each about 2.33 wide, which leaves a
    // gap of 1. A cell narrower than 3 still gets one bar, never thinner than 1.
    l.barsPerCell = std::max(int(std::floor(cellWidth / 3)), 1);
    l.pitch = cellWidth / l.barsPerCell;
    l.barWidth = std::max(l.pitch - 1, 1.0);
    return l;
}

namespace {

// FNV-1a over the id's bytes: stable across runs, unlike std::hash.
std::int64_t stableHash(const Uuid& id)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : id.bytes()) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return std::int64_t(h);
}

} // namespace

// x is counted in samples, one to a frame cell, and fractions blend the two neighbours linearly.
double audioWaveformAmplitude(const AudioWaveformInput& in, double x)
{
    if (in.samples && !in.samples->empty()) {
        const auto& s = *in.samples;
        const double c = double(s.size());
        double p = x;
        switch (in.loopMode) {
        case LoopMode::forward:
        case LoopMode::once:
            break;
        case LoopMode::reverse:
            p = (c - 1) - x;
            break;
        case LoopMode::pingPong: {
            // Four samples repeat every 6 steps without doubling the end samples: x = 4 folds back
            // to 2 and x = 5 to 1. A single sample would give period 0, for which fmod has no
            // result, hence the 1.
            const double period = s.size() == 1 ? 1.0 : 2 * c - 2;
            p = std::fmod(x, period);
            if (p >= c)
                p = period - p;
            break;
        }
        }
        // Forward and once don't wrap: past the last sample its value is held.
        p = std::clamp(p, 0.0, c - 1);
        const auto i = std::size_t(p);
        const std::size_t j = std::min(i + 1, s.size() - 1);
        const double f = p - double(i);
        return (1 - f) * s[i] + f * s[j];
    }
    const std::int64_t h = stableHash(in.track.id);
    // The hash may be negative as a signed number. The remainder is negated instead of the hash,
    // since the smallest 64-bit value has no positive counterpart.
    const double m = double(h % 1000 < 0 ? -(h % 1000) : h % 1000);
    // Ranges from 0.25 to 0.55, and the id shifts the phase so that tracks tend to look different.
    return std::abs(std::sin((x + m) * 0.9)) * 0.3 + 0.25;
}

AudioWaveformDrawing layoutAudioWaveform(const AudioWaveformInput& in)
{
    AudioWaveformDrawing d;
    const std::int64_t n = audioWaveformSteps(in);
    const bool muted = in.track.isMuted;
    d.chevronOpacity = muted ? 0.1 : 0.3;
    if (n == 0)
        return d;
    const double H = in.height;
    const double x0 = in.cellWidth * double(in.track.startFrame);
    // The fractional length narrows the clip rectangle alone; bars are still laid out for all n
    // cells. With n = 3 and a fraction of 2.4, the clip ends partway through the third cell.
    const double w = in.visibleStepsFraction > 0 ? in.visibleStepsFraction : double(n);
    d.clip = Rect{{x0, 0}, {w * in.cellWidth, H}};

    const WaveformBarLayout l = waveformBarLayout(in.cellWidth);
    // Centred bars at full volume and amplitude 1 keep 3 points free above and below.
    const double maxBar = H - 6;
    const double playheadX = in.cellWidth * in.fractionalFrame;
    d.bars.reserve(std::size_t(n) * std::size_t(l.barsPerCell));
    for (std::int64_t s = 0; s < n; ++s) {
        const double cx = in.cellWidth * double(in.track.startFrame + s);
        double base = 0.3;
        if (in.track.startFrame + s == in.activeFrame) {
            d.activeColumn = Rect{{cx, 0}, {in.cellWidth, H}};
            base = 0.5;
        }
        for (int b = 0; b < l.barsPerCell; ++b) {
            // Measured from the clip's own start, not the lane's, so the waveform travels with the
            // clip when it is moved.
            const double a = audioWaveformAmplitude(in, double(s) + double(b) / l.barsPerCell);
            // Silence still shows as a bar 2 points high.
            const double h = std::max(maxBar * double(in.track.volume) * a, 2.0);
            const double x = cx + l.pitch * b + 0.5;
            // A bar counts as played once the playhead has reached its right edge. Muting
            // overrides both this and the active column's highlight.
            double opacity = x + l.barWidth <= playheadX ? 0.85 : base;
            if (muted)
                opacity = 0.15;
            d.bars.push_back({Rect{{x, (H - h) / 2}, {l.barWidth, h}}, opacity});
        }
    }
    if (n >= 2) {
        const double cx = x0 + in.cellWidth * double(n) / 2;
        const double cy = H - 4;
        auto right = [&](double c) { return std::array<Point, 3>{{{c - 3, cy - 2}, {c + 3, cy}, {c - 3, cy + 2}}}; };
        auto left = [&](double c) { return std::array<Point, 3>{{{c + 3, cy - 2}, {c - 3, cy}, {c + 3, cy + 2}}}; };
        switch (in.loopMode) {
        case LoopMode::forward:
        case LoopMode::once:
            d.chevrons.push_back(right(cx));
            break;
        case LoopMode::reverse:
            d.chevrons.push_back(left(cx));
            break;
        case LoopMode::pingPong:
            // Each chevron reaches 3 points to either side of its centre, so the pair stands 6
            // points apart.
            d.chevrons.push_back(left(cx - 6));
            d.chevrons.push_back(right(cx + 6));
            break;
        }
    }
    return d;
}

double audioRegionColumns(const AudioTrack& track, const std::vector<std::int64_t>& frameDurationsMs)
{
    double remaining = track.playableDuration();
    double columns = 0;
    // A negative start has to leave before the cast below, which would turn it into a huge index.
    if (track.startFrame < 0)
        return 0;
    for (std::size_t i = std::size_t(track.startFrame); i < frameDurationsMs.size() && remaining > 0; ++i) {
        // A duration of 0 or less counts as 100 ms, which also keeps the division below away from
        // zero. Over 100 ms frames, 0.25 s gives about 2.5 columns.
        const double seconds = double(frameDurationsMs[i] > 0 ? frameDurationsMs[i] : 100) / 1000.0;
        if (remaining >= seconds) {
            columns += 1;
            remaining -= seconds;
        } else {
            columns += remaining / seconds;
            remaining = 0;
        }
    }
    return columns;
}

Rect AudioTrimHandleGeometry::bar()
{
    return Rect{{0, (frameHeight - barHeight) / 2}, {barWidth, barHeight}};
}

std::array<Rect, 3> AudioTrimHandleGeometry::grips()
{
    // The three grips and the two gaps between them are centred as one block.
    const double total = 3 * gripHeight + 2 * gripSpacing;
    const double top = (frameHeight - total) / 2;
    const double x = (frameWidth - gripWidth) / 2;
    std::array<Rect, 3> out;
    for (int i = 0; i < 3; ++i)
        out[std::size_t(i)] = Rect{{x, top + i * (gripHeight + gripSpacing)}, {gripWidth, gripHeight}};
    return out;
}

Rect AudioTrimHandleGeometry::hitArea()
{
    // The origin is negative because the area reaches past the handle's frame on all four sides.
    return Rect{{-hitOutset, -hitOutset}, {frameWidth + 2 * hitOutset, frameHeight + 2 * hitOutset}};
}

bool AudioTrimHandleGeometry::hits(Point p)
{
    const Rect r = hitArea();
    // The right and bottom edges are excluded, so two areas that merely touch don't both claim a
    // point.
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

} // namespace ferno
