#include "commands/LayerCommands.h"

#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace ferno {

namespace {

void setBothActive(const CommandFrame& frame, Artwork& artwork, int index)
{
    artwork.activeLayerIndex = index;
    frame.write(artwork);
    frame.setActiveLayerIndex(index);
}

} // namespace

bool addLayer(EditorSession& session)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    const std::set<int> oldSelection = tools.selectedLayerIndices();
    const int oldActive = tools.activeLayerIndex();
    const int anchor = oldSelection.empty() ? oldActive : *oldSelection.rbegin();

    Artwork art = frame.artwork();
    const int count = int(art.layers.size());
    if (std::size_t(count) >= Artwork::maxLayerCount) {
        frame.warn(layerLimitWarning);
        return false;
    }
    ArtworkLayer layer = ArtworkLayer::make("Layer " + std::to_string(art.nextLayerNumber), art.width, art.height);
    ++art.nextLayerNumber;
    const int q = std::clamp(anchor + 1, 0, count);
    LayerRecord record {q, layer, {}};
    art.layers.insert(art.layers.begin() + q, layer);
    if (art.activeFrameIndex >= 0 && std::size_t(art.activeFrameIndex) < art.frames.size()) {
        Frame& active = art.frames[std::size_t(art.activeFrameIndex)];
        Trace cel;
        cel.image = PixelBuffer(art.width, art.height);
        active.traces.insert_or_assign(layer.id, cel);
        record.cels.emplace_back(active.id, cel);
    }
    setBothActive(frame, art, q);
    tools.selectedLayerIndices.set({});

    const Uuid id = layer.id;
    frame.record(
        {"Add Layer", "add.layer"},
        [id, oldActive, oldSelection](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!removeLayers(a, {id})) return;
            const int count = int(a.layers.size());
            setBothActive(f, a, std::min(oldActive, count - 1));
            std::set<int> kept;
            for (const int i : oldSelection)
                if (i >= 0 && i < count) kept.insert(i);
            s.toolManager().selectedLayerIndices.set(std::move(kept));
            announceLayers(f);
        },
        [record](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!restoreLayers(a, {record})) return;
            setBothActive(f, a, indexOfLayer(a, record.layer.id));
            s.toolManager().selectedLayerIndices.set({});
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

bool duplicateLayer(EditorSession& session)
{
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return false;
    const Uuid sourceId = art.layers[std::size_t(i)].id;
    const auto r = art.duplicateLayer(i);
    if (!r) return false;
    // The copy and, for a group, the copies inside it.
    const std::vector<LayerRecord> copies = keepLayerWithContents(art, *r);
    frame.write(art);
    frame.setActiveLayerIndex(*r);

    frame.record(
        {"Duplicate Layer", "duplicate.layer"},
        [copies, sourceId](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!removeLayers(a, layerIds(copies))) return;
            f.write(a);
            const int source = indexOfLayer(a, sourceId);
            if (source >= 0) f.setActiveLayerIndex(source);
            announceLayers(f);
        },
        [copies](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!restoreLayers(a, copies)) return;
            // The group row comes last in its list; the copy of a single
            // layer is the only record.
            const int top = indexOfLayer(a, copies.back().layer.id);
            a.activeLayerIndex = top;
            f.write(a);
            f.setActiveLayerIndex(top);
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

bool confirmDeleteLayer(EditorSession& session, const ConfirmQuestion& ask)
{
    if (CommandFrame(session).artwork().layers.size() < 2 || !ask) return false;
    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    ask(session, "Delete layer?", [weak] {
        if (auto alive = weak.lock()) deleteLayer(*alive);
    });
    return true;
}

bool deleteLayer(EditorSession& session)
{
    CommandFrame frame(session);
    const int i = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (art.layers.size() < 2 || i < 0 || std::size_t(i) >= art.layers.size()) return false;
    const Uuid id = art.layers[std::size_t(i)].id;
    const std::vector<LayerRecord> removed = keepLayerWithContents(art, i);
    if (!removeLayers(art, layerIds(removed))) return false; // a group holding every other layer
    frame.write(art);
    frame.setActiveLayerIndex(std::min(i, int(art.layers.size()) - 1));

    frame.record(
        {"Delete Layer", "trash"},
        [removed, id](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!restoreLayers(a, removed)) return;
            f.write(a);
            f.setActiveLayerIndex(indexOfLayer(a, id));
            announceLayers(f);
        },
        [removed, i](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!removeLayers(a, layerIds(removed))) return;
            f.write(a);
            f.setActiveLayerIndex(std::min(i, int(a.layers.size()) - 1));
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

} // namespace ferno
