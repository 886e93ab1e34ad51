#pragma once

// The one-line summary an effect row shows after the effect's name.

#include "model/LayerEffect.h"

#include <optional>
#include <string>

namespace ferno {

// None for colour curves (the row then shows no summary at all). Absent
// fields read as the editors' defaults; values that are not finite or too
// large for a whole number show as the nearest one that is.
std::optional<std::string> effectSummaryText(const LayerEffect& effect);

} // namespace ferno
