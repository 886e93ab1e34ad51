/*
 * Copies layers, their cels and mask links out of an artwork and puts them back or takes them out
 * again, so that a step can be undone and redone. The restoring and removing functions find layers
 * and frames by id and test their conditions before the first change, so false means the artwork
 * is untouched. StructureSnapshot instead holds whole layer and frame lists: applyTo replaces both
 * without a check, and matches is the separate test for whether they still fit.
 */
#include "commands/LayerRecords.h"

#include <algorithm>
#include <unordered_set>

namespace ferno {

std::vector<LayerRecord> keepLayers(const Artwork& artwork, std::vector<int> indices)
{
    // Outsiders go first so that the indexing below is valid; {3, 1, 3, 9} in a list of five
    // layers becomes {1, 3}.
    std::erase_if(indices, [&](int i) { return i < 0 || std::size_t(i) >= artwork.layers.size(); });
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<LayerRecord> records;
    records.reserve(indices.size());
    for (const int i : indices) {
        LayerRecord record {i, artwork.layers[std::size_t(i)], {}};
        for (const Frame& frame : artwork.frames)
            if (const Trace* cel = frame.trace(record.layer.id)) record.cels.emplace_back(frame.id, *cel);
        for (const ArtworkLayer& owner : artwork.layers)
            if (owner.maskLayerID == record.layer.id) record.maskOwners.push_back(owner.id);
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<LayerRecord> keepLayerWithContents(const Artwork& artwork, int index)
{
    if (index < 0 || std::size_t(index) >= artwork.layers.size()) return {};
    std::vector<int> indices {index};
    const ArtworkLayer& layer = artwork.layers[std::size_t(index)];
    if (layer.isGroup) {
        const auto inside = artwork.descendantIndices(layer.id);
        indices.insert(indices.end(), inside.begin(), inside.end());
    }
    return keepLayers(artwork, std::move(indices));
}

bool restoreLayers(Artwork& artwork, const std::vector<LayerRecord>& records)
{
    for (const LayerRecord& r : records)
        if (artwork.layerIndex(r.layer.id)) return false;
    std::vector<const LayerRecord*> order;
    for (const LayerRecord& r : records) order.push_back(&r);
    // Each index was counted in the full list, so lower layers must be back before higher ones.
    // With B and C taken out of A B C D, B goes in at 1 and C at 2; C first would give A D C, and
    // then A B D C.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->index < b->index; });
    for (const LayerRecord* r : order) {
        const std::size_t at = std::min(std::size_t(std::max(r->index, 0)), artwork.layers.size());
        artwork.layers.insert(artwork.layers.begin() + std::ptrdiff_t(at), r->layer);
        for (const auto& [frameId, cel] : r->cels)
            for (Frame& frame : artwork.frames)
                if (frame.id == frameId) frame.traces.insert_or_assign(r->layer.id, cel);
    }
    // A second pass, as an owner may itself be one of the layers just put back. An owner that has
    // been given another mask since keeps it.
    for (const LayerRecord& r : records)
        for (const Uuid& owner : r.maskOwners)
            if (const auto o = artwork.layerIndex(owner); o && !artwork.layers[*o].maskLayerID)
                artwork.layers[*o].maskLayerID = r.layer.id;
    return true;
}

bool removeLayers(Artwork& artwork, const std::vector<Uuid>& ids)
{
    const std::unordered_set<Uuid> doomed(ids.begin(), ids.end());
    for (const Uuid& id : doomed)
        if (!artwork.layerIndex(id)) return false;
    if (doomed.size() >= artwork.layers.size()) return false;
    // Parent links to a removed group are not cleared, so its id should come with those of its
    // contents, as keepLayerWithContents gathers them.
    std::erase_if(artwork.layers, [&](const ArtworkLayer& l) { return doomed.contains(l.id); });
    for (Frame& frame : artwork.frames)
        for (const Uuid& id : doomed) frame.traces.erase(id);
    for (ArtworkLayer& layer : artwork.layers)
        if (layer.maskLayerID && doomed.contains(*layer.maskLayerID)) layer.maskLayerID.reset();
    // Only an index past the new end moves; a lower one keeps its number, whichever layer now
    // stands there.
    if (artwork.activeLayerIndex && *artwork.activeLayerIndex >= int(artwork.layers.size()))
        artwork.activeLayerIndex = int(artwork.layers.size()) - 1;
    return true;
}

std::vector<Uuid> layerIds(const std::vector<LayerRecord>& records)
{
    std::vector<Uuid> ids;
    for (const LayerRecord& r : records) ids.push_back(r.layer.id);
    return ids;
}

CelColumn keepCelColumn(const Artwork& artwork, const Uuid& layerId)
{
    CelColumn column;
    for (const Frame& frame : artwork.frames) {
        const Trace* cel = frame.trace(layerId);
        // An empty entry is kept as well: it tells restoreCelColumn to erase a cel that the frame
        // has gained since.
        column.emplace_back(frame.id, cel ? std::optional<Trace>(*cel) : std::nullopt);
    }
    return column;
}

bool restoreCelColumn(Artwork& artwork, const Uuid& layerId, const CelColumn& column)
{
    if (!artwork.layerIndex(layerId)) return false;
    for (const auto& [frameId, cel] : column)
        for (Frame& frame : artwork.frames) {
            if (frame.id != frameId) continue;
            if (cel)
                frame.traces.insert_or_assign(layerId, *cel);
            else
                frame.traces.erase(layerId);
        }
    return true;
}

bool StructureSnapshot::matches(const Artwork& artwork) const
{
    // Differing lengths fail too; only ids are compared, not flags or pixels.
    return std::equal(layers.begin(), layers.end(), artwork.layers.begin(), artwork.layers.end(),
               [](const ArtworkLayer& a, const ArtworkLayer& b) { return a.id == b.id; })
        && std::equal(frames.begin(), frames.end(), artwork.frames.begin(), artwork.frames.end(),
            [](const Frame& a, const Frame& b) { return a.id == b.id; });
}

void StructureSnapshot::applyTo(Artwork& artwork) const
{
    artwork.layers = layers;
    artwork.frames = frames;
    const int count = int(artwork.frames.size());
    // The inner max keeps the upper bound at 0 for an empty frame list, since clamp needs its
    // bounds in order.
    artwork.activeFrameIndex = std::clamp(artwork.activeFrameIndex, 0, std::max(count - 1, 0));
    if (artwork.activeLayerIndex && *artwork.activeLayerIndex >= int(artwork.layers.size()))
        artwork.activeLayerIndex = int(artwork.layers.size()) - 1;
}

int indexOfLayer(const Artwork& artwork, const Uuid& layerId)
{
    const auto i = artwork.layerIndex(layerId);
    return i ? int(*i) : -1;
}

} // namespace ferno
