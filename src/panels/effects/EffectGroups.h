#pragma once

// The Effects panel's list: the layer-effect kinds a click adds to the
// active layer, in titled groups, and the icon each entry shows.

#include "model/LayerEffect.h"

#include <span>
#include <string_view>

namespace ferno {

struct EffectGroup {
    std::string_view title;
    std::span<const LayerEffectType> kinds;
};

// "Color", "Layer" and "Filter", in that order.
std::span<const EffectGroup> effectGroups();

struct EffectEntryIcon {
    std::string_view name;
    double size;
};
// The editor's own icon for five kinds, else the kind's own icon at 10.
EffectEntryIcon effectEntryIcon(LayerEffectType type);

} // namespace ferno
