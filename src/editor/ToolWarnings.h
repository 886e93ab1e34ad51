#pragma once

// The canvas warnings of the tools that refuse an action: each refusal of
// the polygonal selection, transform and move tools posts one
// "Ferno.canvasWarning" with a fixed line of text.

#include "base/NotificationCenter.h"

#include <string_view>

namespace ferno {

class ToolManager;

namespace toolWarning {
inline constexpr std::string_view emptySelection = "No pixels selected.";
inline constexpr std::string_view emptyLayer = "No pixels to transform.";
inline constexpr std::string_view tilemapTransform = "Free transform not supported on tilemap layers.";
inline constexpr std::string_view emptySelectionMove = "No pixels selected to move.";
inline constexpr std::string_view textLayerSelectionMove = "Cannot move selections in a text layer.";
inline constexpr std::string_view tilemapSelectionMove = "Selection-move not supported on tilemap layers yet.";
} // namespace toolWarning

// Installs the six warning callbacks, replacing any held before. The centre
// must outlive the tools' use of them.
void installToolWarnings(ToolManager& tools, NotificationCenter& center);

} // namespace ferno
