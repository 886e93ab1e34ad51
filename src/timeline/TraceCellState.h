#pragma once

// What one cell of the timeline grid (a layer in a frame) shows: whether its
// cel has visible content, how it is linked to its neighbours, whether the
// layer has effects, the frame's duration and whether the layer is linked.
// Pure reads of an artwork value.

#include "model/Artwork.h"
#include "model/CelLinks.h"
#include "model/Trace.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ferno {

struct TraceCellState {
    bool hasContent = false;
    bool isLinkedTrace = false; // shared, or carries a content id
    bool isLinkedToPrevious = false;
    bool isLinkedToNext = false;
    bool hasEffects = false; // the layer's own list; a cel's list is not consulted
    std::int64_t frameDuration = 0;
    bool isLayerLinked = false;

    friend bool operator==(const TraceCellState&, const TraceCellState&) = default;
};

// The state of the cell; indices outside the layers or frames give the
// empty state (every flag false, duration 0).
TraceCellState traceCellState(const Artwork& artwork, int layerIndex, int frameIndex);

// The content test, remembered by picture (buffer id and generation), so a
// grid repainting unchanged cels does not scan them again. Forgets everything once it holds `capacity` pictures.
class CelContentCache {
public:
    static constexpr std::size_t capacity = 1 << 16;
    bool hasContent(const Trace* cel);
    std::size_t size() const { return known_.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const
        {
            return std::size_t(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
        }
    };
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, bool, KeyHash> known_;
};

// The link groups of one layer's cels (celGroups of its frames), taken once
// for a row of cells.
using RowLinkGroups = std::vector<std::optional<CelGroup>>;

// traceCellState with the content test answered by the cache, and the
// links read from the row's groups when given.
TraceCellState traceCellState(const Artwork& artwork, int layerIndex, int frameIndex, CelContentCache& contents,
    const RowLinkGroups* row = nullptr);

// Whether the cel has any pixel of alpha above 0, however small or lone. A
// cel whose tiles are all empty has no content; the scan stops at the first
// visible pixel.
bool celHasContent(const Trace* cel);

// A cel is linked to its neighbour when both are in one group (celGroups):
// the frames a stroke on either reaches. Pairwise, without the layer's
// other cels, two cels count as linked when both exist and carry the same content id,
// or when at least one of them is shared and they have the same root (a
// shared cel's source, else its own id) or one is the other's source.
bool tracesAreLinked(const Trace* a, const Trace* b);

// The coordinates of each layer index, in the set's order.
std::map<int, std::vector<TraceCoordinate>> groupTraceCoordinatesByLayer(const std::set<TraceCoordinate>& cells);

// The entries of the map whose list holds at least two frames, unchanged.
std::map<int, std::vector<int>> groupsWithAtLeastTwoTraces(const std::map<int, std::vector<int>>& groups);

} // namespace ferno
