// Adding, grouping, deleting and duplicating layers, and the answers that
// depend on the enclosing groups.
//
// Every walk up or down the group chain remembers the groups it has seen, so
// a parentGroupId loop in a damaged file ends the walk instead of hanging it.

#include "model/Artwork.h"
#include "model/DocumentLimits.h"
#include "model/GroupChains.h"
#include "model/TilemapGridCopy.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ferno {

namespace {

bool inRange(const Artwork& a, int layerIndex)
{
    return layerIndex >= 0 && std::size_t(layerIndex) < a.layers.size();
}

constexpr int noParent = -1;
constexpr int missingParent = -2; // names a group no layer of the list is

// Each layer's parent as an index, or noParent, or missingParent.
std::vector<int> parentIndices(const std::vector<ArtworkLayer>& layers)
{
    std::unordered_map<Uuid, int> indexOf;
    for (std::size_t i = 0; i < layers.size(); ++i) indexOf.try_emplace(layers[i].id, int(i));
    std::vector<int> parents(layers.size(), noParent);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i].parentGroupId) continue;
        const auto it = indexOf.find(*layers[i].parentGroupId);
        parents[i] = it == indexOf.end() ? missingParent : it->second;
    }
    return parents;
}

// For every layer, step(index, parent, the parent's value), parents first
// and each once: linear however deep the groups nest. Around a loop the
// layer that closes it is first given `top` for its parent's value, then
// the loop is gone round once more from what that layer came to, so each
// of its layers sees the whole loop, as a walk that stops at a group seen
// before does.
template <class T, class Step> std::vector<T> alongParents(const std::vector<ArtworkLayer>& layers, T top, Step step)
{
    const std::vector<int> parents = parentIndices(layers);
    std::vector<T> values(layers.size(), top);
    enum : std::uint8_t { unvisited, onPath, done };
    std::vector<std::uint8_t> state(layers.size(), unvisited);
    std::vector<int> path;
    for (std::size_t start = 0; start < layers.size(); ++start) {
        path.clear();
        int i = int(start);
        while (i >= 0 && state[std::size_t(i)] == unvisited) {
            state[std::size_t(i)] = onPath;
            path.push_back(i);
            i = parents[std::size_t(i)];
        }
        const bool loops = i >= 0 && state[std::size_t(i)] == onPath;
        T above = i >= 0 && state[std::size_t(i)] == done ? T(values[std::size_t(i)]) : top;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            const std::size_t at = std::size_t(*it);
            values[at] = step(at, parents[at], above);
            above = values[at];
            state[at] = done;
        }
        if (!loops) continue;
        above = values[std::size_t(i)];
        for (auto it = path.rbegin(); *it != i; ++it) {
            const std::size_t at = std::size_t(*it);
            values[at] = step(at, parents[at], above);
            above = values[at];
        }
    }
    return values;
}

// A plain new layer as addLayer makes it.
ArtworkLayer plainLayer(std::string name, int width, int height)
{
    return ArtworkLayer::make(std::move(name), width, height);
}

std::string defaultName(const char* prefix, std::int64_t& counter)
{
    return prefix + std::to_string(counter++);
}

} // namespace

// ---- Adding and grouping ---------------------------------------------------------

void Artwork::addLayer(std::optional<std::string> name)
{
    if (layers.size() >= maxLayerCount) return;
    layers.push_back(plainLayer(name ? std::move(*name) : defaultName("Layer ", nextLayerNumber), width, height));
    activeLayerIndex = int(layers.size()) - 1;
}

