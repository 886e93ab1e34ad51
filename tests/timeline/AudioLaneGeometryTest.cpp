/*
 * Checks the picture of an audio lane as plain data: bars, clip, active column, chevrons and
 * opacities, with nothing painted. One input holds the track, the frame count, the column width
 * and the playhead; most tests start from the same helper and change just the fields they are
 * about. A frame is one column, so an x is a frame index times the column width. The last tests
 * cover the trim handle's hit area and the mapping between track values and the 0 ... 1 fractions
 * of the option controls.
 */
#include "timeline/AudioLaneGeometry.h"
#include "timeline/AudioTrackOptions.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A 2 s track with as many visible steps as the timeline has frames. An activeFrame of -1 matches
// no column, and no samples are set, so bars take placeholder heights unless a test supplies its
// own.
AudioWaveformInput lane(std::int64_t startFrame, std::int64_t frameCount, double cellWidth = 12)
{
    AudioWaveformInput in;
    in.track.startFrame = startFrame;
    in.track.durationInSeconds = 2;
    in.frameCount = frameCount;
    in.cellWidth = cellWidth;
    in.visibleSteps = frameCount;
    in.activeFrame = -1;
    in.fractionalFrame = 0;
    return in;
}

TEST(AudioLaneGeometry, BarsFollowTheColumnWidth)
{
    // The numbers fit one bar per 3 points, at least one, with a gap of 1: 32 points hold 10 bars,
    // each 32 / 10 - 1 = 2.2 wide. A 2-point column still gets a bar of 1.
    struct Case {
        double cellWidth;
        int bars;
        double barWidth;
    } cases[] = {{12, 4, 2}, {5, 1, 4}, {2, 1, 1}, {32, 10, 2.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cellWidth);
        const auto l = waveformBarLayout(c.cellWidth);
        EXPECT_EQ(l.barsPerCell, c.bars);
        EXPECT_NEAR(l.barWidth, c.barWidth, 1e-9);
    }
    const auto d = layoutAudioWaveform(lane(0, 3));
    ASSERT_EQ(d.bars.size(), 12u);
    // Half the gap lies on each side of a bar, so the second one starts at 3 + 0.5.
    EXPECT_DOUBLE_EQ(d.bars[1].rect.origin.x, 3.5);
    EXPECT_DOUBLE_EQ(d.bars[1].rect.size.width, 2);
}

TEST(AudioLaneGeometry, StepsClipAndNothingPastTheLastFrame)
{
    // Frames 0 to 4 exist, so a track starting at 5 has no column to draw in.
    auto beyond = lane(5, 5);
    EXPECT_EQ(audioWaveformSteps(beyond), 0);
    EXPECT_TRUE(layoutAudioWaveform(beyond).bars.empty());

    auto part = lane(1, 10);
    // Bars are laid out for 3 whole columns, 3 * 4 = 12, and the clip then cuts them at 2.5 * 12 =
    // 30 points.
    part.visibleSteps = 3;
    part.visibleStepsFraction = 2.5;
    const auto d = layoutAudioWaveform(part);
    EXPECT_EQ(d.bars.size(), 12u);
    EXPECT_DOUBLE_EQ(d.clip.origin.x, 12);
    EXPECT_DOUBLE_EQ(d.clip.size.width, 30); // cut where the sound ends

    auto noSteps = lane(0, 10);
    // With no step count given, the steps come from the track's length and the frame rate.
    noSteps.visibleSteps = 0;
    noSteps.fps = 3; // 2 s at 3 fps: 6 columns
    EXPECT_EQ(audioWaveformSteps(noSteps), 6);
}

