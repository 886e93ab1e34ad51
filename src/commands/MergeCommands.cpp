#include "commands/MergeCommands.h"

#include "commands/CompositeCelOver.h"
#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "editor/EditorSession.h"
#include "model/LayerMerge.h"
#include "render/ParallelRows.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <vector>

namespace ferno {

namespace {

// The base layer's cel of every frame after the layers above are laid over
// it, in ascending order. A frame where none of them has a cel keeps its
// cel as it is; where the base has none, it gets one of the layer's size.
// Frames are merged on several threads; the artwork is only read.
CelColumn mergedColumn(const Artwork& art, int base, const std::vector<int>& uppers)
{
    const ArtworkLayer& baseLayer = art.layers[std::size_t(base)];
    CelColumn column = keepCelColumn(art, baseLayer.id);
    parallelRows(int(art.frames.size()), 1, [&](int begin, int end) {
        for (int f = begin; f < end; ++f) {
            const Frame& frame = art.frames[std::size_t(f)];
            std::vector<const Trace*> above;
            std::vector<double> opacities;
            for (const int k : uppers)
                if (const Trace* cel = frame.trace(art.layers[std::size_t(k)].id)) {
                    above.push_back(cel);
                    opacities.push_back(art.layers[std::size_t(k)].opacity);
                }
            if (above.empty()) continue;
            auto& slot = column[std::size_t(f)].second;
            Trace cel;
            if (slot) {
                cel = *slot;
            } else {
                cel.image = PixelBuffer(baseLayer.width, baseLayer.height);
            }
            const int w = cel.image.width();
            const int h = cel.image.height();
            const auto source = cel.image.pixels();
            std::vector<std::uint8_t> bytes(source.begin(), source.end());
            for (std::size_t n = 0; n < above.size(); ++n) {
                const PixelBuffer& upper = above[n]->image;
                mergePictureOver(bytes, w, h, upper.pixels(), upper.width(), upper.height(), opacities[n]);
            }
            cel.image = PixelBuffer(w, h, std::span<const std::uint8_t>(bytes));
            slot = std::move(cel);
        }
    });
    return column;
}

struct MergeResult {
    Uuid baseId;
    CelColumn baseBefore;
    CelColumn baseAfter;
    std::vector<LayerRecord> removed;
};

// Merges and removes the uppers in art; the step's values.
MergeResult merge(Artwork& art, int base, const std::vector<int>& uppers)
{
    MergeResult result;
    result.baseId = art.layers[std::size_t(base)].id;
    result.baseBefore = keepCelColumn(art, result.baseId);
    result.baseAfter = mergedColumn(art, base, uppers);
    result.removed = keepLayers(art, uppers);
    restoreCelColumn(art, result.baseId, result.baseAfter);
    removeLayers(art, layerIds(result.removed));
    return result;
}

bool undoMerge(const MergeResult& m, Artwork& art)
{
    if (indexOfLayer(art, m.baseId) < 0 || !restoreLayers(art, m.removed)) return false;
    restoreCelColumn(art, m.baseId, m.baseBefore);
    return true;
}

bool redoMerge(const MergeResult& m, Artwork& art)
{
    if (indexOfLayer(art, m.baseId) < 0 || !removeLayers(art, layerIds(m.removed))) return false;
    restoreCelColumn(art, m.baseId, m.baseAfter);
    return true;
}

bool mergeable(const ArtworkLayer& layer)
{
    return !layer.isReference && !layer.isGroup;
}

} // namespace

std::optional<std::string> mergeDownRefusal(const Artwork& art, int a)
{
    const int count = int(art.layers.size());
    if (a <= 0) return "No layer below to merge into";
    if (a < count && art.layers[std::size_t(a)].isReference) return "Cannot merge reference layer";
    if (a - 1 < count && art.layers[std::size_t(a - 1)].isReference) return "Cannot merge into reference layer";
    return std::nullopt;
}

bool mergeDown(EditorSession& session)
{
    CommandFrame frame(session);
    const int u = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    if (u <= 0 || std::size_t(u) >= art.layers.size()) return false;
    const int l = u - 1;
    if (!mergeable(art.layers[std::size_t(u)]) || !mergeable(art.layers[std::size_t(l)])) return false;
    const MergeResult m = merge(art, l, {u});
    frame.write(art);
    frame.setActiveLayerIndex(l);
    const Uuid upperId = m.removed.front().layer.id;
    frame.record(
        {"Merge Down", "merge.down"},
        [m, upperId](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!undoMerge(m, a)) return;
            f.write(a);
            f.setActiveLayerIndex(indexOfLayer(a, upperId));
            announceLayers(f);
        },
        [m](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!redoMerge(m, a)) return;
            f.write(a);
            f.setActiveLayerIndex(indexOfLayer(a, m.baseId));
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

bool mergeSelectedLayers(EditorSession& session)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    const std::set<int> selected = tools.selectedLayerIndices();
    Artwork art = frame.artwork();
    if (!canMergeLayers(art, selected)) return false;
    const std::vector<int> order(selected.begin(), selected.end());
    const int b = order.front();
    const Uuid topId = art.layers[std::size_t(order.back())].id;
    const MergeResult m = merge(art, b, std::vector<int>(order.begin() + 1, order.end()));
    const auto settle = [](const CommandFrame& f, Artwork& a, EditorSession& s, int index) {
        a.activeLayerIndex = index;
        f.write(a);
        s.toolManager().selectedLayerIndices.set({});
        f.setActiveLayerIndex(index);
    };
    settle(frame, art, session, std::min(b, int(art.layers.size()) - 1));
    frame.record(
        {"Merge Selected", "merge.down"},
        [m, topId](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!undoMerge(m, a)) return;
            f.write(a);
            f.setActiveLayerIndex(indexOfLayer(a, topId));
            announceLayers(f);
        },
        [m, settle](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!redoMerge(m, a)) return;
            settle(f, a, s, indexOfLayer(a, m.baseId));
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

} // namespace ferno
