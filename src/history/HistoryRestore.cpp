#include "history/HistoryRestore.h"

#include <algorithm>
#include <memory>

namespace ferno {

namespace {

using GetArtwork = HistoryManager::GetArtwork;
using UpdateArtwork = HistoryManager::UpdateArtwork;
using Action = HistoryEntry::Action;

// Each action keeps the payload (its data is shared, not copied) and the two
// document callbacks.
struct ActionMaker {
    HistoryPayload payload;
    GetArtwork get;
    UpdateArtwork update;

    std::pair<Action, Action> operator()(const HistoryPayload::BoundingBox& box) const
    {
        auto side = [p = payload, get = get, update = update, data = &box](bool undo) {
            return [p, get, update, data, undo] {
                // Restored steps store the artwork even when the delta's
                // indices no longer fit; the write itself is skipped then.
                Artwork artwork = get();
                HistoryManager::applyBoundingBoxDelta(undo ? data->undo : data->redo, artwork);
                update(std::move(artwork));
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::TiledDeltas& tiles) const
    {
        auto side = [p = payload, get = get, update = update, data = &tiles](bool undo) {
            return [p, get, update, data, undo] {
                HistoryManager::applyTiledDeltas(get, undo ? data->undo : data->redo, update);
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::FullBuffer& buffer) const
    {
        auto side = [p = payload, get = get, update = update, data = &buffer](bool undo) {
            return [p, get, update, data, undo] {
                HistoryManager::applyFullBuffer(
                    get, data->layerIndex, undo ? data->oldPixels : data->newPixels, update);
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::SelectionChange& change) const
    {
        auto side = [p = payload, get = get, update = update, data = &change](bool undo) {
            return [p, get, update, data, undo] {
                HistoryManager::applySelection(get, undo ? data->oldSelection : data->newSelection, update);
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::Offset& offset) const
    {
        auto side = [p = payload, get = get, update = update, data = &offset](bool undo) {
            return [p, get, update, data, undo] {
                const Point& at = undo ? data->oldPosition : data->newPosition;
                HistoryManager::applyOffset(get, data->layerIndex, update, at.x, at.y);
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::Tilemap& tilemap) const
    {
        auto side = [p = payload, get = get, update = update, data = &tilemap](bool undo) {
            return [p, get, update, data, undo] {
                HistoryManager::applyTilemapDelta(get, undo ? data->undo : data->redo, update);
            };
        };
        return {side(true), side(false)};
    }
    template <class Inert> std::pair<Action, Action> operator()(const Inert&) const
    {
        // Structural, base-snapshot and no-op steps are passed over.
        return {[] {}, [] {}};
    }
};

} // namespace

std::pair<Action, Action> HistoryRestore::makeUndoRedoActions(
    const HistoryPayload& payload, const UpdateArtwork& updateArtwork, const GetArtwork& getArtwork)
{
    return std::visit(ActionMaker {payload, getArtwork, updateArtwork}, payload.value());
}

void HistoryRestore::restoreEntries(HistoryManager& manager, const std::vector<SerializableHistoryEntry>& entries,
    std::int64_t index, const UpdateArtwork& updateArtwork, const GetArtwork& getArtwork)
{
    std::vector<std::pair<HistoryEntry, SerializableHistoryEntry>> steps;
    steps.reserve(entries.size());
    for (const auto& saved : entries) {
        auto [undo, redo] = makeUndoRedoActions(saved.payload, updateArtwork, getArtwork);
        // The step in memory gets a fresh id; the saved one stays with its twin.
        HistoryEntry entry {Uuid::random(), saved.actionName, saved.iconName, saved.coalescingKey, saved.priority,
            std::move(undo), std::move(redo)};
        steps.emplace_back(std::move(entry), saved);
    }
    manager.replaceEntries(std::move(steps), index);
}

std::vector<SerializableHistoryEntry> HistoryRestore::serializableEntries(const HistoryManager& manager)
{
    std::vector<SerializableHistoryEntry> list;
    for (const auto& twin : manager.serializablePayloads())
        if (twin) list.push_back(*twin);
    return list;
}

std::int64_t HistoryRestore::serializableCurrentIndex(const HistoryManager& manager)
{
    const auto& twins = manager.serializablePayloads();
    const auto applied = std::min<std::int64_t>(manager.currentIndex(), static_cast<std::int64_t>(twins.size()));
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < applied; ++i)
        if (twins[static_cast<std::size_t>(i)]) ++count;
    return count;
}

} // namespace ferno
