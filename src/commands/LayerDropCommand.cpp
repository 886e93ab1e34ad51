#include "commands/LayerDropCommand.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerCommands.h"
#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "editor/FileBound.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <map>
#include <set>

namespace ferno {

namespace {

bool names(const Artwork& art, int i)
{
    return i >= 0 && std::size_t(i) < art.layers.size();
}

// The layer list as the step keeps it: ids in order with their groups.
struct LayerPlace {
    Uuid id;
    std::optional<Uuid> parent;
    friend bool operator==(const LayerPlace&, const LayerPlace&) = default;
};
using LayerOrder = std::vector<LayerPlace>;

LayerOrder orderOf(const Artwork& art)
{
    LayerOrder order;
    order.reserve(art.layers.size());
    for (const ArtworkLayer& l : art.layers) order.push_back({l.id, l.parentGroupId});
    return order;
}

// Puts the layers into the order `to` with its groups, when they stand as
// `from` left them; otherwise (another edit got between) nothing changes.
bool reorder(Artwork& art, const LayerOrder& from, const LayerOrder& to)
{
    if (art.layers.size() != from.size()) return false;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (art.layers[i].id != from[i].id) return false;
    std::map<Uuid, ArtworkLayer> byId;
    for (ArtworkLayer& l : art.layers) byId.emplace(l.id, std::move(l));
    std::vector<ArtworkLayer> layers;
    layers.reserve(to.size());
    for (const LayerPlace& place : to) {
        const auto it = byId.find(place.id);
        if (it == byId.end()) return false; // cannot happen: both orders hold the same ids
        layers.push_back(std::move(it->second));
        layers.back().parentGroupId = place.parent;
    }
    art.layers = std::move(layers);
    return true;
}

// Takes the layers at the ascending indices out, from the highest down, and
// returns them in their order.
std::vector<ArtworkLayer> takeOut(std::vector<ArtworkLayer>& layers, const std::vector<int>& ascending)
{
    std::vector<ArtworkLayer> taken;
    for (const int i : ascending) taken.push_back(layers[std::size_t(i)]);
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) layers.erase(layers.begin() + *it);
    return taken;
}

void insertAt(std::vector<ArtworkLayer>& layers, int at, std::vector<ArtworkLayer> block)
{
    layers.insert(layers.begin() + at, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
}

std::set<int> indexRange(int first, std::size_t count)
{
    std::set<int> out;
    for (std::size_t i = 0; i < count; ++i) out.insert(first + int(i));
    return out;
}

// A plain layer about to stand at t (after being taken out) joins the
// group of the rows around it: a group row directly above takes it in;
// otherwise it shares the group of the layer directly below, and of a
// group row directly below it is that group's sibling.
std::optional<Uuid> parentAt(const std::vector<ArtworkLayer>& layers, int t, bool outdented)
{
    if (outdented) return std::nullopt;
    if (std::size_t(t) < layers.size() && layers[std::size_t(t)].isGroup) return layers[std::size_t(t)].id;
    if (t == 0) return std::nullopt;
    return layers[std::size_t(t - 1)].parentGroupId;
}

} // namespace

std::vector<int> layersMovedByDrop(const Artwork& artwork, int draggedIndex, const std::set<int>& selected)
{
    if (!names(artwork, draggedIndex)) return {};
    if (selected.size() >= 2 && selected.contains(draggedIndex)) {
        std::vector<int> moved;
        for (const int i : selected)
            if (names(artwork, i)) moved.push_back(i);
        return moved;
    }
    const ArtworkLayer& layer = artwork.layers[std::size_t(draggedIndex)];
    if (!layer.isGroup) return {draggedIndex};
    std::vector<int> block = artwork.descendantIndices(layer.id);
    block.push_back(draggedIndex);
    std::sort(block.begin(), block.end());
    block.erase(std::unique(block.begin(), block.end()), block.end());
    return block;
}

bool dropIntoGroupMakesCycle(const Artwork& artwork, const std::vector<int>& moved, int groupIndex)
{
    if (!names(artwork, groupIndex)) return false;
    std::set<Uuid> movedIds;
    for (const int i : moved)
        if (names(artwork, i)) movedIds.insert(artwork.layers[std::size_t(i)].id);
    // Up the chain from the group; bounded, as a damaged chain may loop.
    std::optional<Uuid> at = artwork.layers[std::size_t(groupIndex)].id;
    for (std::size_t steps = 0; at && steps <= artwork.layers.size(); ++steps) {
        if (movedIds.contains(*at)) return true;
        const int i = indexOfLayer(artwork, *at);
        at = i < 0 ? std::nullopt : artwork.layers[std::size_t(i)].parentGroupId;
    }
    return false;
}

LayerDropResult performLayerDrop(EditorSession& session, const LayerDragState& drag)
{
    if (!drag.draggedLayerId) return LayerDropResult::nothing;
    CommandFrame frame(session);
    if (drag.isDragOverAddButton) {
        const int d = indexOfLayer(frame.artwork(), *drag.draggedLayerId);
        if (d < 0) return LayerDropResult::nothing;
        return duplicateLayerAt(session, d) ? LayerDropResult::duplicated : LayerDropResult::nothing;
    }
    if (!drag.dropTargetGroupId && !drag.insertionIndex) return LayerDropResult::nothing;
    ToolManager& tools = session.toolManager();
    tools.commitActiveTransform();
    const Artwork before = frame.artwork();
    const int d = indexOfLayer(before, *drag.draggedLayerId);
    if (d < 0) return LayerDropResult::nothing;

    const std::set<int>& selected = tools.selectedLayerIndices();
    const bool multi = selected.size() >= 2 && selected.contains(d);
    const std::vector<int> moved = layersMovedByDrop(before, d, selected);
    const int a0 = tools.activeLayerIndex();
    const std::optional<Uuid> activeId = layerIdAt(before, a0);
    Artwork art = before;
    std::optional<std::set<int>> selection; // a moved multi-selection stays selected
    std::optional<int> active;

    if (drag.dropTargetGroupId) {
        const Uuid groupId = *drag.dropTargetGroupId;
        const int g = indexOfLayer(before, groupId);
        if (g < 0 || !before.layers[std::size_t(g)].isGroup) return LayerDropResult::nothing;
        if (dropIntoGroupMakesCycle(before, moved, g)) return LayerDropResult::refused;
        std::set<Uuid> movedIds;
        for (const int i : moved) movedIds.insert(before.layers[std::size_t(i)].id);
        std::vector<ArtworkLayer> block = takeOut(art.layers, moved);
        // Layers whose own group moves with them stay inside it.
        for (ArtworkLayer& l : block)
            if (!l.parentGroupId || !movedIds.contains(*l.parentGroupId)) l.parentGroupId = groupId;
        const int at = indexOfLayer(art, groupId);
        const std::size_t n = block.size();
        insertAt(art.layers, at, std::move(block));
        if (multi) {
            selection = indexRange(at, n);
            active = std::min(at, int(art.layers.size()) - 1);
        }
    } else {
        const int k = *drag.insertionIndex;
        if (moved.size() > 1) {
            // The multi-selection, or a group with everything inside it, as
            // one block in its order; their groups stay as they were.
            const int below = int(std::count_if(moved.begin(), moved.end(), [&](int i) { return i < k; }));
            std::vector<ArtworkLayer> block = takeOut(art.layers, moved);
            const int t = std::clamp(k - below, 0, int(art.layers.size()));
            const std::size_t n = block.size();
            insertAt(art.layers, t, std::move(block));
            if (multi) {
                selection = indexRange(t, n);
                active = t + int(n) - 1;
            }
        } else {
            ArtworkLayer layer = art.layers[std::size_t(d)];
            art.layers.erase(art.layers.begin() + d);
            const int t = std::clamp(d < k ? k - 1 : k, 0, int(art.layers.size()));
            layer.parentGroupId = parentAt(art.layers, t, drag.dragOffsetX < -layerDragOutdent);
            art.layers.insert(art.layers.begin() + t, std::move(layer));
        }
    }

    const LayerOrder orderBefore = orderOf(before);
    const LayerOrder orderAfter = orderOf(art);
    // A drop that leaves every layer where it was is no edit.
    if (orderAfter == orderBefore) return LayerDropResult::nothing;
    if (!admitsInFile(frame, art)) return LayerDropResult::unsaveable;
    // The active layer stays the same layer unless the selection moved.
    const int a1 = active ? *active : activeId ? indexOfLayer(art, *activeId) : a0;
    const std::optional<Uuid> activeIdAfter = layerIdAt(art, a1);
    if (selection)
        tools.selectedLayerIndices.set(*selection);
    else
        keepSelectionOnLayers(tools, before, art);
    setBothActive(frame, art, a1);
    frame.record(
        {"Reorder Layers", "arrow.up.arrow.down"},
        [orderBefore, orderAfter, activeId, a0](EditorSession& s) {
            applyLayerEdit(
                s, [&](Artwork& a) { return reorder(a, orderAfter, orderBefore); },
                [&](const Artwork& a) { return activeIndexFor(a, activeId, a0); });
        },
        [orderBefore, orderAfter, activeIdAfter, a1](EditorSession& s) {
            applyLayerEdit(
                s, [&](Artwork& a) { return reorder(a, orderBefore, orderAfter); },
                [&](const Artwork& a) { return activeIndexFor(a, activeIdAfter, a1); });
        });
    announceLayers(frame);
    return LayerDropResult::moved;
}

} // namespace ferno
