// Layer effect lists, per-cel overrides and the effects rendering applies.
#include "model/Artwork.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// The thickness doubles as a label. Ids can't be written into an expected list, so the tests tell
// effects apart by this number.
LayerEffect effectNamed(std::int64_t thickness)
{
    LayerEffect e = LayerEffect::make(LayerEffectType::outline);
    e.outlineThickness = thickness;
    return e;
}

// An effect without an outline thickness shows up as -1, which no test uses as a label, so it
// can't pass for one of the labelled effects.
std::vector<std::int64_t> thicknesses(const std::vector<LayerEffect>& list)
{
    std::vector<std::int64_t> out;
    for (const auto& e : list) out.push_back(e.outlineThickness.value_or(-1));
    return out;
}

// One layer with cels in frames 0 and 1 (frame 2 has none).
Artwork threeFrames()
{
    Artwork a = Artwork::make(8, 8);
    a.frames.resize(3);
    for (int f = 0; f < 2; ++f) {
        a.activeFrameIndex = f;
        // prepareActiveCel works on the active frame, so the active index has to visit frames 0
        // and 1 first. It goes back to 0 afterwards.
        a.prepareActiveCel(0);
    }
    a.activeFrameIndex = 0;
    return a;
}

// Dereferences the lookup without a check, so the frame must hold a cel for layer 0. With
// threeFrames that means frame 0 or 1, since frame 2 gives a null pointer.
Trace& cel(Artwork& a, int frame)
{
    return *a.frames[std::size_t(frame)].trace(a.layers[0].id);
}

} // namespace

TEST(ArtworkEffects, EffectiveEffectsPreferTheCelOverrideEvenWhenEmpty)
{
    Artwork a = threeFrames();
    a.layers[0].effects = {effectNamed(1)};
    EXPECT_EQ(thicknesses(a.effectiveEffects(0, 0)), (std::vector<std::int64_t> {1}));
    // The override is optional, and a present but empty list still counts as one. It means "no
    // effects here", not "use the layer's".
    cel(a, 0).effects = std::vector<LayerEffect> {};
    EXPECT_TRUE(a.effectiveEffects(0, 0).empty());
    EXPECT_TRUE(a.resolvedEffects(0, 0).empty());
    EXPECT_EQ(thicknesses(a.effectiveEffects(0, 2)), (std::vector<std::int64_t> {1})); // no cel: the layer's
    // Layer 1 doesn't exist and frames end at 2, so an index out of range on either side yields an
    // empty list.
    EXPECT_TRUE(a.effectiveEffects(1, 0).empty());
    EXPECT_TRUE(a.effectiveEffects(0, 3).empty());
}

TEST(ArtworkEffects, ResolvedEffectsTakeOnlyTheKeyframeOfExactlyThisFrame)
{
    Artwork a = threeFrames();
    // Keyframes are keyed by frame index, so frames 3 and 4 must exist before they can be asked
    // about.
    a.frames.resize(5);
    LayerEffect e = effectNamed(1);
    e.hueShift = 10;
    LayerEffectKeyframe at2;
    at2.outlineThickness = 2;
    LayerEffectKeyframe at4;
    at4.outlineThickness = 4;
    e.keyframes = std::map<std::int64_t, LayerEffectKeyframe> {{2, at2}, {4, at4}};
    LayerEffect hidden = effectNamed(9);
    hidden.isVisible = false;
    // The hidden effect also has a keyframe at 4. A result of size 1 there shows that a matching
    // keyframe doesn't bring a hidden effect back.
    hidden.keyframes = std::map<std::int64_t, LayerEffectKeyframe> {{4, at4}};
    a.layers[0].effects = {hidden, e};

    // Frame 3 lies between the keys 2 and 4. Holding the earlier key would give 2 and blending
    // would give 3, but the expected answer is the base value 1.
    const auto at3 = a.resolvedEffects(0, 3);
    ASSERT_EQ(at3.size(), 1u);
    EXPECT_EQ(at3[0].outlineThickness, 1); // base values between keyframes
    EXPECT_TRUE(at3[0].keyframes.has_value());

    const auto at4Resolved = a.resolvedEffects(0, 4);
    ASSERT_EQ(at4Resolved.size(), 1u);
    EXPECT_EQ(at4Resolved[0].outlineThickness, 4);
    EXPECT_EQ(at4Resolved[0].hueShift, 10); // absent keyframe fields keep the base
    // Once a keyframe has been applied the resolved effect carries no keyframes, unlike at frame
    // 3, where nothing matched and they stay.
    EXPECT_FALSE(at4Resolved[0].keyframes.has_value());
}

