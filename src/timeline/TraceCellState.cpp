/*
 * Works out what a grid cell shows from the artwork, through one shared template that the two
 * traceCellState overloads call. They differ in the content test, a direct pixel scan or the
 * cache, and in whether the row's link groups are supplied or computed on the spot. The remaining
 * functions compare two cels or group coordinates and keep no state.
 */
#include "timeline/TraceCellState.h"

#include <optional>

namespace ferno {

namespace {

const Trace* celAt(const Artwork& artwork, const Uuid& layerId, int frameIndex)
{
    if (frameIndex < 0 || std::size_t(frameIndex) >= artwork.frames.size()) return nullptr;
    return artwork.frames[std::size_t(frameIndex)].trace(layerId);
}

std::optional<Uuid> rootOf(const Trace& cel)
{
    return cel.isShared ? cel.sharedSourceID : std::optional<Uuid>(cel.id);
}

} // namespace

bool celHasContent(const Trace* cel)
{
    if (!cel) return false;
    // The tile walk passes over empty tiles and transparent pixels and stops
    // at the first visible one; it never builds a picture's flat array.
    bool found = false;
    // Returning false from the callback ends the walk, so one call is enough to settle the answer.
    cel->image.forEachOpaquePixel([&found](int, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        found = true;
        return false;
    });
    return found;
}

bool tracesAreLinked(const Trace* a, const Trace* b)
{
    if (!a || !b) return false;
    // Equal content ids link two cels whatever their shared flags say; differing ids do not rule a
    // link out, as the source tests below still run.
    if (a->traceContentID && b->traceContentID && *a->traceContentID == *b->traceContentID) return true;
    if (!a->isShared && !b->isShared) return false;
    if (rootOf(*a) == rootOf(*b)) return true;
    if (a->sharedSourceID && *a->sharedSourceID == b->id) return true;
    return b->sharedSourceID && *b->sharedSourceID == a->id;
}

std::map<int, std::vector<TraceCoordinate>> groupTraceCoordinatesByLayer(const std::set<TraceCoordinate>& cells)
{
    std::map<int, std::vector<TraceCoordinate>> groups;
    for (const TraceCoordinate& cell : cells) groups[cell.layerIndex].push_back(cell);
    return groups;
}

std::map<int, std::vector<int>> groupsWithAtLeastTwoTraces(const std::map<int, std::vector<int>>& groups)
{
    std::map<int, std::vector<int>> kept;
    for (const auto& [layer, frames] : groups)
        if (frames.size() >= 2) kept.emplace(layer, frames);
    return kept;
}

namespace {

// The content test is a parameter so that the cached and uncached overloads cannot drift apart in
// their other rules. A cell without a cel still reports the layer's effects and link flag and the
// frame's duration.
template <class ContentTest>
TraceCellState cellState(
    const Artwork& artwork, int layerIndex, int frameIndex, ContentTest&& hasContent, const RowLinkGroups* row)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return {};
    if (frameIndex < 0 || std::size_t(frameIndex) >= artwork.frames.size()) return {};
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const Trace* cel = celAt(artwork, layer.id, frameIndex);
    TraceCellState state;
    state.hasContent = hasContent(cel);
    state.isLinkedTrace = cel && (cel->isShared || cel->traceContentID.has_value());
    RowLinkGroups own;
    // A row whose size differs from the frame count is ignored and the groups are taken afresh,
    // since the lookups index it by frame. That computes the whole layer's groups for one cell, so
    // a caller painting a row should pass them in. The local must live as long as the lambda that
    // reads it through the pointer.
    if (!row || row->size() != artwork.frames.size()) row = &(own = celGroups(artwork.frames, layer.id));
    const auto linkedTo = [&](int other) {
        if (other < 0 || std::size_t(other) >= row->size()) return false;
        // Two cels without a group are not linked, hence the test before the comparison. With
        // groups A, A, none, A, frame 1 is linked to the previous frame only, and frame 3 to
        // neither side.
        const auto& group = (*row)[std::size_t(frameIndex)];
        return group && group == (*row)[std::size_t(other)];
    };
    state.isLinkedToPrevious = linkedTo(frameIndex - 1);
    state.isLinkedToNext = linkedTo(frameIndex + 1);
    state.hasEffects = !layer.effects.empty();
    state.frameDuration = artwork.frames[std::size_t(frameIndex)].duration;
    state.isLayerLinked = layer.isLinked;
    return state;
}

} // namespace

TraceCellState traceCellState(const Artwork& artwork, int layerIndex, int frameIndex)
{
    return cellState(artwork, layerIndex, frameIndex, celHasContent, nullptr);
}

TraceCellState traceCellState(
    const Artwork& artwork, int layerIndex, int frameIndex, CelContentCache& contents, const RowLinkGroups* row)
{
    return cellState(
        artwork, layerIndex, frameIndex, [&contents](const Trace* cel) { return contents.hasContent(cel); }, row);
}

bool CelContentCache::hasContent(const Trace* cel)
{
    if (!cel) return false;
    const std::pair<std::uint64_t, std::uint64_t> key {cel->image.bufferId(), cel->image.generation()};
    if (const auto it = known_.find(key); it != known_.end()) return it->second;
    // Emptied only on a miss and before the insert, so the map never exceeds 65536 entries.
    // Entries for older generations of a picture stay until then.
    if (known_.size() >= capacity) known_.clear();
    const bool content = celHasContent(cel);
    known_.emplace(key, content);
    return content;
}

} // namespace ferno