void Artwork::addTilemapLayer(std::optional<std::string> layerName, int tileWidth, int tileHeight,
    std::optional<Uuid> tilesetId, std::optional<std::string> tilesetName)
{
    if (layers.size() >= maxLayerCount) return;
    // Callers pass real tile sizes; anything else would divide by zero or
    // make a tile no document may hold.
    if (tileWidth < 1 || tileHeight < 1 || tileWidth > maxDocumentSide || tileHeight > maxDocumentSide) return;

    const Tileset* tileset = nullptr;
    if (tilesetId) {
        const auto it
            = std::find_if(tilesets.begin(), tilesets.end(), [&](const Tileset& t) { return t.id == *tilesetId; });
        if (it != tilesets.end()) tileset = &*it;
    }
    if (!tileset) {
        std::string name = tilesetName ? std::move(*tilesetName) : "Tileset " + std::to_string(tilesets.size() + 1);
        tilesets.push_back(Tileset::make(std::move(name), tileWidth, tileHeight));
        tileset = &tilesets.back();
    }
    const Uuid setId = tileset->id;

    const int gw = std::max(width, 0) / tileWidth;
    const int gh = std::max(height, 0) / tileHeight;
    ArtworkLayer layer
        = plainLayer(layerName ? std::move(*layerName) : defaultName("Tilemap ", nextLayerNumber), width, height);
    layer.isTilemap = true;
    layer.tilesetID = setId;
    layer.tileWidth = tileWidth;
    layer.tileHeight = tileHeight;
    layer.gridWidth = gw;
    layer.gridHeight = gh;
    const Uuid layerId = layer.id;
    layers.push_back(std::move(layer));
    activeLayerIndex = int(layers.size()) - 1;

    if (activeFrameIndex < 0 || std::size_t(activeFrameIndex) >= frames.size()) return;
    Trace cel;
    cel.image = PixelBuffer(gw * tileWidth, gh * tileHeight);
    cel.tilemapGrid = std::vector<std::uint32_t>(std::size_t(gw) * std::size_t(gh), 0);
    cel.tilemapGridWidth = gw;
    cel.tilemapGridHeight = gh;
    cel.tilesetID = setId;
    frames[std::size_t(activeFrameIndex)].traces.insert_or_assign(layerId, std::move(cel));
}

std::optional<int> Artwork::groupLayers(std::optional<std::string> name, std::vector<int> layerIndices)
{
    // Indices of no layer are dropped (callers pass existing layers).
    std::erase_if(layerIndices, [&](int i) { return !inRange(*this, i); });
    std::sort(layerIndices.begin(), layerIndices.end());
    layerIndices.erase(std::unique(layerIndices.begin(), layerIndices.end()), layerIndices.end());
    if (layerIndices.empty()) return std::nullopt;

    std::string groupName = name ? std::move(*name) : "Group " + std::to_string(nextGroupNumber);
    ++nextGroupNumber;
    ArtworkLayer group = plainLayer(std::move(groupName), width, height);
    group.isGroup = true;
    const Uuid groupId = group.id;

    const int position = std::min(layerIndices.back() + 1, int(layers.size()));
    layers.insert(layers.begin() + position, std::move(group));
    for (const int i : layerIndices) layers[std::size_t(i)].parentGroupId = groupId;
    return position;
}

std::vector<int> Artwork::childLayerIndices(const Uuid& groupId) const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].parentGroupId == groupId) out.push_back(int(i));
    return out;
}