TEST(ArtworkEffects, AddingGivesEveryExistingCelAnOverride)
{
    Artwork a = threeFrames();
    a.layers[0].effects = {effectNamed(1)};
    cel(a, 1).effects = std::vector<LayerEffect> {effectNamed(7)};

    // Cel 0 has no override and gets the layer's list with the new effect already in it. Cel 1
    // keeps its own list and has the effect appended, so {7} becomes {7, 2}.
    a.addEffect(0, effectNamed(2));
    EXPECT_EQ(thicknesses(a.layers[0].effects), (std::vector<std::int64_t> {1, 2}));
    EXPECT_EQ(thicknesses(*cel(a, 0).effects), (std::vector<std::int64_t> {1, 2})); // a copy of the updated list
    EXPECT_EQ(thicknesses(*cel(a, 1).effects), (std::vector<std::int64_t> {7, 2}));
    EXPECT_EQ(a.frames[2].trace(a.layers[0].id), nullptr); // no cel is made

    // Position 1 is applied to each list separately: {1, 2} becomes {1, 3, 2} and the override {7,
    // 2} becomes {7, 3, 2}.
    a.insertEffect(0, effectNamed(3), 1);
    EXPECT_EQ(thicknesses(a.layers[0].effects), (std::vector<std::int64_t> {1, 3, 2}));
    EXPECT_EQ(thicknesses(*cel(a, 1).effects), (std::vector<std::int64_t> {7, 3, 2}));
    // A position past the end is clamped, so the effect goes last.
    a.insertEffect(0, effectNamed(4), 99);
    EXPECT_EQ(thicknesses(a.layers[0].effects), (std::vector<std::int64_t> {1, 3, 2, 4}));

    a.appendEffects(0, {effectNamed(5), effectNamed(6)});
    EXPECT_EQ(thicknesses(*cel(a, 0).effects), (std::vector<std::int64_t> {1, 3, 2, 4, 5, 6}));
}

TEST(ArtworkEffects, MoveRemoveAndClearWorkInsideOverridesAndLeaveOtherCels)
{
    Artwork a = threeFrames();
    a.layers[0].effects = {effectNamed(1), effectNamed(2), effectNamed(3)};
    cel(a, 1).effects = std::vector<LayerEffect> {effectNamed(7), effectNamed(8)};

    // The target 5 is clamped to the end in both lists. Unlike adding, moving gives cel 0 no
    // override.
    a.moveEffect(0, 0, 5);
    EXPECT_EQ(thicknesses(a.layers[0].effects), (std::vector<std::int64_t> {2, 3, 1}));
    EXPECT_EQ(thicknesses(*cel(a, 1).effects), (std::vector<std::int64_t> {8, 7})); // whatever stands at 0 there
    EXPECT_FALSE(cel(a, 0).effects.has_value());

    a.moveEffect(0, 3, 0); // at or beyond the layer's count: nothing at all
    EXPECT_EQ(thicknesses(a.layers[0].effects), (std::vector<std::int64_t> {2, 3, 1}));
    EXPECT_EQ(thicknesses(*cel(a, 1).effects), (std::vector<std::int64_t> {8, 7}));

    // The id is copied out first, because the effect it belongs to is about to be removed.
    const Uuid doomed = a.layers[0].effects[1].id;
    // Puts the same effect, id included, at index 2 of the override while it stands at index 1 in
    // the layer. Removal therefore has to match by id, not by position.
    cel(a, 1).effects->mutableList().push_back(a.layers[0].effects[1]);
    a.removeEffect(0, doomed);
    EXPECT_EQ(thicknesses(a.layers[0].effects), (std::vector<std::int64_t> {2, 1}));
    EXPECT_EQ(thicknesses(*cel(a, 1).effects), (std::vector<std::int64_t> {8, 7}));

    a.removeAllEffects(0);
    EXPECT_TRUE(a.layers[0].effects.empty());
    ASSERT_TRUE(cel(a, 1).effects.has_value()); // emptied, still present
    EXPECT_TRUE(cel(a, 1).effects->empty());
    EXPECT_FALSE(cel(a, 0).effects.has_value());
}

TEST(ArtworkEffects, MakingOverrides)
{
    Artwork a = threeFrames();
    a.layers[0].effects = {effectNamed(1)};
    cel(a, 1).effects = std::vector<LayerEffect> {effectNamed(7)};
    a.makeCelEffectsOverride(0, 2); // no cel there: none is made
    EXPECT_EQ(a.frames[2].trace(a.layers[0].id), nullptr);
    a.makeCelEffectsOverride(0, 1); // an existing override stays
    EXPECT_EQ(thicknesses(*cel(a, 1).effects), (std::vector<std::int64_t> {7}));
    // Fills the gaps: cel 0 gets a copy of the layer's list, and cel 1 keeps its 7.
    a.makeAllCelEffectsOverrides(0);
    EXPECT_EQ(thicknesses(*cel(a, 0).effects), (std::vector<std::int64_t> {1}));
    EXPECT_EQ(thicknesses(*cel(a, 1).effects), (std::vector<std::int64_t> {7}));
}
