// The end of a tilemap stroke: private tile copies that came out equal to
// another tile are folded back into it, in Pixel mode a tile the stroke left
// unnamed goes back to the free list, and one undo step records the cel's
// grid and the whole tileset before and after.
#include "history/HistoryManager.h"
#include "model/CelLinks.h"
#include "tools/TilemapDrawHelper.h"

#include <algorithm>
#include <set>

namespace ferno {

namespace {

// Another entered tile with exactly the bytes of tile `index`, or none.
std::optional<std::int64_t> duplicateOf(const Tileset& tileset, std::int64_t index)
{
    const auto bytes = tileset.tiles[std::size_t(index)].pixels();
    const auto entry = tileset.hashToIndex.find(tileContentHash(bytes));
    if (entry == tileset.hashToIndex.end()) return std::nullopt;
    for (const std::int64_t other : entry->second) {
        if (other == index || other < 1 || other >= tileset.tileCount()) continue;
        const auto candidate = tileset.tiles[std::size_t(other)].pixels();
        if (std::equal(bytes.begin(), bytes.end(), candidate.begin(), candidate.end())) return other;
    }
    return std::nullopt;
}

// Frees the tiles that cells of the stroked cel named before the stroke and
// that nothing names any more: no cel of any frame on the tileset, no tile
// zone and not the stamp. Repainting a cell forks its tile every stroke, so
// without this each stroke would leave the last fork behind. Freed slots are
// handed out again by the next fork; no index other cells use moves. True
// when a tile was freed.
bool freeUnnamedTiles(const Artwork& live, Tileset& tileset, const Trace* cel, const std::vector<std::uint32_t>& before,
    std::uint32_t stamp)
{
    if (!cel || !cel->tilemapGrid) return false;
    std::set<std::int64_t> candidates;
    const std::vector<std::uint32_t>& after = *cel->tilemapGrid;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::uint32_t now = i < after.size() ? after[i] : 0;
        const std::int64_t index = tilemapCell::tileIndex(before[i]);
        if (now != before[i] && index >= 1 && index < tileset.tileCount()) candidates.insert(index);
    }
    if (candidates.empty()) return false;
    candidates.erase(tilemapCell::tileIndex(stamp));
    for (const TileCategory& zone : tileset.categories)
        for (const std::int64_t index : zone.tileIndices) candidates.erase(index);
    std::vector<Uuid> layersOnTileset;
    for (const ArtworkLayer& layer : live.layers)
        if (layer.tilesetID == tileset.id) layersOnTileset.push_back(layer.id);
    for (const Frame& frame : live.frames)
        for (const auto& [layerId, trace] : frame.traces) {
            if (candidates.empty()) break;
            if (!trace.tilemapGrid) continue;
            if (trace.tilesetID != tileset.id && std::ranges::find(layersOnTileset, layerId) == layersOnTileset.end())
                continue;
            for (const std::uint32_t v : *trace.tilemapGrid) candidates.erase(tilemapCell::tileIndex(v));
        }
    for (const std::int64_t index : candidates) tileset.removeTile(index);
    return !candidates.empty();
}

} // namespace

void TilemapDrawHelper::commitStroke(const ToolContext& context, const std::string& actionName, const std::string& iconName)
{
    const ArtworkLayer* layer = context.activeLayer();
    if (dirtyCells_.empty() || !undoGrid_ || !undoTileset_ || !layer || !layer->tilesetID || !context.getArtwork
        || !context.updateArtwork) {
        reset();
        return;
    }
    const std::int64_t layerIndex = context.activeLayerIndex;
    const std::int64_t frameIndex = context.artwork.activeFrameIndex;
    const Uuid layerId = layer->id;
    const Uuid tilesetId = *layer->tilesetID;

    // Tile mode places the tileset's tiles by hand: a stamp over a cell
    // frees nothing.
    const bool freesUnnamed = !context.tilemapStampMode;
    if (!claimedCells_.empty() || freesUnnamed) {
        Artwork live = context.getArtwork();
        Tileset* tileset = tilesetWithId(live, tilesetId);
        const auto liveLayer = std::find_if(
            live.layers.begin(), live.layers.end(), [&](const ArtworkLayer& l) { return l.id == layerId; });
        if (tileset && liveLayer != live.layers.end()) {
            const std::int64_t gridWidth = std::max(liveLayer->gridWidth.value_or(0), 0);
            Trace* cel = frameIndex >= 0 && std::size_t(frameIndex) < live.frames.size()
                ? live.frames[std::size_t(frameIndex)].trace(layerId)
                : nullptr;
            bool changed = !claimedCells_.empty();
            for (const auto& [cell, copy] : claimedCells_) {
                if (copy < 1 || copy >= tileset->tileCount()) continue;
                if (const auto existing = duplicateOf(*tileset, copy)) {
                    if (cel && gridWidth > 0)
                        cel->setTilemapCell(cell % gridWidth, cell / gridWidth, std::uint32_t(*existing));
                    tileset->removeTile(copy);
                } else {
                    // Entered now, so later strokes and later copies of this one can match it.
                    tileset->indexTile(copy);
                }
            }
            if (changed) propagateCelOfFrame(live, layerId, int(frameIndex));
            // Looked up again: the propagation above rewrote the frames.
            const Trace* stroked = frameIndex >= 0 && std::size_t(frameIndex) < live.frames.size()
                ? live.frames[std::size_t(frameIndex)].trace(layerId)
                : nullptr;
            if (freesUnnamed && freeUnnamedTiles(live, *tileset, stroked, *undoGrid_, context.stampPackedTileID))
                changed = true;
            if (changed) context.updateArtwork(std::move(live));
        }
    }

    const Artwork after = context.getArtwork();
    std::vector<std::uint32_t> redoGrid = *undoGrid_;
    if (frameIndex >= 0 && std::size_t(frameIndex) < after.frames.size())
        if (const Trace* cel = after.frames[std::size_t(frameIndex)].trace(layerId); cel && cel->tilemapGrid)
            redoGrid = *cel->tilemapGrid;
    Tileset redoTileset = *undoTileset_;
    for (const Tileset& t : after.tilesets)
        if (t.id == tilesetId) {
            redoTileset = t;
            break;
        }

    if (HistoryManager* history = context.historyManager) {
        const HistoryPayload payload(HistoryPayload::Tilemap {
            TilemapMutationDelta {layerIndex, frameIndex, *undoGrid_, *undoTileset_},
            TilemapMutationDelta {layerIndex, frameIndex, std::move(redoGrid), std::move(redoTileset)}});
        const auto* data = payload.get<HistoryPayload::Tilemap>();
        const auto check = HistoryManager::PositionCheck::capture(after, layerIndex, frameIndex);
        history->record(
            actionName, iconName, HistoryActionCategory::pixelChange, std::nullopt, payload,
            [payload, data, get = context.getArtwork, update = context.updateArtwork, check] {
                HistoryManager::applyTilemapDelta(get, data->undo, update, &check);
            },
            [payload, data, get = context.getArtwork, update = context.updateArtwork, check] {
                HistoryManager::applyTilemapDelta(get, data->redo, update, &check);
            });
    }
    reset();
}

} // namespace ferno
