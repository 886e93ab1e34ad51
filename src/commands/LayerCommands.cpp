/*
 * Adds, duplicates and deletes layers as undoable steps. A command edits a copy of the artwork,
 * writes it back through setBothActive, records an undo and a redo, and announces the change; a
 * refused edit returns before the step is recorded. Steps name layers by id and carry
 * LayerRecords, copies of the layers with their cels, so what was removed can be put back as it
 * was. Most undo and redo closures run through applyLayerEdit, which also moves the
 * multi-selection along with its layers.
 */
#include "commands/LayerCommands.h"

#include "editor/FileBound.h"

#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "model/NewLayerGroup.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace ferno {

// The index goes into the artwork before the write so that the written copy carries it. It is not
// checked here: callers pass one that fits the list after their edit.
void setBothActive(const CommandFrame& frame, Artwork& artwork, int index)
{
    artwork.activeLayerIndex = index;
    frame.write(artwork);
    frame.setActiveLayerIndex(index);
}

// Each index is turned into an id through `before` and back into an index through `after`. With
// layers A B C D and {1, 3} selected, deleting B leaves {2}, where D now stands. `before` must
// therefore be the list the current selection refers to.
void keepSelectionOnLayers(ToolManager& tools, const Artwork& before, const Artwork& after)
{
    std::set<int> kept;
    for (const int i : tools.selectedLayerIndices())
        if (i >= 0 && std::size_t(i) < before.layers.size())
            if (const int now = indexOfLayer(after, before.layers[std::size_t(i)].id); now >= 0) kept.insert(now);
    if (kept != tools.selectedLayerIndices()) tools.selectedLayerIndices.set(std::move(kept));
}

// With the id gone, a fallback of 5 among three layers gives 2; an empty list gives 0.
int activeIndexFor(const Artwork& art, const std::optional<Uuid>& id, int fallback)
{
    if (id)
        if (const int i = indexOfLayer(art, *id); i >= 0) return i;
    return std::clamp(fallback, 0, std::max(int(art.layers.size()) - 1, 0));
}

void applyLayerEdit(EditorSession& session, const std::function<bool(Artwork&)>& edit,
    const std::function<int(const Artwork&)>& active)
{
    CommandFrame f(session);
    Artwork a = f.artwork();
    // The edit changes `a` in place, so the old order is kept for translating the selection.
    const Artwork seen = a;
    if (!edit(a)) return;
    keepSelectionOnLayers(session.toolManager(), seen, a);
    // active runs after the edit, so the index it returns belongs to the new list.
    setBothActive(f, a, active(a));
    announceLayers(f);
}

namespace {

// A new empty layer "Layer N" (the counter then moves on) at the position
// with the parent, with an empty cel in the active frame; the record keeps
// both for the step.
LayerRecord insertEmptyLayer(Artwork& art, int position, std::optional<Uuid> parent)
{
    ArtworkLayer layer = ArtworkLayer::make("Layer " + std::to_string(art.nextLayerNumber), art.width, art.height);
    ++art.nextLayerNumber;
    layer.parentGroupId = std::move(parent);
    // Copied once the name and parent are set, so a redo brings back the same layer with the same
    // id.
    LayerRecord record {position, layer, {}};
    art.layers.insert(art.layers.begin() + position, layer);
    // Without a valid active frame the layer goes in with no cel, and the record's cel list stays
    // empty.
    if (art.activeFrameIndex >= 0 && std::size_t(art.activeFrameIndex) < art.frames.size()) {
        Frame& active = art.frames[std::size_t(art.activeFrameIndex)];
        Trace cel;
        cel.image = PixelBuffer(art.width, art.height);
        active.traces.insert_or_assign(layer.id, cel);
        // The cel is paired with its frame's id rather than the frame's index, which may change as
        // frames move.
        record.cels.emplace_back(active.id, cel);
    }
    return record;
}

} // namespace

std::optional<Uuid> layerIdAt(const Artwork& art, int index)
{
    if (index < 0 || std::size_t(index) >= art.layers.size()) return std::nullopt;
    return art.layers[std::size_t(index)].id;
}

