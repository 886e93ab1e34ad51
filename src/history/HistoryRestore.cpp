#include "history/HistoryRestore.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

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
    // Strokes still being prepared belong to the history being replaced.
    manager.flushPendingStrokes();

    // The store is charged once at the end, and the recording callback (the
    // timelapse) must not see restored steps as new edits.
    const auto store = manager.diskStore();
    const auto onRecorded = manager.onActionRecorded();
    if (store) manager.setDiskStore(nullptr);
    if (onRecorded) manager.setOnActionRecorded(nullptr);

    manager.discardEntries(0);
    if (store) store->clearAll();

    // No action may run while the history is put back in place: the document
    // already shows the restored position.
    auto armed = std::make_shared<bool>(false);
    auto guard = [&armed](Action action) -> Action {
        return [armed, action = std::move(action)] {
            if (*armed) action();
        };
    };

    std::unordered_set<Uuid> known;
    for (const auto& step : manager.entries()) known.insert(step.id);
    std::vector<std::optional<Uuid>> restoredIds(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        auto [undo, redo] = makeUndoRedoActions(entry.payload, updateArtwork, getArtwork);
        manager.closeCoalescing(); // restored steps never merge into each other
        // Every saved step comes back whatever the recording switches say.
        const HistoryActionCategory category
            = manager.isRecordingEnabled(entry.category) ? entry.category : HistoryActionCategory::general;
        manager.record(entry.actionName, entry.iconName, category, entry.coalescingKey, entry.payload,
            guard(std::move(undo)), guard(std::move(redo)));
        const auto& list = manager.entries();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (known.insert(it->id).second) {
                restoredIds[i] = it->id;
                break;
            }
        }
    }

    // The position counts the restored steps before it that survived pruning.
    const auto count = static_cast<std::int64_t>(entries.size());
    const std::int64_t applied = std::clamp<std::int64_t>(index, 0, count);
    std::unordered_set<Uuid> survivors;
    for (const auto& step : manager.entries()) survivors.insert(step.id);
    std::int64_t target = 0;
    for (std::int64_t i = 0; i < applied; ++i) {
        const auto& id = restoredIds[static_cast<std::size_t>(i)];
        if (id && survivors.contains(*id)) ++target;
    }
    manager.jump(target);
    *armed = true;

    if (store) {
        manager.setDiskStore(store);
        const auto& twins = manager.serializablePayloads();
        for (std::size_t i = 0; i < twins.size(); ++i)
            if (twins[i]) store->recordEntrySize(static_cast<std::int64_t>(i), twins[i]->payload.estimatedByteSize());
        manager.enforceMemoryBudget();
    }
    if (onRecorded) manager.setOnActionRecorded(onRecorded);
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