std::vector<int> Artwork::descendantIndices(const Uuid& groupId) const
{
    std::vector<int> out;
    std::unordered_set<Uuid> entered {groupId};
    // Depth first without recursion: each level remembers where its scan stopped.
    struct Level {
        Uuid group;
        std::size_t next;
    };
    std::vector<Level> stack {{groupId, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= layers.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = level.next++;
        const ArtworkLayer& layer = layers[i];
        if (layer.parentGroupId != level.group) continue;
        if (layer.isGroup) {
            if (!entered.insert(layer.id).second) continue; // closes a loop
            out.push_back(int(i));
            stack.push_back({layer.id, 0});
        } else {
            out.push_back(int(i));
        }
    }
    return out;
}

int Artwork::groupDepth(int layerIndex) const
{
    if (!inRange(*this, layerIndex)) return 0;
    std::unordered_map<Uuid, Uuid> parentOf;
    for (const ArtworkLayer& layer : layers)
        if (layer.parentGroupId) parentOf.try_emplace(layer.id, *layer.parentGroupId);

    int depth = 0;
    std::unordered_set<Uuid> seen {layers[std::size_t(layerIndex)].id};
    std::optional<Uuid> parent = layers[std::size_t(layerIndex)].parentGroupId;
    while (parent && seen.insert(*parent).second) {
        ++depth;
        const auto it = parentOf.find(*parent);
        if (it == parentOf.end()) break;
        parent = it->second;
    }
    return depth;
}

// ---- Deleting and duplicating -------------------------------------------------------

void Artwork::deleteLayer(int layerIndex)
{
    if (!inRange(*this, layerIndex)) return;
    const ArtworkLayer& layer = layers[std::size_t(layerIndex)];
    std::vector<int> doomed {layerIndex};
    if (layer.isGroup) {
        const auto inside = descendantIndices(layer.id);
        doomed.insert(doomed.end(), inside.begin(), inside.end());
        std::sort(doomed.begin(), doomed.end());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        if (doomed.size() >= layers.size()) return;
    } else if (layers.size() < 2) {
        return;
    }

    std::unordered_set<Uuid> removedIds;
    for (const int i : doomed) {
        const Uuid& id = layers[std::size_t(i)].id;
        removedIds.insert(id);
        for (Frame& frame : frames) frame.traces.erase(id);
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) layers.erase(layers.begin() + *it);
    // A mask that is gone masks nothing: no layer may keep pointing at it.
    for (ArtworkLayer& other : layers)
        if (other.maskLayerID && removedIds.contains(*other.maskLayerID)) other.maskLayerID.reset();

    if (activeLayerIndex && *activeLayerIndex >= int(layers.size())) activeLayerIndex = int(layers.size()) - 1;
}

namespace {

// The fields every kind of layer copy takes from its source; the rest keep
// their plain defaults (no mask, text or colour tag).
ArtworkLayer copiedLayerBase(const ArtworkLayer& source)
{
    ArtworkLayer copy;
    copy.name = source.name;
    copy.isVisible = source.isVisible;
    copy.opacity = source.opacity;
    copy.width = source.width;
    copy.height = source.height;
    copy.blendMode = source.blendMode;
    copy.isLocked = source.isLocked;
    copy.isTransparencyLocked = source.isTransparencyLocked;
    copy.parentGroupId = source.parentGroupId;
    copy.isExpanded = source.isExpanded;
    copy.effects = source.effects;
    copy.isEffectsExpanded = source.isEffectsExpanded;
    // A tilemap cel's picture is its grid: the copy draws the same tiles
    // only as a tilemap layer of the same tileset.
    copy.isTilemap = source.isTilemap;
    copy.tilesetID = source.tilesetID;
    copy.tileWidth = source.tileWidth;
    copy.tileHeight = source.tileHeight;
    copy.gridWidth = source.gridWidth;
    copy.gridHeight = source.gridHeight;
    return copy;
}

// A copied cel: new id, the picture and its placement, no links.
Trace copiedCel(const Trace& source, bool keepTilemap)
{
    Trace copy;
    copy.image = source.image;
    copy.position = source.position;
    copy.opacity = source.opacity;
    copy.effects = source.effects;
    if (keepTilemap) copyTilemapGrid(source, copy);
    return copy;
}

} // namespace

std::optional<int> Artwork::duplicateLayer(int layerIndex)
{
    if (!inRange(*this, layerIndex)) return std::nullopt;
    const ArtworkLayer& source = layers[std::size_t(layerIndex)];
    if (source.isGroup) return duplicateGroup(layerIndex);

    ArtworkLayer copy = copiedLayerBase(source);
    copy.name += " copy";
    copy.isExpanded = true;
    const Uuid sourceId = source.id;
    const Uuid copyId = copy.id;
    layers.insert(layers.begin() + layerIndex + 1, std::move(copy));
    activeLayerIndex = layerIndex + 1;

    for (Frame& frame : frames)
        if (const Trace* cel = frame.trace(sourceId)) frame.traces.insert_or_assign(copyId, copiedCel(*cel, true));
    return layerIndex + 1;
}

std::optional<int> Artwork::duplicateGroup(int layerIndex)
{
    if (!inRange(*this, layerIndex) || !layers[std::size_t(layerIndex)].isGroup) return std::nullopt;
    const ArtworkLayer& group = layers[std::size_t(layerIndex)];

    std::vector<int> inside = descendantIndices(group.id);
    std::sort(inside.begin(), inside.end());

    std::unordered_map<Uuid, Uuid> newIds {{group.id, Uuid::random()}};
    for (const int i : inside)
        if (layers[std::size_t(i)].isGroup) newIds.try_emplace(layers[std::size_t(i)].id, Uuid::random());

    ArtworkLayer groupCopy = copiedLayerBase(group);
    groupCopy.id = newIds.at(group.id);
    groupCopy.name += " copy";
    groupCopy.isTransparencyLocked = false;
    groupCopy.isGroup = true;
    groupCopy.effects.clear();
    groupCopy.isEffectsExpanded = true;

    std::vector<ArtworkLayer> copies;
    std::vector<std::pair<Uuid, Uuid>> celSources; // (source layer id, copy id) of the layers with pixels
    copies.reserve(inside.size());
    for (const int i : inside) {
        const ArtworkLayer& source = layers[std::size_t(i)];
        ArtworkLayer copy = copiedLayerBase(source);
        copy.isGroup = source.isGroup;
        copy.isLinked = source.isLinked;
        copy.isAutoLink = source.isAutoLink;
        copy.isReference = source.isReference;
        if (source.isGroup) copy.id = newIds.at(source.id);
        if (source.parentGroupId) {
            const auto mapped = newIds.find(*source.parentGroupId);
            if (mapped != newIds.end()) copy.parentGroupId = mapped->second;
        }
        if (!source.isGroup) celSources.emplace_back(source.id, copy.id);
        copies.push_back(std::move(copy));
    }

    // Every frame's cels come along, as they do when a single layer is copied.
    for (Frame& frame : frames)
        for (const auto& [sourceId, copyId] : celSources)
            if (const Trace* cel = frame.trace(sourceId))
                // A tilemap layer's copy draws its cells, as a single copy does.
                frame.traces.insert_or_assign(copyId, copiedCel(*cel, cel->tilemapGrid.has_value()));

    const int first = layerIndex + 1;
    const int groupPosition = first + int(copies.size());
    layers.insert(
        layers.begin() + first, std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
    layers.insert(layers.begin() + groupPosition, std::move(groupCopy));
    activeLayerIndex = groupPosition;
    return groupPosition;
}

// ---- Effective visibility, lock and displayed rows ----------------------------------

bool Artwork::isLayerEffectivelyVisible(int layerIndex) const
{
    if (!inRange(*this, layerIndex)) return false;
    const ArtworkLayer& layer = layers[std::size_t(layerIndex)];
    if (!layer.isVisible) return false;
    std::unordered_set<Uuid> seen {layer.id};
    for (auto parent = layer.parentGroupId; parent && seen.insert(*parent).second;) {
        const auto index = this->layerIndex(*parent);
        if (!index) return true;
        if (!layers[*index].isVisible) return false;
        parent = layers[*index].parentGroupId;
    }
    return true;
}

std::vector<bool> effectiveVisibility(const Artwork& artwork)
{
    const auto& layers = artwork.layers;
    return alongParents<bool>(layers, true, [&](std::size_t i, int parent, bool parentShown) {
        return layers[i].isVisible && (parent < 0 || parentShown);
    });
}

std::vector<int> groupDepths(const Artwork& artwork)
{
    return alongParents<int>(artwork.layers, 0, [](std::size_t, int parent, int parentDepth) {
        return parent == noParent ? 0 : parent == missingParent ? 1 : parentDepth + 1;
    });
}

bool Artwork::isLayerEffectivelyLocked(int layerIndex) const
{
    if (!inRange(*this, layerIndex)) return true;
    const ArtworkLayer& layer = layers[std::size_t(layerIndex)];
    if (layer.isLocked) return true;
    std::unordered_set<Uuid> seen {layer.id};
    for (auto parent = layer.parentGroupId; parent && seen.insert(*parent).second;) {
        const auto index = this->layerIndex(*parent);
        if (!index) return false;
        if (layers[*index].isLocked) return true;
        parent = layers[*index].parentGroupId;
    }
    return false;
}

std::vector<int> Artwork::displayedLayerIndices() const
{
    std::unordered_set<Uuid> collapsed;
    std::unordered_map<Uuid, Uuid> parentOf;
    for (const ArtworkLayer& layer : layers) {
        if (layer.isGroup && !layer.isExpanded) collapsed.insert(layer.id);
        if (layer.parentGroupId) parentOf.try_emplace(layer.id, *layer.parentGroupId);
    }

    // Whether an id is a collapsed group or lies inside one, remembered per id.
    std::unordered_map<Uuid, bool> hiddenMemo;
    auto isHidden = [&](const Uuid& start) {
        std::vector<Uuid> chain;
        std::unordered_set<Uuid> seen;
        bool hidden = false;
        std::optional<Uuid> id = start;
        while (id) {
            if (const auto known = hiddenMemo.find(*id); known != hiddenMemo.end()) {
                hidden = known->second;
                break;
            }
            if (!seen.insert(*id).second) break; // a loop hides nothing more
            chain.push_back(*id);
            if (collapsed.contains(*id)) {
                hidden = true;
                break;
            }
            const auto up = parentOf.find(*id);
            id = up == parentOf.end() ? std::nullopt : std::optional<Uuid>(up->second);
        }
        for (const Uuid& c : chain) hiddenMemo[c] = hidden;
        return hidden;
    };

    std::vector<int> rows;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto& parent = layers[i].parentGroupId;
        if (!parent || !isHidden(*parent)) rows.push_back(int(i));
    }
    return rows;
}

} // namespace ferno
