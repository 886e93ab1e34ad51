#pragma once

// What each row of the layers panel shows, worked out from the artwork and
// the tool manager's layer selection: the order (topmost layer first), the
// indentation, the highlights of the active layer and of runs of selected
// rows, the badges and trailing labels. The Qt rows only paint this.

#include "base/Uuid.h"
#include "model/Artwork.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferno {

enum class LayerBadge { none, reference, text, tilemap };

struct LayerRowModel {
    int layerIndex = 0;
    Uuid id;
    std::string name;
    bool isVisible = true;
    bool isLocked = false;
    bool isTransparencyLocked = false;
    bool isGroup = false;
    bool isExpanded = true;
    bool isText = false;
    int indentLevel = 0;
    bool isActive = false;
    bool isMultiSelected = false;
    // The row starts or ends a run of adjacent selected rows.
    bool isMultiSelectTop = false;
    bool isMultiSelectBottom = false;
    LayerBadge badge = LayerBadge::none;
    std::string tilemapTooltip; // "Tilemap layer — tile size: 16×16"; empty for other layers
    std::string blendLabel;     // empty for the normal blend mode
    std::string opacityLabel;   // opacity × 255 rounded; empty at full opacity
    bool hasEffects = false;    // effects in the active frame
    bool isEffectsExpanded = false;
    std::optional<std::array<double, 3>> tagColor; // red, green, blue in 0...1
    friend bool operator==(const LayerRowModel&, const LayerRowModel&) = default;
};

// The rows from the top: Artwork::displayedLayerIndices reversed, so a
// collapsed group hides its members. Indices in `selected` that name no
// layer, or layers hidden in a collapsed group, still join runs across them.
std::vector<LayerRowModel> layerRows(const Artwork& artwork, int activeLayerIndex, const std::set<int>& selected);

// A row's height in points: 22 when compact, else the thumbnail plus 8, at least 32.
double layerRowHeight(bool compact, double thumbnailSize);

} // namespace ferno
