/*
 * Serves two fixed lookups: the titled groups of effect kinds, and an icon name and size for a
 * kind. The groups are spans over constant arrays that last as long as the program, so a caller
 * may keep what effectGroups() returns.
 */
#include "panels/effects/EffectGroups.h"

namespace ferno {

namespace {

constexpr LayerEffectType colorKinds[] = {
    LayerEffectType::hueSaturation, LayerEffectType::lightnessContrast, LayerEffectType::colorCurves};
constexpr LayerEffectType layerKinds[] = {
    LayerEffectType::outline, LayerEffectType::dropShadow, LayerEffectType::gradient};
constexpr LayerEffectType filterKinds[] = {LayerEffectType::blur, LayerEffectType::mirror};

// A kind missing from these arrays cannot be added from the list, though effectEntryIcon() still
// answers for it, as with indexShift.
constexpr EffectGroup groups[] = {
    {"Color", colorKinds},
    {"Layer", layerKinds},
    {"Filter", filterKinds},
};

} // namespace

std::span<const EffectGroup> effectGroups()
{
    return groups;
}

EffectEntryIcon effectEntryIcon(LayerEffectType type)
{
    switch (type) {
    case LayerEffectType::gradient:
        return {"gradient.tool", 12};
    case LayerEffectType::hueSaturation:
        return {"hue.saturation", 10};
    case LayerEffectType::colorCurves:
        return {"curves", 12};
    case LayerEffectType::blur:
        return {"blur", 12};
    case LayerEffectType::indexShift:
        return {"index.shift", 12};
    default:
        return {iconName(type), 10};
    }
}

} // namespace ferno
