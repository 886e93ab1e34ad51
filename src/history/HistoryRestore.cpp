#include "history/HistoryRestore.h"

#include "history/ArtworkDiff.h"
#include "history/BaseSnapshot.h"
#include "history/StepRule.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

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
            return [p, get, update, data = &delta,
                       check = PositionCheck::capture(now, delta.layerIndex, delta.frameIndex)] {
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
                const auto& geometry = undo ? data->oldGeometry : data->newGeometry;
                // The selection moved with the pixels, on the cel the step names only.
                if (data->selection && !cel.holds(get())) return;
                const bool placed = geometry && data->oldGeometry && data->newGeometry;
                const auto& planes = undo ? data->oldIndices : data->newIndices;
                HistoryManager::applyFullBuffer(get, cel, undo ? data->oldPixels : data->newPixels, update,
                    placed ? &*geometry : nullptr, placed && planes ? &*planes : nullptr);
                if (data->selection)
                    HistoryManager::applySelection(
                        get, undo ? data->selection->oldSelection : data->selection->newSelection, update);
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
            return [p, get, update, data = &delta,
                       check = PositionCheck::capture(now, delta.layerIndex, delta.frameIndex)] {
                HistoryManager::applyTilemapDelta(get, *data, update, &check);
            };
        };
        return {side(true), side(false)};
    }
    std::pair<Action, Action> operator()(const HistoryPayload::ArtworkChange& change) const
    {
        auto side = [p = payload, get = get, update = update, data = &change](bool undo) {
            return [p, get, update, data, undo] {
                // Applied only onto the state the other side describes; else
                // the step changes nothing.
                Artwork artwork = get();
                if (artworkdiff::apply(data->json, undo, artwork)) update(std::move(artwork));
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
    std::int64_t index, const UpdateArtwork& updateArtwork, const GetArtwork& getArtwork,
    const artworkdiff::Outlines* outlines)
{
    std::vector<std::pair<HistoryEntry, SerializableHistoryEntry>> steps;
    steps.reserve(entries.size());
    const auto count = static_cast<std::int64_t>(entries.size());
    const std::int64_t applied = std::clamp<std::int64_t>(index, 0, count);
    // The positions each step's check remembers: the layers and frames of
    // the document where the step stands, which the structural steps between
    // it and the restored position change.
    std::vector<std::pair<Action, Action>> actions(entries.size());
    const auto make = [&](std::int64_t i, const Artwork& at) {
        actions[std::size_t(i)] = actionsOf(entries[std::size_t(i)].payload, getArtwork, updateArtwork, at);
    };
    const auto step = [&](std::int64_t i, bool undo, Artwork& at) {
        const HistoryPayload& payload = entries[std::size_t(i)].payload;
        if (const artworkdiff::Outline* outline = outlines ? outlines->find(payload) : nullptr)
            outline->followStructure(undo, at);
        else if (const auto* c = payload.get<HistoryPayload::ArtworkChange>())
            artworkdiff::followStructure(c->json, undo, at);
    };
    if (count > 0) {
        const Artwork now = getArtwork();
        Artwork at = now;
        for (std::int64_t i = applied; i-- > 0;) {
            make(i, at);
            step(i, true, at);
        }
        at = now;
        for (std::int64_t i = applied; i < count; ++i) {
            make(i, at);
            step(i, false, at);
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& saved = entries[i];
        // The step in memory gets a fresh id; the saved one stays with its twin.
        HistoryEntry entry {Uuid::random(), saved.actionName, saved.iconName, saved.coalescingKey, saved.priority,
            std::move(actions[i].first), std::move(actions[i].second)};
        entry.folded = saved.folded;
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

HistoryRestore::Keeping HistoryRestore::keepingOf(const HistoryEntry* entry, const SerializableHistoryEntry* twin)
{
    if (!twin) return entry && entry->keeping == StepKeeping::passedOver ? Keeping::passedOver : Keeping::stops;
    const HistoryPayload& payload = twin->payload;
    // A structural step's payload replays nothing of what it did.
    if (payload.is<HistoryPayload::Structural>()) return Keeping::stops;
    // A whole-cel step that does not name its frame cannot tell its cel.
    if (const auto* c = payload.get<HistoryPayload::FullBuffer>())
        return c->frameIndex ? Keeping::kept : Keeping::stops;
    if (const auto* c = payload.get<HistoryPayload::Offset>()) return c->frameIndex ? Keeping::kept : Keeping::stops;
    return Keeping::kept;
}

namespace {

// The steps a saved history holds of `count` steps, `current` of them
// applied: the run around the position that no step stopping it and no
// change without a step interrupts, without the steps passed over. What
// `keeping` says of step i decides; `changesWithoutStep` are positions
// (values of currentIndex), ascending.
HistoryRestore::KeptSteps keptRun(std::int64_t count, std::int64_t current,
    const std::function<HistoryRestore::Keeping(std::int64_t)>& keeping,
    const std::function<const SerializableHistoryEntry&(std::int64_t)>& twin,
    const std::vector<std::int64_t>& changesWithoutStep)
{
    using Keeping = HistoryRestore::Keeping;
    const auto changedAt = [&](std::int64_t position) {
        return std::binary_search(changesWithoutStep.begin(), changesWithoutStep.end(), position);
    };
    current = std::clamp<std::int64_t>(current, 0, count);
    std::int64_t from = current;
    while (from > 0 && !changedAt(from) && keeping(from - 1) != Keeping::stops) --from;
    std::int64_t to = current;
    while (to < count && !changedAt(to) && keeping(to) != Keeping::stops) ++to;
    HistoryRestore::KeptSteps kept;
    kept.from = from;
    kept.to = to;
    kept.position = current;
    for (std::int64_t i = from; i < to; ++i) {
        if (keeping(i) != Keeping::kept) continue;
        kept.entries.push_back(twin(i));
        kept.sources.push_back(i);
        if (i < current) ++kept.currentIndex;
    }
    return kept;
}

void addName(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

HistoryRestore::Keeping keepingAt(const HistoryManager& manager, std::size_t i)
{
    const auto& twins = manager.serializablePayloads();
    const SerializableHistoryEntry* twin = i < twins.size() && twins[i] ? &*twins[i] : nullptr;
    return HistoryRestore::keepingOf(&manager.entries()[i], twin);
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
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (keepingAt(manager, i) == Keeping::stops) addName(names, entries[i].actionName);
    if (!manager.changesWithoutStep().empty()) addName(names, "edits with no undo step");
    return names;
}

HistoryRestore::KeptSteps HistoryRestore::keptSteps(const HistoryManager& manager, std::optional<std::int64_t> at)
{
    const auto& twins = manager.serializablePayloads();
    KeptSteps kept = keptRun(
        static_cast<std::int64_t>(manager.entries().size()), at.value_or(manager.currentIndex()),
        [&](std::int64_t i) { return keepingAt(manager, static_cast<std::size_t>(i)); },
        [&](std::int64_t i) -> const SerializableHistoryEntry& { return *twins[static_cast<std::size_t>(i)]; },
        manager.changesWithoutStep());
    kept.notKept = manager.leftOutStepsKeptWithFile() ? notKeptNames(manager) : stepsNotKept(manager);
    return kept;
}

HistoryRestore::KeptSteps HistoryRestore::replayableSteps(std::vector<SerializableHistoryEntry> entries,
    std::int64_t index, std::vector<std::string> notKept, std::int64_t frameCount)
{
    // Whole-cel steps of an earlier version name no frame; in a one-frame
    // document theirs is the only one, and they are kept as if they named it.
    if (frameCount == 1)
        for (auto& entry : entries) {
            if (const auto* c = entry.payload.get<HistoryPayload::FullBuffer>(); c && !c->frameIndex) {
                auto named = *c;
                named.frameIndex = 0;
                entry.payload = std::move(named);
            } else if (const auto* o = entry.payload.get<HistoryPayload::Offset>(); o && !o->frameIndex) {
                auto named = *o;
                named.frameIndex = 0;
                entry.payload = std::move(named);
            }
        }
    const auto keeping = [&](std::int64_t i) { return keepingOf(nullptr, &entries[static_cast<std::size_t>(i)]); };
    const auto count = static_cast<std::int64_t>(entries.size());
    KeptSteps kept = keptRun(count, index, keeping,
        [&](std::int64_t i) -> const SerializableHistoryEntry& { return entries[static_cast<std::size_t>(i)]; }, {});
    kept.notKept = std::move(notKept);
    for (std::int64_t i = 0; i < count; ++i)
        if (keeping(i) == Keeping::stops) addName(kept.notKept, entries[static_cast<std::size_t>(i)].actionName);
    return kept;
}

HistoryRestore::KeptSteps HistoryRestore::withBaseSnapshots(KeptSteps kept, const HistoryManager& manager)
{
    if (kept.entries.empty()) return kept;
    const std::int64_t current = kept.position;
    std::vector<SerializableHistoryEntry> records;
    std::int64_t applied = kept.currentIndex;
    std::size_t next = 0;
    const auto snapshots = manager.baseSnapshots();
    const auto placeUpTo = [&](std::int64_t source) {
        for (; next < snapshots.size() && snapshots[next].index <= source; ++next) {
            const auto& s = snapshots[next];
            if (s.index < kept.from || s.index > kept.to) continue;
            records.push_back(SerializableHistoryEntry {Uuid::random(), "Base Snapshot", "doc", std::nullopt, 0,
                HistoryActionCategory::general, Date::now(), s.payload});
            if (s.index <= current) ++applied;
        }
    };
    for (std::size_t i = 0; i < kept.entries.size(); ++i) {
        placeUpTo(kept.sources[i]);
        records.push_back(std::move(kept.entries[i]));
    }
    placeUpTo(kept.to);
    kept.entries = std::move(records);
    kept.currentIndex = applied;
    return kept;
}

HistoryRestore::SplitHistory HistoryRestore::splitBaseSnapshots(
    std::vector<SerializableHistoryEntry> records, std::int64_t applied, const std::vector<std::size_t>& damaged)
{
    SplitHistory split;
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto& record = records[i];
        const bool isApplied = static_cast<std::int64_t>(i) < applied;
        if (basesnapshot::isOurs(record.payload)) {
            split.snapshots.push_back({static_cast<std::int64_t>(split.steps.size()), std::move(record.payload)});
            continue;
        }
        if (std::binary_search(damaged.begin(), damaged.end(), i)) {
            split.damaged.push_back(static_cast<std::int64_t>(split.steps.size()));
            // What it did is not known: the run stops at it.
            record.payload = HistoryPayload(HistoryPayload::Structural {});
        }
        split.steps.push_back(std::move(record));
        if (isApplied) ++split.applied;
    }
    return split;
}

namespace {

// Whether every cel the step names lies within the artwork: a step read
// back may name any position, and one that names none there does not meet it.
bool namesCelsWithin(const HistoryPayload& payload, const Artwork& artwork)
{
    const auto within = [&](std::int64_t layer, std::optional<std::int64_t> frame) {
        return layer >= 0 && layer < std::int64_t(artwork.layers.size())
            && (!frame || (*frame >= 0 && *frame < std::int64_t(artwork.frames.size())));
    };
    const auto deltasWithin = [&](const std::vector<BoundingBoxDelta>& deltas) {
        return std::all_of(deltas.begin(), deltas.end(),
            [&](const BoundingBoxDelta& d) { return within(d.layerIndex, d.frameIndex); });
    };
    if (const CelGrowth* g = payload.celGrowth(); g && !within(g->layerIndex, g->frameIndex)) return false;
    if (const auto* c = payload.get<HistoryPayload::BoundingBox>())
        return within(c->undo.layerIndex, c->undo.frameIndex) && within(c->redo.layerIndex, c->redo.frameIndex);
    if (const auto* c = payload.get<HistoryPayload::TiledDeltas>()) return deltasWithin(c->undo) && deltasWithin(c->redo);
    if (const auto* c = payload.get<HistoryPayload::FullBuffer>()) return within(c->layerIndex, c->frameIndex);
    if (const auto* c = payload.get<HistoryPayload::Offset>()) return within(c->layerIndex, c->frameIndex);
    if (const auto* c = payload.get<HistoryPayload::Tilemap>())
        return within(c->undo.layerIndex, c->undo.frameIndex) && within(c->redo.layerIndex, c->redo.frameIndex);
    return true;
}

// One whole step undone or redone onto `artwork`, which stands on its other
// side; false when the step does not meet it.
bool replayStep(const HistoryPayload& payload, bool undo, Artwork& artwork)
{
    // A structural step tells whether it meets the side it is applied to.
    if (const auto* c = payload.get<HistoryPayload::ArtworkChange>()) return artworkdiff::apply(c->json, undo, artwork);
    if (!namesCelsWithin(payload, artwork)) return false;
    Artwork current = std::move(artwork);
    const auto actions = HistoryRestore::makeUndoRedoActions(
        payload, [&current](Artwork a) { current = std::move(a); }, [&current] { return current; });
    (undo ? actions.first : actions.second)();
    artwork = std::move(current);
    return true;
}

std::set<Uuid> celIdsOf(const Artwork& artwork)
{
    std::set<Uuid> ids;
    for (const Frame& frame : artwork.frames)
        for (const auto& [layer, cel] : frame.traces) ids.insert(cel.id);
    return ids;
}

// A cel that a pixel step's replay makes gets an id of its own, while the
// records of later steps name the id it had when the steps were made: a
// shared copy the walk left naming a lost id takes for its source the one
// cel the walk made on its layer. False when the walk cannot tell which
// cel that is, so no state is given rather than one with a copy of nothing.
bool findLostSources(const Artwork& start, std::map<Uuid, Uuid>& madeOnLayer, Artwork& state)
{
    const std::set<Uuid> startIds = celIdsOf(start);
    std::set<Uuid> lostAtStart;
    for (const Frame& frame : start.frames)
        for (const auto& [layer, cel] : frame.traces)
            if (cel.sharedSourceID && !startIds.contains(*cel.sharedSourceID)) lostAtStart.insert(*cel.sharedSourceID);
    const std::set<Uuid> ids = celIdsOf(state);
    std::set<Uuid> named;
    std::map<Uuid, Uuid> lost; // a lost source id and its copy's layer
    for (const Frame& frame : state.frames)
        for (const auto& [layer, cel] : frame.traces) {
            if (!cel.sharedSourceID) continue;
            named.insert(*cel.sharedSourceID);
            if (!ids.contains(*cel.sharedSourceID) && !lostAtStart.contains(*cel.sharedSourceID))
                lost.emplace(*cel.sharedSourceID, layer);
        }
    for (const auto& [lostId, layerId] : lost) {
        std::vector<Uuid> candidates;
        for (const auto& [celId, layer] : madeOnLayer)
            if (layer == layerId && ids.contains(celId) && !named.contains(celId)) candidates.push_back(celId);
        if (candidates.size() != 1) return false;
        for (Frame& frame : state.frames)
            if (const auto cel = frame.traces.find(layerId);
                cel != frame.traces.end() && cel->second.id == candidates[0])
                cel->second.id = lostId;
        madeOnLayer.erase(candidates[0]);
    }
    return true;
}

// A state walked to through steps that made cels gives them ids of its
// own (`made`): where `side` holds such a cel at the same layer and frame as
// `other`, it takes the other's id (and the shared copies naming it follow),
// so a rebuilt step changes no cel's id and its undo leaves no copy without
// its source. A cel whose id the walk read (from a snapshot or a record)
// keeps it: there the step itself gave the cel another id.
void keepCelIdsOf(const Artwork& other, Artwork& side, const std::set<Uuid>& made)
{
    std::map<Uuid, Uuid> renamed;
    for (Frame& frame : side.frames) {
        const auto same = std::find_if(
            other.frames.begin(), other.frames.end(), [&](const Frame& f) { return f.id == frame.id; });
        if (same == other.frames.end()) continue;
        for (auto& [layer, cel] : frame.traces)
            if (const Trace* there = same->trace(layer); there && there->id != cel.id && made.contains(cel.id)) {
                renamed[cel.id] = there->id;
                cel.id = there->id;
            }
    }
    if (renamed.empty()) return;
    for (Frame& frame : side.frames)
        for (auto& [layer, cel] : frame.traces)
            if (cel.sharedSourceID)
                if (const auto to = renamed.find(*cel.sharedSourceID); to != renamed.end()) cel.sharedSourceID = to->second;
}

} // namespace

void HistoryRestore::rebuildDamaged(SplitHistory& split, const Artwork& document, std::size_t snapshotLimit)
{
    if (split.damaged.empty() || split.snapshots.empty()) return;
    auto& steps = split.steps;
    const auto count = static_cast<std::int64_t>(steps.size());
    // The positions whose whole state is known: the document's, and each
    // snapshot's (read when first needed; one that does not read is none).
    std::map<std::int64_t, const HistoryPayload*> snapshotAt;
    for (const auto& s : split.snapshots)
        if (s.index >= 0 && s.index <= count) snapshotAt.emplace(s.index, &s.payload);
    std::set<std::int64_t> anchors {split.applied};
    for (const auto& [at, payload] : snapshotAt) anchors.insert(at);
    std::map<std::int64_t, std::optional<Artwork>> read;
    const auto stateAt = [&](std::int64_t at) -> const std::optional<Artwork>& {
        auto it = read.find(at);
        if (it != read.end()) return it->second;
        std::optional<Artwork> state;
        if (at == split.applied)
            state = document;
        else
            state = basesnapshot::read(*snapshotAt.at(at), snapshotLimit);
        return read.emplace(at, std::move(state)).first->second;
    };
    const auto whole = [&](std::int64_t i) { return keepingOf(nullptr, &steps[std::size_t(i)]) == Keeping::kept; };
    // The state at `target`, walked to from the nearest known state below
    // (redoing) or above (undoing) it; none when a step on the way is not
    // whole or does not meet the state it is replayed onto.
    struct Walked {
        Artwork state;
        std::set<Uuid> made; // the ids of the cels the replays made, which no record names
    };
    const auto walkTo = [&](std::int64_t target, bool fromBelow) -> std::optional<Walked> {
        std::vector<std::int64_t> candidates;
        if (fromBelow)
            for (auto it = anchors.upper_bound(target); it != anchors.begin();) candidates.push_back(*--it);
        else
            for (auto it = anchors.lower_bound(target); it != anchors.end(); ++it) candidates.push_back(*it);
        for (const std::int64_t from : candidates) {
            const std::int64_t low = std::min(from, target);
            const std::int64_t high = std::max(from, target);
            for (std::int64_t i = low; i < high; ++i)
                if (!whole(i)) return std::nullopt; // a farther state lies past it too
            const auto& known = stateAt(from);
            if (!known) continue; // a snapshot that does not read: the next one out
            Artwork state = *known;
            std::map<Uuid, Uuid> madeOnLayer; // the cels the replays made, by id, and their layers
            const auto replay = [&](std::int64_t i, bool undo) {
                const HistoryPayload& payload = steps[std::size_t(i)].payload;
                // A structural step's records carry their cels' ids.
                const bool structural = payload.get<HistoryPayload::ArtworkChange>() != nullptr;
                const std::set<Uuid> before = structural ? std::set<Uuid> {} : celIdsOf(state);
                if (!replayStep(payload, undo, state)) return false;
                if (!structural)
                    for (const Frame& frame : state.frames)
                        for (const auto& [layer, cel] : frame.traces)
                            if (!before.contains(cel.id)) madeOnLayer[cel.id] = layer;
                // At once: the next step's change of a source reaches its copies.
                return findLostSources(*known, madeOnLayer, state);
            };
            if (fromBelow) {
                for (std::int64_t i = from; i < target; ++i)
                    if (!replay(i, false)) return std::nullopt;
            } else {
                for (std::int64_t i = from; i-- > target;)
                    if (!replay(i, true)) return std::nullopt;
            }
            Walked walked {std::move(state), {}};
            for (const auto& [id, layer] : madeOnLayer) walked.made.insert(id);
            return walked;
        }
        return std::nullopt;
    };
    // A rebuilt step makes the walks across it whole: go again until none
    // more can be rebuilt.
    for (bool rebuilt = true; rebuilt;) {
        rebuilt = false;
        for (auto it = split.damaged.begin(); it != split.damaged.end();) {
            const std::int64_t d = *it;
            std::optional<Walked> before = d >= 0 && d < count ? walkTo(d, true) : std::nullopt;
            std::optional<Walked> after = before ? walkTo(d + 1, false) : std::nullopt;
            if (!after) {
                ++it;
                continue;
            }
            keepCelIdsOf(after->state, before->state, before->made);
            keepCelIdsOf(before->state, after->state, after->made);
            auto payload = artworkdiff::payloadOf(before->state, after->state);
            steps[std::size_t(d)].payload = payload ? std::move(*payload) : HistoryPayload(HistoryPayload::NoOp {});
            it = split.damaged.erase(it);
            rebuilt = true;
        }
    }
}

HistoryRestore::Folded HistoryRestore::foldedStep(
    const HistoryManager& manager, std::int64_t earlier, const Artwork* document, bool changedFields)
{
    const auto& entries = manager.entries();
    const auto& twins = manager.serializablePayloads();
    const auto count = static_cast<std::int64_t>(entries.size());
    const auto keeping = [&](std::int64_t i) { return keepingAt(manager, static_cast<std::size_t>(i)); };
    const auto twinAt = [&](std::int64_t i) -> const SerializableHistoryEntry& { return *twins[std::size_t(i)]; };
    const Keeping first = keeping(earlier);
    const Keeping second = keeping(earlier + 1);
    const HistoryEntry& kept = entries[std::size_t(earlier)];
    if (second == Keeping::passedOver) {
        if (first == Keeping::kept) return {twinAt(earlier), StepKeeping::byPayload};
        return {std::nullopt, first == Keeping::passedOver ? StepKeeping::passedOver : StepKeeping::byPayload};
    }
    if (first == Keeping::passedOver && second == Keeping::kept) {
        // The later step's change under the earlier step's name.
        SerializableHistoryEntry twin = twinAt(earlier + 1);
        twin.id = kept.id;
        twin.actionName = kept.actionName;
        twin.iconName = kept.iconName;
        twin.coalescingKey.reset();
        twin.priority = kept.priority;
        return {std::move(twin), StepKeeping::byPayload};
    }
    const Folded stops {std::nullopt, StepKeeping::byPayload};
    if (first != Keeping::kept || second != Keeping::kept || !document || manager.currentIndex() != count)
        return stops;
    // A change made without a step after the earlier one: no walk back
    // through the steps gives the states on both sides of the pair.
    const auto& without = manager.changesWithoutStep();
    if (std::any_of(without.begin(), without.end(), [&](std::int64_t p) { return p > earlier && p <= count; }))
        return stops;
    // Back from the document to after the pair, then across it.
    Artwork state = *document;
    std::optional<Artwork> after;
    for (std::int64_t i = count; i-- > earlier;) {
        if (i == earlier + 1) after = state;
        const Keeping k = keeping(i);
        if (k == Keeping::passedOver) continue;
        if (k != Keeping::kept || !replayStep(twinAt(i).payload, true, state)) return stops;
    }
    // The pair as one step, judged as a step without a payload is.
    StepJudgement judgement = judgeStep(state, *after);
    std::optional<HistoryPayload> payload = std::move(judgement.payload);
    if (judgement.change == StepJudgement::Change::nothing) return {std::nullopt, StepKeeping::passedOver};
    if (!payload)
        payload = artworkdiff::payloadOf(
            state, *after, changedFields ? artworkdiff::Form::changedFields : artworkdiff::Form::wholeRecords);
    if (!payload) return {std::nullopt, StepKeeping::passedOver};
    SerializableHistoryEntry twin = twinAt(earlier);
    twin.coalescingKey.reset();
    twin.payload = std::move(*payload);
    return {std::move(twin), StepKeeping::byPayload};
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
