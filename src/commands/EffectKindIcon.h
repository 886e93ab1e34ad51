#pragma once

#include "model/LayerEffect.h"

#include <string_view>

namespace ferno {

// The icon name of an effect kind, as its menu row and its sub-row show it.
std::string_view effectKindIcon(LayerEffectType type);

} // namespace ferno
