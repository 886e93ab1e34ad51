/*
 * Changes a layer's lock, visibility and parent group by editing a local copy of the artwork and
 * then handing that copy back through a CommandFrame. Each edit records a pair of functions, one
 * for undo and one for redo, which open their own access to the artwork when they run. By then
 * layers may sit at other positions, so the functions carry layer ids and look up the index again.
 * The edits that add a group ask admitsInFile first, while only the local copy has changed.
 */
#include "commands/LayerStateCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "editor/FileBound.h"
#include "tools/ToolManager.h"

#include <algorithm>

#include <optional>
#include <utility>
#include <vector>

namespace ferno {

namespace {

// True for an index that can be used on the layer list: with three layers 0 to 2 pass, while -1
// and 3 fail. An empty list refuses every index.
bool names(const Artwork& art, int i)
{
    return i >= 0 && std::size_t(i) < art.layers.size();
}

// Sets the lock of the layer with the id, wherever it is now.
void setLocked(EditorSession& s, const Uuid& id, bool locked)
{
    CommandFrame f(s);
    Artwork a = f.artwork();
    const int i = indexOfLayer(a, id);
    // A layer that is gone ends the function before the write, so nothing is changed or announced.
    if (i < 0) return;
    a.layers[std::size_t(i)].isLocked = locked;
    f.write(a);
    announceLayers(f);
}

using Visibility = std::vector<std::pair<Uuid, bool>>;

// Applies recorded flags by id. An id no longer in the list is skipped, and a layer without a
// recorded flag keeps the one it has.
void setVisibility(EditorSession& s, const Visibility& flags)
{
    CommandFrame f(s);
    Artwork a = f.artwork();
    for (const auto& [id, visible] : flags) {
        const int i = indexOfLayer(a, id);
        if (i >= 0) a.layers[std::size_t(i)].isVisible = visible;
    }
    f.write(a);
    announceLayers(f);
}

} // namespace

// Undo and redo write the fixed values `was` and `!was` instead of flipping the flag, so each
// gives the same result whatever the flag holds when it runs.
bool toggleLayerLock(EditorSession& session)
{
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    const bool was = layer.isLocked;
    layer.isLocked = !was;
    const Uuid id = layer.id;
    frame.write(art);
    frame.record(
        passedOver(was ? CommandStep {"Unlock Layer", "lock.open"} : CommandStep {"Lock Layer", "lock"}),
        [id, was](EditorSession& s) { setLocked(s, id, was); },
        [id, was](EditorSession& s) { setLocked(s, id, !was); });
    announceLayers(frame);
    return true;
}

// Records the flags of the whole list before and after, since one click can change every layer and
// undo must give each its own value back.
bool isolateLayer(EditorSession& session)
{
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    Visibility before;
    bool isolated = true;
    // The layer counts as isolated only if every flag already matches "shown exactly at i". With i
    // = 1, flags off, on, off match, so the next loop shows all three; on, on, off do not match,
    // so it leaves only layer 1 shown.
    for (std::size_t k = 0; k < art.layers.size(); ++k) {
        const ArtworkLayer& layer = art.layers[k];
        before.emplace_back(layer.id, layer.isVisible);
        if (layer.isVisible != (int(k) == i)) isolated = false;
    }
    Visibility after;
    for (std::size_t k = 0; k < art.layers.size(); ++k) {
        ArtworkLayer& layer = art.layers[k];
        layer.isVisible = isolated || int(k) == i;
        after.emplace_back(layer.id, layer.isVisible);
    }
    frame.write(art);
    frame.record(
        passedOver({"Isolate Layer", "eye"}), [before](EditorSession& s) { setVisibility(s, before); },
        [after](EditorSession& s) { setVisibility(s, after); });
    announceLayers(frame);
    return true;
}

bool createLayerGroup(EditorSession& session)
{
    if (session.toolManager().selectedLayerIndices().size() >= 2) return groupSelectedLayers(session);
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    const int oldActive = i;
    // Id and parent are read before groupLayers edits the copy: undo needs the former parent, and
    // the id still finds the layer if its index changes.
    const Uuid memberId = art.layers[std::size_t(i)].id;
    const std::optional<Uuid> oldParent = art.layers[std::size_t(i)].parentGroupId;
    const auto g = art.groupLayers(std::nullopt, {i});
    if (!g) return false;
    // The new group stays where the layer was, inside the layer's own group,
    // so the picture stays as it was.
    art.layers[std::size_t(*g)].parentGroupId = oldParent;
    if (!admitsInFile(frame, art)) return false;
    // Taken after the parent is set, so redo restores the group inside the same outer group.
    const LayerRecord group {*g, art.layers[std::size_t(*g)], {}};
    frame.write(art);
    frame.setActiveLayerIndex(*g);

    frame.record(
        {"New Group", "folder"},
        [group, memberId, oldParent, oldActive](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            const int member = indexOfLayer(a, memberId);
            // The member is looked up again after the removal, because taking the group out can
            // shift its index. If either check fails, the local copy is dropped unwritten.
            if (member < 0 || !removeLayers(a, {group.layer.id})) return;
            a.layers[std::size_t(indexOfLayer(a, memberId))].parentGroupId = oldParent;
            f.write(a);
            f.setActiveLayerIndex(oldActive);
            announceLayers(f);
        },
        [group, memberId](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (indexOfLayer(a, memberId) < 0 || !restoreLayers(a, {group})) return;
            a.layers[std::size_t(indexOfLayer(a, memberId))].parentGroupId = group.layer.id;
            f.write(a);
            f.setActiveLayerIndex(indexOfLayer(a, group.layer.id));
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

bool newGroup(EditorSession& session)
{
    if (session.toolManager().selectedLayerIndices().size() >= 2) return groupSelectedLayers(session);
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    const Artwork before = frame.artwork();
    Artwork art = before;
    const int a = tools.activeLayerIndex();
    const int count = int(art.layers.size());
    ArtworkLayer group = ArtworkLayer::make("Group " + std::to_string(art.nextGroupNumber), art.width, art.height);
    group.isGroup = true;
    ++art.nextGroupNumber;
    // Higher indices lie above. With a plain layer active at 2, the new group goes in at 3. With a
    // group active at 4, it takes index 4 and pushes that group to 5, landing directly below it as
    // its topmost member.
    int position = a + 1;
    if (a >= 0 && a < count) {
        const ArtworkLayer& active = art.layers[std::size_t(a)];
        if (active.isGroup) {
            group.parentGroupId = active.id;
            position = a;
        } else {
            group.parentGroupId = active.parentGroupId;
        }
    }
    // Insertion accepts 0 to count. An active index of -1 gives 0, and one past the end gives
    // count, which appends.
    position = std::clamp(position, 0, count);
    const LayerRecord record {position, group, {}};
    const std::optional<Uuid> activeId = layerIdAt(before, a);
    art.layers.insert(art.layers.begin() + position, group);
    if (!admitsInFile(frame, art)) return false;
    keepSelectionOnLayers(tools, before, art);
    setBothActive(frame, art, position);

    frame.record(
        {"New Group", "folder.badge.plus"},
        [record, activeId, a](EditorSession& s) {
            applyLayerEdit(
                s, [&](Artwork& art2) { return removeLayers(art2, {record.layer.id}); },
                [&](const Artwork& art2) { return activeIndexFor(art2, activeId, a); });
        },
        [record](EditorSession& s) {
            applyLayerEdit(
                s, [&](Artwork& art2) { return restoreLayers(art2, {record}); },
                [&](const Artwork& art2) { return indexOfLayer(art2, record.layer.id); });
        });
    announceLayers(frame);
    return true;
}

bool groupSelectedLayers(EditorSession& session)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    Artwork art = frame.artwork();
    std::vector<int> indices;
    for (const int i : tools.selectedLayerIndices())
        if (names(art, i)) indices.push_back(i);
    // Each member by id with its parent and visibility, before (for undo)
    // and joined: out of a hidden group into the new, shown one a member
    // stays hidden, so the canvas shows what it showed.
    struct Member {
        Uuid id;
        std::optional<Uuid> parent;
        bool visible = true;
    };
    std::vector<Member> before, joined;
    for (const int i : indices) {
        const ArtworkLayer& layer = art.layers[std::size_t(i)];
        before.push_back({layer.id, layer.parentGroupId, layer.isVisible});
        // Must be read before the grouping changes the parents. A member whose own flag is on
        // inside a hidden group is stored as visible in `before` but hidden in `joined`.
        joined.push_back({layer.id, std::nullopt, art.isLayerEffectivelyVisible(i)});
    }
    const auto g = art.groupLayers(std::nullopt, indices);
    if (!g) return false;
    // The parent was left empty above because the group's id exists only once groupLayers has made
    // it.
    for (Member& m : joined) m.parent = art.layers[std::size_t(*g)].id;
    const auto setMembers = [](Artwork& a, const std::vector<Member>& list) {
        for (const Member& m : list)
            if (const int i = indexOfLayer(a, m.id); i >= 0) {
                a.layers[std::size_t(i)].parentGroupId = m.parent;
                a.layers[std::size_t(i)].isVisible = m.visible;
            }
    };
    setMembers(art, joined);
    if (!admitsInFile(frame, art)) return false;
    const LayerRecord group {*g, art.layers[std::size_t(*g)], {}};
    // The selection holds indices into the list as it was before the group was added, so it is
    // emptied, not carried over.
    tools.selectedLayerIndices.set({});
    setBothActive(frame, art, *g);

    frame.record(
        {"Group Layers", "folder.badge.plus"},
        [group, before, setMembers](EditorSession& s) {
            // The group is removed first, then members regain parent and flag. The active index is
            // capped at the last layer: a group at 3 on top of three layers leaves 0 to 2, so 2
            // becomes active.
            applyLayerEdit(
                s,
                [&](Artwork& a) {
                    if (!removeLayers(a, {group.layer.id})) return false;
                    setMembers(a, before);
                    return true;
                },
                [&](const Artwork& a) { return std::min(group.index, int(a.layers.size()) - 1); });
        },
        // Redo puts back the same group, so later steps that name it by id
        // still find it.
        [group, joined, setMembers](EditorSession& s) {
            applyLayerEdit(
                s,
                [&](Artwork& a) {
                    // The group must be back before members name it as parent; if it cannot be
                    // restored, they are left alone.
                    if (!restoreLayers(a, {group})) return false;
                    setMembers(a, joined);
                    return true;
                },
                [&](const Artwork& a) { return indexOfLayer(a, group.layer.id); });
        });
    announceLayers(frame);
    return true;
}

bool removeFromGroup(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (!names(art, i) || !art.layers[std::size_t(i)].parentGroupId) return false;
    const Uuid id = art.layers[std::size_t(i)].id;
    const Uuid parent = *art.layers[std::size_t(i)].parentGroupId;
    // Out of a hidden group the layer stays hidden: the canvas shows what
    // it showed.
    const bool wasVisible = art.layers[std::size_t(i)].isVisible;
    // Depends on the parent link, so it is read before the reset below. Undo writes back the
    // layer's own flag, `wasVisible`, not this result.
    const bool staysVisible = art.isLayerEffectivelyVisible(i);
    art.layers[std::size_t(i)].parentGroupId.reset();
    art.layers[std::size_t(i)].isVisible = staysVisible;
    frame.write(art);
    announceLayers(frame);
    // The structure is saved, so the change is a step of its own.
    const auto setParent = [id](std::optional<Uuid> to, bool visible) {
        // Builds both directions of the step from a parent and a flag. The active index is read
        // when the step runs and kept, as no layer is added, removed or moved.
        return [id, to, visible](EditorSession& s) {
            const int active = s.toolManager().activeLayerIndex();
            applyLayerEdit(
                s,
                [&](Artwork& a) {
                    const int at = indexOfLayer(a, id);
                    // Refuses when the layer is gone, or when the group to return to is, which
                    // would leave a parent id matching no layer. An empty `to` means top level and
                    // needs no lookup.
                    if (at < 0 || (to && indexOfLayer(a, *to) < 0)) return false;
                    a.layers[std::size_t(at)].parentGroupId = to;
                    a.layers[std::size_t(at)].isVisible = visible;
                    return true;
                },
                [&](const Artwork&) { return active; });
        };
    };
    frame.record({"Remove from Group", "rectangle.portrait.and.arrow.right"}, setParent(parent, wasVisible),
        setParent(std::nullopt, staysVisible));
    return true;
}

} // namespace ferno
