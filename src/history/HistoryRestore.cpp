#include "history/HistoryRestore.h"

#include <algorithm>
#include <functional>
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
            return [p, get, update, data, undo, cel = celOf(data->layerIndex, data->frameIndex)] {
                HistoryManager::applyFullBuffer(get, cel, undo ? data->oldPixels : data->newPixels, update);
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
            return [p, get, update, data, undo, cel = celOf(data->layerIndex, data->frameIndex)] {
                const Point& at = undo ? data->oldPosition : data->newPosition;
                HistoryManager::applyOffset(get, cel, update, at.x, at.y);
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
    // The cel of a whole-cel step: the frame it names, else the only frame
    // (a step that names none was recorded on the active frame, which a
    // document of several frames no longer tells; it then changes nothing).
    HistoryManager::CelTarget celOf(std::int64_t layerIndex, const std::optional<std::int64_t>& frameIndex) const
    {
        if (frameIndex) return HistoryManager::CelTarget::capture(now, layerIndex, *frameIndex);
        if (now.frames.size() == 1) return HistoryManager::CelTarget::capture(now, layerIndex, 0);
        return {};
    }
    template <class Inert> std::pair<Action, Action> operator()(const Inert&) const
    {
        // Structural, base-snapshot and no-op steps are passed over.
        return {[] {}, [] {}};
    }
};

// The actions of a saved step, with its cel's growth when it has one.
std::pair<Action, Action> actionsOf(
    const HistoryPayload& payload, const GetArtwork& get, const UpdateArtwork& update, const Artwork& now)
{
    auto actions = std::visit(ActionMaker {payload, get, update, now}, payload.value());
    const CelGrowth* growth = payload.celGrowth();
    if (!growth) return actions;
    return HistoryManager::withCelGrowth(std::move(actions.first), std::move(actions.second), *growth,
        HistoryManager::CelTarget::capture(now, growth->layerIndex, growth->frameIndex), get, update);
}

} // namespace

std::pair<Action, Action> HistoryRestore::makeUndoRedoActions(
    const HistoryPayload& payload, const UpdateArtwork& updateArtwork, const GetArtwork& getArtwork)
{
    const Artwork now = getArtwork();
    return actionsOf(payload, getArtwork, updateArtwork, now);
}

void HistoryRestore::restoreEntries(HistoryManager& manager, const std::vector<SerializableHistoryEntry>& entries,
    std::int64_t index, const UpdateArtwork& updateArtwork, const GetArtwork& getArtwork)
{
    std::vector<std::pair<HistoryEntry, SerializableHistoryEntry>> steps;
    steps.reserve(entries.size());
    // The positions every step's check remembers: the document as restored.
    const Artwork now = entries.empty() ? Artwork {} : getArtwork();
    for (const auto& saved : entries) {
        auto [undo, redo] = actionsOf(saved.payload, getArtwork, updateArtwork, now);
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

namespace {

// The steps [from, to) around `current` that replay one after another: none
// of them is refused by `replays`, and no change without a step lies between
// them or between them and the position.
std::pair<std::int64_t, std::int64_t> replayableRun(std::int64_t count, std::int64_t current,
    const std::function<bool(std::int64_t)>& replays, const std::vector<std::int64_t>& changesWithoutStep)
{
    const auto changedAt = [&](std::int64_t position) {
        return std::binary_search(changesWithoutStep.begin(), changesWithoutStep.end(), position);
    };
    current = std::clamp<std::int64_t>(current, 0, count);
    std::int64_t from = current;
    while (from > 0 && !changedAt(from) && replays(from - 1)) --from;
    std::int64_t to = current;
    while (to < count && !changedAt(to) && replays(to)) ++to;
    return {from, to};
}

void addName(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

} // namespace

std::vector<std::string> HistoryRestore::notKeptNames(const HistoryManager& manager)
{
    std::vector<std::string> names;
    for (const auto& name : manager.leftOutSteps()) addName(names, name);
    for (const auto& name : stepsNotKept(manager)) addName(names, name);
    return names;
}

std::vector<std::string> HistoryRestore::stepsNotKept(const HistoryManager& manager)
{
    std::vector<std::string> names;
    const auto& entries = manager.entries();
    const auto& twins = manager.serializablePayloads();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (i >= twins.size() || !twins[i] || twins[i]->payload.is<HistoryPayload::Structural>())
            addName(names, entries[i].actionName);
    if (!manager.changesWithoutStep().empty()) addName(names, "edits with no undo step");
    return names;
}

HistoryRestore::KeptSteps HistoryRestore::keptSteps(const HistoryManager& manager)
{
    const auto& twins = manager.serializablePayloads();
    const auto count = static_cast<std::int64_t>(manager.entries().size());
    const auto [from, to] = replayableRun(
        count, manager.currentIndex(),
        [&](std::int64_t i) {
            const auto at = static_cast<std::size_t>(i);
            return at < twins.size() && twins[at] && !twins[at]->payload.is<HistoryPayload::Structural>();
        },
        manager.changesWithoutStep());
    KeptSteps kept;
    for (std::int64_t i = from; i < to; ++i) kept.entries.push_back(*twins[static_cast<std::size_t>(i)]);
    kept.currentIndex = std::clamp<std::int64_t>(manager.currentIndex(), 0, count) - from;
    kept.notKept = manager.leftOutStepsKeptWithFile() ? notKeptNames(manager) : stepsNotKept(manager);
    return kept;
}

HistoryRestore::KeptSteps HistoryRestore::replayableSteps(const std::vector<SerializableHistoryEntry>& entries,
    std::int64_t index, std::vector<std::string> notKept, std::int64_t frameCount)
{
    const auto replays = [&](std::int64_t i) {
        const HistoryPayload& payload = entries[static_cast<std::size_t>(i)].payload;
        if (payload.is<HistoryPayload::Structural>()) return false;
        if (const auto* c = payload.get<HistoryPayload::FullBuffer>()) return c->frameIndex || frameCount == 1;
        if (const auto* c = payload.get<HistoryPayload::Offset>()) return c->frameIndex || frameCount == 1;
        return true;
    };
    const auto count = static_cast<std::int64_t>(entries.size());
    const auto [from, to] = replayableRun(count, index, replays, {});
    KeptSteps kept;
    kept.entries.assign(entries.begin() + from, entries.begin() + to);
    kept.currentIndex = std::clamp<std::int64_t>(index, 0, count) - from;
    kept.notKept = std::move(notKept);
    for (std::int64_t i = 0; i < count; ++i)
        if (!replays(i)) addName(kept.notKept, entries[static_cast<std::size_t>(i)].actionName);
    return kept;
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
