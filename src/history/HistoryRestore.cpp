#include "history/HistoryRestore.h"

#include <algorithm>
#include <memory>

namespace ferno {

namespace {

using GetArtwork = HistoryManager::GetArtwork;
using UpdateArtwork = HistoryManager::UpdateArtwork;
using Action = HistoryEntry::Action;
using PositionCheck = HistoryManager::PositionCheck;

std::vector<PositionCheck> checksOf(const Artwork& now, const std::vector<BoundingBoxDelta>& deltas)
{
    std::vector<PositionCheck> checks;
    checks.reserve(deltas.size());
    for (const auto& delta : deltas) checks.push_back(PositionCheck::capture(now, delta.layerIndex, delta.frameIndex));
    return checks;
}

// Each action keeps the payload (its data is shared, not copied) and the two
// document callbacks. Like a live step, a restored one remembers the ids of
// the layer and frame its indices name in the document as restored, and
// changes nothing once those positions hold something else.
struct ActionMaker {
    HistoryPayload payload;
    GetArtwork get;
    UpdateArtwork update;
    const Artwork& now;

    std::pair<Action, Action> operator()(const HistoryPayload::BoundingBox& box) const
    {
        auto side = [p = payload, get = get, update = update, data = &box, this](bool undo) {
            const BoundingBoxDelta& delta = undo ? data->undo : data->redo;
            return [p, get, update, data = &delta, check = PositionCheck::capture(now, delta.layerIndex, delta.frameIndex)] {
                // Restored steps store the artwork even when the delta's
                // indices no longer fit; the write itself is skipped then.
                Artwork artwork = get();
                if (check.holds(artwork, data->layerIndex, data->frameIndex))
                    HistoryManager::applyBoundingBoxDelta(*data, artwork);
                update(std::move(artwork));
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::TiledDeltas& tiles) const
    {
        auto side = [p = payload, get = get, update = update, data = &tiles, this](bool undo) {
            const auto& deltas = undo ? data->undo : data->redo;
            return [p, get, update, data = &deltas, checks = checksOf(now, deltas)] {
                HistoryManager::applyTiledDeltas(get, *data, update, &checks);
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::FullBuffer& buffer) const
    {
        auto side = [p = payload, get = get, update = update, data = &buffer, this](bool undo) {
            return [p, get, update, data, undo, check = PositionCheck::capture(now, data->layerIndex, std::nullopt)] {
                HistoryManager::applyFullBuffer(
                    get, data->layerIndex, undo ? data->oldPixels : data->newPixels, update, &check);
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
        auto side = [p = payload, get = get, update = update, data = &offset, this](bool undo) {
            return [p, get, update, data, undo, check = PositionCheck::capture(now, data->layerIndex, std::nullopt)] {
                const Point& at = undo ? data->oldPosition : data->newPosition;
                HistoryManager::applyOffset(get, data->layerIndex, update, at.x, at.y, &check);
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::Tilemap& tilemap) const
    {
        auto side = [p = payload, get = get, update = update, data = &tilemap, this](bool undo) {
            const TilemapMutationDelta& delta = undo ? data->undo : data->redo;
            return [p, get, update, data = &delta, check = PositionCheck::capture(now, delta.layerIndex, delta.frameIndex)] {
                HistoryManager::applyTilemapDelta(get, *data, update, &check);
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
    const Artwork now = getArtwork();
    return std::visit(ActionMaker {payload, getArtwork, updateArtwork, now}, payload.value());
}

void HistoryRestore::restoreEntries(HistoryManager& manager, const std::vector<SerializableHistoryEntry>& entries,
    std::int64_t index, const UpdateArtwork& updateArtwork, const GetArtwork& getArtwork)
{
    std::vector<std::pair<HistoryEntry, SerializableHistoryEntry>> steps;
    steps.reserve(entries.size());
    // The positions every step's check remembers: the document as restored.
    const Artwork now = entries.empty() ? Artwork {} : getArtwork();
    for (const auto& saved : entries) {
        auto [undo, redo] = std::visit(ActionMaker {saved.payload, getArtwork, updateArtwork, now}, saved.payload.value());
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
