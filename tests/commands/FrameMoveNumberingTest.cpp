#include "commands/FrameNumbering.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Frames A B C D E; B and C move to the end: A D E B C.
TEST(FrameNumbering, RangesAndKeyframesFollowMovedFrames)
{
    const std::vector<int> newIndexOf {0, 3, 4, 1, 2};
    const std::set<int> moved {1, 2};
    struct Case {
        std::int64_t lower, upper;
        std::int64_t newLower, newUpper;
    };
    const Case cases[] = {
        {1, 2, 3, 4}, // B..C moved together
        {0, 0, 0, 0}, // A stays
        {2, 3, 1, 1}, // C and D: C left, D stayed (now at 1)
        {-3, 1, -3, 0}, // numbers before the list stay with A, B left
        {4, 9, 2, 9}, // E stayed (now at 2), B and C dropped between it and the numbers past the list
        {7, 9, 7, 9}, // wholly past the list
    };
    for (const Case& c : cases) {
        Artwork artwork = Artwork::make(4, 4);
        Cycle cycle;
        cycle.frameRange = {c.lower, c.upper};
        artwork.cycles.push_back(cycle);
        renumberForMove(artwork, newIndexOf, moved);
        EXPECT_EQ(artwork.cycles[0].frameRange.lower, c.newLower) << c.lower << ".." << c.upper;
        EXPECT_EQ(artwork.cycles[0].frameRange.upper, c.newUpper) << c.lower << ".." << c.upper;
    }

    Artwork artwork = Artwork::make(4, 4);
    LayerEffect effect;
    effect.keyframes.emplace();
    effect.keyframes->emplace(1, LayerEffectKeyframe {});
    effect.keyframes->emplace(7, LayerEffectKeyframe {});
    artwork.layers[0].effects.push_back(effect);
    // Audio starts move with their frame; numbers outside the list stay.
    for (const std::int64_t start : {1, 4, 0, 9, -2}) {
        AudioTrack track;
        track.startFrame = start;
        artwork.audioTracks.push_back(track);
    }
    renumberForMove(artwork, newIndexOf, moved);
    const auto& keys = *artwork.layers[0].effects[0].keyframes;
    EXPECT_EQ(keys.count(3), 1u); // B's keyframe went with B
    EXPECT_EQ(keys.count(7), 1u); // past the list: kept
    EXPECT_EQ(keys.size(), 2u);
    std::vector<std::int64_t> starts;
    for (const AudioTrack& t : artwork.audioTracks) starts.push_back(t.startFrame);
    EXPECT_EQ(starts, (std::vector<std::int64_t> {3, 2, 0, 9, -2}));
}

} // namespace
} // namespace ferno
