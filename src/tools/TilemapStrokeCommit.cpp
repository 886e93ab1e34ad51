// The end of a tilemap stroke: private tile copies that came out equal to
// another tile are folded back into it, and one undo step records the cel's
// grid and the whole tileset before and after.
#include "history/HistoryManager.h"
#include "model/CelLinks.h"
#include "tools/TilemapDrawHelper.h"

#include <algorithm>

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

    if (!claimedCells_.empty()) {
        Artwork live = context.getArtwork();
        Tileset* tileset = tilesetWithId(live, tilesetId);
        const auto liveLayer = std::find_if(
            live.layers.begin(), live.layers.end(), [&](const ArtworkLayer& l) { return l.id == layerId; });
        if (tileset && liveLayer != live.layers.end()) {
            const std::int64_t gridWidth = std::max(liveLayer->gridWidth.value_or(0), 0);
            Trace* cel = frameIndex >= 0 && std::size_t(frameIndex) < live.frames.size()
                ? live.frames[std::size_t(frameIndex)].trace(layerId)
                : nullptr;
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
            propagateCelOfFrame(live, layerId, int(frameIndex));
            context.updateArtwork(std::move(live));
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
