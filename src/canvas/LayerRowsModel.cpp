/*
 * Builds the layer panel's rows in one pass over the displayed layers, from the topmost down. Each
 * row copies the layer's own flags, then adds what depends on its surroundings: group depth,
 * neighbouring selected rows and the effects of the active frame. Nothing is kept between calls,
 * so the rows must be built again after a change.
 */
#include "canvas/LayerRowsModel.h"

#include "model/BlendMode.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

std::string tilemapTooltip(const ArtworkLayer& layer)
{
    // A tile size that isn't set reads as 16.
    return "Tilemap layer — tile size: " + std::to_string(layer.tileWidth.value_or(16)) + "×"
        + std::to_string(layer.tileHeight.value_or(16));
}

LayerBadge badgeOf(const ArtworkLayer& layer)
{
    // The order decides when several flags are set: a reference layer that is also text gets the
    // reference badge.
    if (layer.isReference) return LayerBadge::reference;
    if (layer.isText) return LayerBadge::text;
    if (layer.isTilemap) return LayerBadge::tilemap;
    return LayerBadge::none;
}

} // namespace

std::vector<LayerRowModel> layerRows(const Artwork& artwork, int activeLayerIndex, const std::set<int>& selected)
{
    std::vector<int> order = artwork.displayedLayerIndices();
    std::reverse(order.begin(), order.end());
    const auto isSelected = [&](int i) { return selected.count(i) != 0; };
    const int frame = artwork.activeFrameIndex;
    // With the active frame out of range, rows report no effects and effectiveEffects isn't asked.
    const bool frameExists = frame >= 0 && std::size_t(frame) < artwork.frames.size();
    std::vector<LayerRowModel> rows;
    rows.reserve(order.size());
    for (std::size_t p = 0; p < order.size(); ++p) {
        const int i = order[p];
        const ArtworkLayer& layer = artwork.layers[std::size_t(i)];
        LayerRowModel row;
        row.layerIndex = i;
        row.id = layer.id;
        row.name = layer.name;
        row.isVisible = layer.isVisible;
        row.isLocked = layer.isLocked;
        row.isTransparencyLocked = layer.isTransparencyLocked;
        row.isGroup = layer.isGroup;
        row.isExpanded = layer.isExpanded;
        row.isText = layer.isText;
        row.indentLevel = artwork.groupDepth(i);
        row.isActive = activeLayerIndex == i;
        row.isMultiSelected = isSelected(i);
        if (row.isMultiSelected) {
            // Neighbours are compared by place in the displayed order, not by layer index. With
            // order 7, 4, 3 and 7 and 4 selected, 7 is the top of the run and 4 its bottom; a row
            // selected alone is both.
            row.isMultiSelectTop = p == 0 || !isSelected(order[p - 1]);
            row.isMultiSelectBottom = p + 1 == order.size() || !isSelected(order[p + 1]);
        }
        row.badge = badgeOf(layer);
        if (layer.isTilemap) row.tilemapTooltip = tilemapTooltip(layer);
        // A group's own mode and opacity are stored but never applied: its
        // row shows no figure for them.
        if (!layer.isGroup && layer.blendMode != BlendMode::normal)
            row.blendLabel = std::string(displayName(layer.blendMode));
        // An opacity of 0.5 gives 127.5, shown as 128. One just below 1, such as 0.999, still gets
        // a label, which reads 255.
        if (!layer.isGroup && layer.opacity < 1) row.opacityLabel = std::to_string(std::lround(layer.opacity * 255));
        row.hasEffects = frameExists && !artwork.effectiveEffects(i, frame).empty();
        row.isEffectsExpanded = layer.isEffectsExpanded;
        if (layer.userColor) row.tagColor = std::array<double, 3> {layer.userColor->red, layer.userColor->green, layer.userColor->blue};
        rows.push_back(std::move(row));
    }
    return rows;
}

double layerRowHeight(bool compact, double thumbnailSize)
{
    // A thumbnail of 20 would give 28 and is raised to 32; one of 40 gives 48. Compact rows ignore
    // the thumbnail size.
    return compact ? 22 : std::max(thumbnailSize + 8, 32.0);
}

} // namespace ferno
