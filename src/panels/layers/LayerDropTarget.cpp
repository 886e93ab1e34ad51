/*
 * Turns a drag's translation into a drop target in the list as displayed. updateLayerDropTarget
 * finds the dragged layer by id, walks away from its row by the heights from displayedRowHeight,
 * and then writes an insertion index, a target group or neither. Insertion index n is the slot
 * just under the row of layer n, because higher indices are shown further up.
 */
#include "panels/layers/LayerDropTarget.h"

#include "commands/LayerRecords.h"

#include <algorithm>

namespace ferno {

namespace {

bool names(const Artwork& art, int i)
{
    return i >= 0 && std::size_t(i) < art.layers.size();
}

} // namespace

std::vector<LayerEffect> shownEffects(const Artwork& artwork, int layerIndex)
{
    return artwork.effectiveEffects(layerIndex, artwork.activeFrameIndex);
}

double displayedRowHeight(const Artwork& artwork, int layerIndex, const LayerRowHeights& heights)
{
    // A closed row or an index outside the list counts as one plain row. With the default heights
    // an open layer with two effects takes 32 + 28 * 2 = 88.
    if (!names(artwork, layerIndex) || !artwork.layers[std::size_t(layerIndex)].isEffectsExpanded) return heights.row;
    return heights.row + heights.effectRow * double(shownEffects(artwork, layerIndex).size());
}

void updateLayerDropTarget(LayerDragState& state, const Artwork& artwork, const std::set<int>& selected, double dx,
    double dy, const LayerRowHeights& heights, bool overAddButton)
{
    if (!state.draggedLayerId) return;
    const int d = indexOfLayer(artwork, *state.draggedLayerId);
    if (d < 0) return;
    std::vector<int> rows = artwork.displayedLayerIndices();
    // Reversed so that a smaller position in rows is higher on screen.
    std::reverse(rows.begin(), rows.end());
    const auto found = std::find(rows.begin(), rows.end(), d);
    if (found == rows.end()) return;
    const int p = int(found - rows.begin());
    const int last = int(rows.size()) - 1;
    const int count = int(artwork.layers.size());

    // Walk away from the dragged row, summing the heights of the rows
    // passed, to the row in which the sum first exceeds the distance.
    double acc = 0;
    std::optional<int> over;
    int insertion = d;
    if (dy < 0) {
        // Stands if the walk runs out of rows: the slot above the topmost one.
        insertion = rows.front() + 1;
        for (int q = p - 1; q >= 0; --q) {
            const int h = rows[std::size_t(q)];
            const double height = displayedRowHeight(artwork, h, heights);
            acc += height;
            if (acc > -dy) {
                over = h;
                // Past the row's middle the slot is above it, otherwise below. With rows 32 high
                // and dy = -20, the first row up gives 32 - 16 < 20, so h + 1; dy = -10 gives h.
                insertion = acc - height / 2 < -dy ? h + 1 : h;
                break;
            }
        }
    } else if (dy > 0) {
        insertion = 0;
        for (int q = p + 1; q <= last; ++q) {
            const int h = rows[std::size_t(q)];
            const double height = displayedRowHeight(artwork, h, heights);
            acc += height;
            if (acc > dy) {
                over = h;
                // Going down, the near half is the upper one: dy = 10 gives h + 1 and dy = 20
                // gives h.
                insertion = dy <= acc - height / 2 ? h + 1 : h;
                break;
            }
        }
    }
    insertion = std::min(insertion, count);

    // Below the last row is the bottom of the list: the layer goes there.
    state.isDragOverAddButton = overAddButton;
    if (state.isDragOverAddButton) {
        state.dropTargetGroupId.reset();
        state.insertionIndex.reset();
        return;
    }
    // Dragging further left than the outdent makes a group row count as an ordinary one, so a
    // layer can land beside the group.
    if (dx >= -layerDragOutdent && over && *over != d && artwork.layers[std::size_t(*over)].isGroup) {
        state.insertionIndex.reset();
        if (dropIntoGroupMakesCycle(artwork, layersMovedByDrop(artwork, d, selected), *over)) {
            state.dropTargetGroupId.reset();
            return;
        }
        state.dropTargetGroupId = artwork.layers[std::size_t(*over)].id;
        return;
    }
    state.dropTargetGroupId.reset();
    insertion = std::max(insertion, 0);
    if (insertion == d)
        state.insertionIndex.reset();
    else
        state.insertionIndex = insertion;
}

} // namespace ferno