// Puts the new layer just above the topmost selected one, or above the active one when nothing is
// selected, and clears the selection. Unlike the panel's variants, its undo brings back the old
// selection and the layer counter.
bool addLayer(EditorSession& session)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    const std::set<int> oldSelection = tools.selectedLayerIndices();
    const int oldActive = tools.activeLayerIndex();
    // The set is sorted, so its last entry is the topmost layer: with {1, 4} selected and 2
    // active, the new layer goes in at 5.
    const int anchor = oldSelection.empty() ? oldActive : *oldSelection.rbegin();

    Artwork art = frame.artwork();
    const int count = int(art.layers.size());
    if (std::size_t(count) >= Artwork::maxLayerCount) {
        frame.warn(layerLimitWarning);
        return false;
    }
    // An anchor of -1 gives position 0, the bottom of the list.
    const int q = std::clamp(anchor + 1, 0, count);
    // insertEmptyLayer moves the counter on, so both values are kept, one for undo and one for
    // redo.
    const int numberBefore = art.nextLayerNumber;
    const LayerRecord record = insertEmptyLayer(art, q, groupForLayerAt(art, q));
    const int numberAfter = art.nextLayerNumber;
    // Only the local copy has grown so far, so returning here leaves the session's artwork as it
    // was.
    if (!admitsInFile(frame, art)) return false;
    setBothActive(frame, art, q);
    tools.selectedLayerIndices.set({});

    const Uuid id = record.layer.id;
    frame.record(
        {"Add Layer", "add.layer"},
        [id, oldActive, oldSelection, numberBefore](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!removeLayers(a, {id})) return;
            // The next new layer takes the number this one had.
            a.nextLayerNumber = numberBefore;
            const int count = int(a.layers.size());
            // With the new layer gone the list is back to its order before the step, so the old
            // plain indices fit again; the bounds here and below keep them inside the list.
            setBothActive(f, a, std::min(oldActive, count - 1));
            std::set<int> kept;
            for (const int i : oldSelection)
                if (i >= 0 && i < count) kept.insert(i);
            s.toolManager().selectedLayerIndices.set(std::move(kept));
            announceLayers(f);
        },
        [record, numberAfter](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!restoreLayers(a, {record})) return;
            a.nextLayerNumber = numberAfter;
            // Found by id after the restore, so the active index is where the layer really landed.
            setBothActive(f, a, indexOfLayer(a, record.layer.id));
            s.toolManager().selectedLayerIndices.set({});
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

bool duplicateLayer(EditorSession& session)
{
    return duplicateLayerAt(session, session.toolManager().activeLayerIndex());
}

// True means the question was put, not that a layer was deleted. A single remaining layer can't be
// deleted, so nothing is asked then.
bool confirmDeleteLayer(EditorSession& session, const ConfirmQuestion& ask)
{
    if (CommandFrame(session).artwork().layers.size() < 2 || !ask) return false;
    // The answer may come after the session has closed; the weak pointer doesn't keep it alive,
    // and a late "Yes" then does nothing. The layer to delete is the one active when the answer
    // arrives.
    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    ask(session, "Delete layer?", [weak] {
        if (auto alive = weak.lock()) deleteLayer(*alive);
    });
    return true;
}

bool deleteLayer(EditorSession& session)
{
    return deleteLayerAt(session, session.toolManager().activeLayerIndex());
}

// ---- The layers panel's variants ----

namespace {

// A new empty layer at the position (clamped) with the parent, its empty cel
// in the active frame, recorded as the step. At the layer limit the top
// layer becomes active instead and nothing is recorded.
bool insertNewLayer(EditorSession& session, int position, std::optional<Uuid> parent, const CommandStep& step)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    const Artwork before = frame.artwork();
    Artwork art = before;
    const int count = int(art.layers.size());
    if (std::size_t(count) >= Artwork::maxLayerCount) {
        // Goes through writeWorkingState, with no step recorded, since only the active layer
        // changes here.
        art.activeLayerIndex = count - 1;
        frame.writeWorkingState(std::move(art));
        frame.setActiveLayerIndex(count - 1);
        announceLayers(frame);
        return false;
    }
    const int oldActive = tools.activeLayerIndex();
    // Undo looks for the old active layer by id first; the plain index is the fallback when that
    // layer is gone.
    const std::optional<Uuid> oldActiveId = layerIdAt(before, oldActive);
    const int q = std::clamp(position, 0, count);
    const LayerRecord record = insertEmptyLayer(art, q, std::move(parent));
    if (!admitsInFile(frame, art)) return false;
    // Inserting shifts the layers above: with a new layer at 2, a selected 3 becomes 4.
    keepSelectionOnLayers(tools, before, art);
    setBothActive(frame, art, q);