TEST(AudioLaneGeometry, AmplitudeFollowsTheTimelineLoopMode)
{
    // One sample belongs to one column, and x is in columns: 1.5 lies midway between 0.25 and 0.5.
    // The ping-pong cycle is 6 columns long, as neither end sample is repeated: column 4 reads
    // sample 6 - 4 = 2, and column 7 is column 1 again.
    const std::vector<float> samples{0.0f, 0.25f, 0.5f, 1.0f};
    auto in = lane(0, 10);
    // The input points at the vector, so the samples must outlive it.
    in.samples = &samples;
    struct Case {
        LoopMode mode;
        double x;
        double expected;
    } cases[] = {
        {LoopMode::forward, 1.5, 0.375},  // interpolated
        {LoopMode::once, 9, 1.0},         // held at the last sample
        {LoopMode::reverse, 0, 1.0},      // first column shows the end
        {LoopMode::reverse, 3, 0.0},
        {LoopMode::pingPong, 4, 0.5},     // mirrored after c - 1 samples
        {LoopMode::pingPong, 6, 0.0},
        {LoopMode::pingPong, 7, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        in.loopMode = c.mode;
        EXPECT_NEAR(audioWaveformAmplitude(in, c.x), c.expected, 1e-6);
    }
}

TEST(AudioLaneGeometry, PlaceholderIsStableAndBounded)
{
    auto in = lane(0, 8);
    // Laying out the same input twice must give equal bars; heights that changed between calls
    // would make the lane flicker on each repaint.
    const auto first = layoutAudioWaveform(in);
    const auto second = layoutAudioWaveform(in);
    ASSERT_EQ(first.bars.size(), second.bars.size());
    for (std::size_t i = 0; i < first.bars.size(); ++i)
        EXPECT_EQ(first.bars[i].rect, second.bars[i].rect);
    for (double x = 0; x < 8; x += 0.25) {
        const double a = audioWaveformAmplitude(in, x);
        EXPECT_GE(a, 0.25);
        EXPECT_LE(a, 0.55);
    }
}

TEST(AudioLaneGeometry, OpacitiesForPlayheadActiveColumnAndMute)
{
    auto in = lane(0, 4);
    // The active column and the playhead are separate inputs. Here the playhead is at x = 12: bars
    // ending before it are bright, later ones dim, and those in active column 2, from bar 8 on,
    // lie between the two.
    in.activeFrame = 2;
    in.fractionalFrame = 1.0; // playhead at the end of column 0
    auto d = layoutAudioWaveform(in);
    ASSERT_TRUE(d.activeColumn);
    EXPECT_DOUBLE_EQ(d.activeColumn->origin.x, 24);
    EXPECT_DOUBLE_EQ(d.bars[0].opacity, 0.85);
    EXPECT_DOUBLE_EQ(d.bars[3].opacity, 0.85); // 9.5 + 2 ends before the playhead
    EXPECT_DOUBLE_EQ(d.bars[4].opacity, 0.3);
    EXPECT_DOUBLE_EQ(d.bars[8].opacity, 0.5);
    EXPECT_DOUBLE_EQ(d.chevronOpacity, 0.3);

    // Mute overrides the played, active and remaining opacities alike.
    in.track.isMuted = true;
    d = layoutAudioWaveform(in);
    for (const auto& b : d.bars)
        EXPECT_DOUBLE_EQ(b.opacity, 0.15);
    EXPECT_DOUBLE_EQ(d.chevronOpacity, 0.1);

    // Silence keeps bars 2 points high, so the lane never looks empty.
    in.track.volume = 0;
    for (const auto& b : layoutAudioWaveform(in).bars)
        EXPECT_DOUBLE_EQ(b.rect.size.height, 2);
}

TEST(AudioLaneGeometry, ChevronNeedsTwoColumnsAndShowsDirection)
{
    auto in = lane(0, 4);
    in.visibleSteps = 1;
    EXPECT_TRUE(layoutAudioWaveform(in).chevrons.empty());
    in.visibleSteps = 4;
    auto d = layoutAudioWaveform(in);
    ASSERT_EQ(d.chevrons.size(), 1u);
    // The middle point is the tip: 4 * 12 / 2 = 24, moved 3 to the right for forward play and 3 to
    // the left for reverse.
    EXPECT_EQ(d.chevrons[0][1], (Point{27, 36})); // centre of 4 columns, H - 4
    in.loopMode = LoopMode::reverse;
    EXPECT_EQ(layoutAudioWaveform(in).chevrons[0][1], (Point{21, 36}));
    in.loopMode = LoopMode::pingPong;
    EXPECT_EQ(layoutAudioWaveform(in).chevrons.size(), 2u);
}

TEST(AudioLaneGeometry, RegionColumnsWalkRealDurations)
{
    AudioTrack t;
    t.durationInSeconds = 0.25;
    t.startFrame = 1;
    EXPECT_NEAR(audioRegionColumns(t, {100, 100, 200, 100}), 1.75, 1e-9); // 0.1 s, then 0.15 of 0.2 s
    t.durationInSeconds = 10;
    EXPECT_NEAR(audioRegionColumns(t, {100, 100, 200, 100}), 3, 1e-9); // only the columns that exist
}

TEST(AudioTrimHandle, HitAreaIsWiderThanTheGrip)
{
    // Points are relative to the handle. The values fit a 6 x 40 handle grown by 4 on each side,
    // so x runs from -4 to 10: 9.5 hits, 10.5 misses.
    const Rect hit = AudioTrimHandleGeometry::hitArea();
    EXPECT_DOUBLE_EQ(hit.size.width, 14);
    EXPECT_DOUBLE_EQ(hit.size.height, 48);
    EXPECT_TRUE(AudioTrimHandleGeometry::hits({-3.5, 20}));
    EXPECT_TRUE(AudioTrimHandleGeometry::hits({9.5, -3.5}));
    EXPECT_FALSE(AudioTrimHandleGeometry::hits({10.5, 20}));
    EXPECT_DOUBLE_EQ(AudioTrimHandleGeometry::bar().origin.y, 4);
}

TEST(AudioTrackOptionsMapping, TextsAndFractions)
{
    namespace O = AudioTrackOptions;
    AudioTrack t;
    EXPECT_EQ(O::pitchText(O::pitchFraction(t)), "+0.0");
    EXPECT_DOUBLE_EQ(O::pitchFraction(t), 0.5);
    EXPECT_EQ(O::pitchText(0), "-12.0");
    EXPECT_EQ(O::pitchText(1), "+12.0");
    // A hair below the middle is a tiny negative pitch, which plain formatting would show as
    // "-0.0".
    EXPECT_EQ(O::pitchText(0.5 - 1e-9), "+0.0");
    EXPECT_EQ(O::volumeText(0.75), "75%");

    t.durationInSeconds = 3;
    // An untouched trimEnd is 0, yet its fraction is 1, because 0 means the whole file.
    const double L = O::trimLength(t);
    EXPECT_EQ(O::secondsText(O::trimEndFraction(t, L) * L), "3.00s");
    EXPECT_DOUBLE_EQ(O::trimEndFraction(t, L), 1.0);
    t.durationInSeconds = 0;
    // The length has a floor of 0.01 s, so fractions of an empty file never divide by zero.
    EXPECT_DOUBLE_EQ(O::trimLength(t), 0.01);

    // The 3 s length is put back so that it agrees with L, which was taken before.
    t.durationInSeconds = 3;
    t.trimStart = 1;
    O::setTrimEndFraction(t, 0, L); // dragged fully left: never 0 ("whole file")
    EXPECT_DOUBLE_EQ(t.trimEnd, 1.01);
    O::setPitchFraction(t, 1);
    EXPECT_FLOAT_EQ(t.pitchShift, 12);
    EXPECT_EQ(O::clampedFade(-1), 0);
    EXPECT_EQ(O::clampedFade(7), 5);
}

} // namespace
} // namespace ferno
