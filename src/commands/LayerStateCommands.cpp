#include "commands/LayerStateCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"

#include <optional>
#include <utility>
#include <vector>

namespace ferno {

namespace {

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
    if (i < 0) return;
    a.layers[std::size_t(i)].isLocked = locked;
    f.write(a);
    announceLayers(f);
}

using Visibility = std::vector<std::pair<Uuid, bool>>;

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
        was ? CommandStep {"Unlock Layer", "lock.open"} : CommandStep {"Lock Layer", "lock"},
        [id, was](EditorSession& s) { setLocked(s, id, was); },
        [id, was](EditorSession& s) { setLocked(s, id, !was); });
    announceLayers(frame);
    return true;
}

bool isolateLayer(EditorSession& session)
{
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    Visibility before;
    bool isolated = true;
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
        {"Isolate Layer", "eye"}, [before](EditorSession& s) { setVisibility(s, before); },
        [after](EditorSession& s) { setVisibility(s, after); });
    announceLayers(frame);
    return true;
}

bool createLayerGroup(EditorSession& session)
{
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    const int oldActive = i;
    const Uuid memberId = art.layers[std::size_t(i)].id;
    const std::optional<Uuid> oldParent = art.layers[std::size_t(i)].parentGroupId;
    const auto g = art.groupLayers(std::nullopt, {i});
    if (!g) return false;
    const LayerRecord group {*g, art.layers[std::size_t(*g)], {}};
    frame.write(art);
    frame.setActiveLayerIndex(*g);

    frame.record(
        {"New Group", "folder"},
        [group, memberId, oldParent, oldActive](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            const int member = indexOfLayer(a, memberId);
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

} // namespace ferno