    const Uuid id = record.layer.id;
    frame.record(
        step,
        [id, oldActiveId, oldActive](EditorSession& s) {
            // The inner lambdas may capture by reference because applyLayerEdit runs them before
            // it returns.
            applyLayerEdit(
                s, [&](Artwork& a) { return removeLayers(a, {id}); },
                [&](const Artwork& a) { return activeIndexFor(a, oldActiveId, oldActive); });
        },
        // Redo puts back the same layer and cel, so later steps that name
        // them by id still find them.
        [record](EditorSession& s) {
            applyLayerEdit(
                s,
                [&](Artwork& a) { return a.layers.size() < Artwork::maxLayerCount && restoreLayers(a, {record}); },
                [&](const Artwork& a) { return indexOfLayer(a, record.layer.id); });
        });
    announceLayers(frame);
    return true;
}

} // namespace

// Beside a plain layer at 2, the new one goes in at 3, or at 2 with `below`, under the same
// parent. An active group takes the new layer inside itself. With no valid active layer it goes on
// top, without a parent.
bool addLayerBesideActive(EditorSession& session, bool below)
{
    const Artwork& art = CommandFrame(session).artwork();
    const int a = session.toolManager().activeLayerIndex();
    const int count = int(art.layers.size());
    int position = count;
    std::optional<Uuid> parent;
    if (a >= 0 && a < count) {
        const ArtworkLayer& active = art.layers[std::size_t(a)];
        if (active.isGroup) {
            parent = active.id;
            // Taking the group row's own index pushes that row up by one and leaves the new layer
            // right beneath it. With the row at 4 and members at 2 and 3, the position is 4, or 2
            // with `below`; an empty group gives 4 either way.
            position = a;
            if (below) {
                const std::vector<int> members = art.childLayerIndices(active.id);
                if (!members.empty()) position = *std::min_element(members.begin(), members.end());
            }
        } else {
            parent = active.parentGroupId;
            position = below ? a : a + 1;
        }
    }
    return insertNewLayer(session, position, std::move(parent), {"Add Layer", "add.layer"});
}

bool addLayerAtTop(EditorSession& session)
{
    const int count = int(CommandFrame(session).artwork().layers.size());
    return insertNewLayer(session, count, std::nullopt, {"Add Layer at Top", "add.layer"});
}

bool duplicateLayerAt(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return false;
    // Taken before duplicateLayer changes `art`, so the selection can be translated from the old
    // order.
    const Artwork before = art;
    // Undo makes the source layer active, whichever layer was active before the command.
    const Uuid sourceId = art.layers[std::size_t(i)].id;
    const auto r = art.duplicateLayer(i);
    if (!r) return false;
    // The copy and, for a group, the copies inside it.
    if (!admitsInFile(frame, art)) return false;
    // Read from the edited copy, so the records hold the ids the duplicates were given and redo
    // restores those instead of making new ones.
    const std::vector<LayerRecord> copies = keepLayerWithContents(art, *r);
    keepSelectionOnLayers(session.toolManager(), before, art);
    setBothActive(frame, art, *r);

    frame.record(
        {"Duplicate Layer", "duplicate.layer"},
        [copies, sourceId](EditorSession& s) {
            applyLayerEdit(
                s, [&](Artwork& a) { return removeLayers(a, layerIds(copies)); },
                [&](const Artwork& a) { return activeIndexFor(a, sourceId, 0); });
        },
        // The group row comes last in its list; the copy of a single layer
        // is the only record.
        [copies](EditorSession& s) {
            applyLayerEdit(
                s, [&](Artwork& a) { return restoreLayers(a, copies); },
                [&](const Artwork& a) { return indexOfLayer(a, copies.back().layer.id); });
        });
    announceLayers(frame);
    return true;
}

