/*
 * Checks the fixed grouping of the effect kinds, the group titles and two of the icons. Joining
 * the groups into one list lets a single comparison catch a kind that is absent, repeated or out
 * of place.
 */
#include "panels/effects/EffectGroups.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferno {
namespace {

TEST(EffectGroups, EightKindsInThreeGroupsColorFirst)
{
    const auto groups = effectGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].title, "Color");
    EXPECT_EQ(groups[1].title, "Layer");
    EXPECT_EQ(groups[2].title, "Filter");
    std::vector<LayerEffectType> all;
    for (const EffectGroup& g : groups) all.insert(all.end(), g.kinds.begin(), g.kinds.end());
    // Fill, index shift and dynamic light are also effect types, but they belong to no group here.
    EXPECT_EQ(all,
        (std::vector {LayerEffectType::hueSaturation, LayerEffectType::lightnessContrast, LayerEffectType::colorCurves,
            LayerEffectType::outline, LayerEffectType::dropShadow, LayerEffectType::gradient, LayerEffectType::blur,
            LayerEffectType::mirror}));
    EXPECT_EQ(effectEntryIcon(LayerEffectType::blur).name, "blur");
    EXPECT_EQ(effectEntryIcon(LayerEffectType::outline).size, 10);
}

} // namespace
} // namespace ferno