// The layer need not be the active one. At least one layer has to remain, so a lone layer is
// refused at once and a group holding all the others is refused at the removal.
bool deleteLayerAt(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (art.layers.size() < 2 || i < 0 || std::size_t(i) >= art.layers.size()) return false;
    const Artwork before = art;
    const int a = session.toolManager().activeLayerIndex();
    const std::optional<Uuid> activeId = layerIdAt(art, a);
    const bool group = art.layers[std::size_t(i)].isGroup;
    // The records are taken while the layers are still in the list; undo has no other source for
    // them and their cels.
    const std::vector<LayerRecord> removed = keepLayerWithContents(art, i);
    if (!removeLayers(art, layerIds(removed))) return false; // a group holding every other layer
    keepSelectionOnLayers(session.toolManager(), before, art);
    // The active index keeps its number and is only capped: with five layers and 4 active,
    // deleting one leaves 3 active.
    setBothActive(frame, art, std::min(a, int(art.layers.size()) - 1));

    frame.record(
        {group ? "Delete Group" : "Delete Layer", "trash"},
        [removed, activeId, a](EditorSession& s) {
            // After the restore the formerly active layer is found again by id, so it becomes
            // active even if it was among those deleted.
            applyLayerEdit(
                s, [&](Artwork& art2) { return restoreLayers(art2, removed); },
                [&](const Artwork& art2) { return activeIndexFor(art2, activeId, a); });
        },
        [removed, i](EditorSession& s) {
            applyLayerEdit(
                s, [&](Artwork& art2) { return removeLayers(art2, layerIds(removed)); },
                [&](const Artwork& art2) { return std::min(i, int(art2.layers.size()) - 1); });
        });
    announceLayers(frame);
    return true;
}

// Deletes the multi-selection as one step, with the contents of any selected group. Nothing is
// changed when the selection holds no valid index or when no layer would remain.
bool deleteSelectedLayers(EditorSession& session)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    Artwork art = frame.artwork();
    // The selection as layers first: deleting a group takes its members
    // along, which moves every index after them.
    std::vector<int> doomed;
    // Counts selected rows for the step's name, not the members that go along: a group of three
    // plus a single layer reads "Delete 2 Layers", though five rows go.
    int selectedCount = 0;
    for (const int i : tools.selectedLayerIndices()) {
        if (i < 0 || std::size_t(i) >= art.layers.size()) continue;
        ++selectedCount;
        doomed.push_back(i);
        const ArtworkLayer& layer = art.layers[std::size_t(i)];
        if (layer.isGroup)
            for (const int d : art.descendantIndices(layer.id)) doomed.push_back(d);
    }
    const std::vector<LayerRecord> removed = keepLayers(art, doomed);
    if (removed.empty()) return false;
    const int a = tools.activeLayerIndex();
    const std::optional<Uuid> activeId = layerIdAt(art, a);
    if (!removeLayers(art, layerIds(removed))) return false; // every layer
    // Every selected layer is gone by now, so the selection is cleared rather than translated.
    tools.selectedLayerIndices.set({});
    // An active index of -1 becomes 0 here, and one past the end becomes the top layer.
    setBothActive(frame, art, std::clamp(a, 0, int(art.layers.size()) - 1));

    frame.record(
        {"Delete " + std::to_string(selectedCount) + " Layers", "trash"},
        [removed, activeId, a](EditorSession& s) {
            // Brings back the layers and the active one, but not the multi-selection that was
            // deleted.
            applyLayerEdit(
                s, [&](Artwork& art2) { return restoreLayers(art2, removed); },
                [&](const Artwork& art2) { return activeIndexFor(art2, activeId, a); });
        },
        [removed, a](EditorSession& s) {
            // Cleared first, so applyLayerEdit has no selection left to carry over.
            s.toolManager().selectedLayerIndices.set({});
            applyLayerEdit(
                s, [&](Artwork& art2) { return removeLayers(art2, layerIds(removed)); },
                [&](const Artwork& art2) { return std::clamp(a, 0, int(art2.layers.size()) - 1); });
        });
    announceLayers(frame);
    return true;
}

// Needs at least two selected indices to delete the selection; with one or none the active layer
// goes instead. Neither way asks the user first.
bool deleteActiveOrSelectedLayers(EditorSession& session)
{
    if (session.toolManager().selectedLayerIndices().size() >= 2) return deleteSelectedLayers(session);
    return deleteLayer(session);
}

} // namespace ferno
