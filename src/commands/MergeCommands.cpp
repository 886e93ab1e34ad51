#include "commands/MergeCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "commands/StructureStep.h"
#include "editor/EditorSession.h"
#include "model/LayerMerge.h"
#include "render/MergedPicture.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace ferno {

namespace {

bool sameImage(const PixelBuffer& a, const PixelBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return false;
    const auto pa = a.pixels();
    const auto pb = b.pixels();
    return std::equal(pa.begin(), pa.end(), pb.begin(), pb.end());
}

// Cels of the layer that were linked (by a content id, or all cels of a
// linked layer) stay linked only with those the merge gave the same
// picture: a later edit of one must not overwrite a different picture.
void unlinkWhatDiffers(Artwork& art, int layerIndex, bool layerWideLink)
{
    ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    // Link groups: content id -> cels; the cels without one, when the whole
    // layer is linked, form a group of their own (key: none).
    std::vector<std::pair<std::optional<Uuid>, std::vector<Trace*>>> groups;
    for (Frame& frame : art.frames) {
        Trace* cel = frame.trace(layer.id);
        if (!cel || (!cel->traceContentID && !layerWideLink)) continue;
        auto it
            = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == cel->traceContentID; });
        if (it == groups.end()) it = groups.emplace(groups.end(), cel->traceContentID, std::vector<Trace*> {});
        it->second.push_back(cel);
    }
    for (auto& [contentId, cels] : groups) {
        // Cels with equal pictures, in frame order.
        std::vector<std::vector<Trace*>> alike;
        for (Trace* cel : cels) {
            auto it = std::find_if(
                alike.begin(), alike.end(), [&](const auto& a) { return sameImage(a.front()->image, cel->image); });
            if (it == alike.end())
                alike.push_back({cel});
            else
                it->push_back(cel);
        }
        if (alike.size() < 2) continue;
        if (!contentId) {
            // The layer-wide link would spread any edit to every cel.
            layer.isLinked = false;
            layer.isAutoLink = false;
        }
        for (std::size_t i = 0; i < alike.size(); ++i) {
            // The first pictures keep the link they had; the others are
            // linked among themselves only.
            if (i == 0 && contentId) continue;
            const std::optional<Uuid> id = alike[i].size() > 1 ? std::optional(Uuid::random()) : std::nullopt;
            for (Trace* cel : alike[i]) {
                cel->traceContentID = id;
                if (!id) {
                    cel->isShared = false;
                    cel->sharedSourceID.reset();
                }
            }
        }
    }
}

// Merges the layers at `uppers` into the layer at `base`, in every frame,
// each drawn as the canvas draws it when shown, into the base's own
// picture: the base keeps its blend mode, opacity and visibility, so where
// the uppers drew nothing it looks as before; its effects and mask are
// baked and it becomes a plain raster layer; the uppers and the masks of
// merged layers go. mergeRefusal has let only layers through that are all
// shown or all hidden, so the merged picture shows as they did.
void mergeInto(Artwork& art, int base, const std::vector<int>& uppers)
{
    std::vector<int> merged {base};
    merged.insert(merged.end(), uppers.begin(), uppers.end());
    std::vector<Uuid> drawn, gone;
    std::unordered_set<Uuid> ids;
    for (const int i : merged) ids.insert(art.layers[std::size_t(i)].id);
    for (const int i : merged) {
        const ArtworkLayer& layer = art.layers[std::size_t(i)];
        if (i != base) gone.push_back(layer.id);
        // A merged layer's mask is baked in; it goes too.
        if (layer.maskLayerID && !ids.contains(*layer.maskLayerID))
            if (const auto m = art.layerIndex(*layer.maskLayerID); m && art.layers[*m].isMask)
                gone.push_back(*layer.maskLayerID);
        if (!layer.isMask) drawn.push_back(layer.id);
    }
    MergedPicture pictures(art, drawn, art.layers[std::size_t(base)].id);

    ArtworkLayer& target = art.layers[std::size_t(base)];
    const bool layerWideLink = target.isLinked || target.isAutoLink;
    const int w = std::max(art.width, 0);
    const int h = std::max(art.height, 0);
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        Frame& frame = art.frames[f];
        if (!pictures.hasContent(int(f))) {
            frame.traces.erase(target.id);
            continue;
        }
        const std::vector<std::uint8_t> bytes = pictures.frame(int(f));
        const Trace* old = frame.trace(target.id);
        Trace cel = old ? *old : Trace {};
        cel.image = PixelBuffer(w, h, std::span<const std::uint8_t>(bytes));
        cel.position = {};
        cel.opacity = 1.0;
        cel.effects.reset();
        cel.tilemapGrid.reset();
        cel.tilemapGridWidth.reset();
        cel.tilemapGridHeight.reset();
        cel.tilesetID.reset();
        frame.traces.insert_or_assign(target.id, std::move(cel));
    }
    target.width = w;
    target.height = h;
    target.effects.clear();
    target.maskLayerID.reset();
    target.isText = false;
    target.text.reset();
    target.isTilemap = false;
    target.tilesetID.reset();
    target.tileWidth.reset();
    target.tileHeight.reset();
    target.gridWidth.reset();
    target.gridHeight.reset();
    unlinkWhatDiffers(art, base, layerWideLink);
    removeLayers(art, gone);
}

} // namespace

std::optional<std::string> mergeDownRefusal(const Artwork& art, int a)
{
    if (a <= 0) return "No layer below to merge into";
    if (a >= int(art.layers.size())) return "No layer to merge";
    return mergeRefusal(art, a - 1, {a});
}

std::optional<std::string> mergeSelectedRefusal(const Artwork& art, const std::set<int>& selected)
{
    if (selected.size() < 2) return "Select two or more layers to merge";
    return mergeRefusal(art, *selected.begin(), std::vector<int>(std::next(selected.begin()), selected.end()));
}

bool mergeDown(EditorSession& session)
{
    return mergeDownAt(session, session.toolManager().activeLayerIndex());
}

bool mergeDownAt(EditorSession& session, int u)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (const std::optional<std::string> refusal = mergeDownRefusal(art, u)) {
        // Nothing to say at the bottom: the menus offer no merge there.
        if (u > 0) frame.warn(*refusal);
        return false;
    }
    const int l = u - 1;
    const int activeBefore = frame.activeLayerIndex();
    const StructureSnapshot before = StructureSnapshot::of(art);
    mergeInto(art, l, {u});
    frame.write(art);
    frame.setActiveLayerIndex(l);
    recordStructureStep(frame, {"Merge Down", "merge.down"}, before, activeBefore, StructureSnapshot::of(art), l);
    announceLayers(frame);
    return true;
}

bool mergeSelectedLayers(EditorSession& session)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    const std::set<int> selected = tools.selectedLayerIndices();
    Artwork art = frame.artwork();
    if (const std::optional<std::string> refusal = mergeSelectedRefusal(art, selected)) {
        // Nothing to say without a selection: the menus offer no merge then.
        if (selected.size() >= 2) frame.warn(*refusal);
        return false;
    }
    const std::vector<int> order(selected.begin(), selected.end());
    const int b = order.front();
    const StructureSnapshot before = StructureSnapshot::of(art);
    const int top = order.back();
    mergeInto(art, b, std::vector<int>(order.begin() + 1, order.end()));
    const int n = std::min(b, int(art.layers.size()) - 1);
    const auto settle = [n](EditorSession& s, Artwork& a, bool redo) {
        if (!redo) return;
        a.activeLayerIndex = n;
        s.toolManager().selectedLayerIndices.set({});
    };
    settle(session, art, true);
    frame.write(art);
    frame.setActiveLayerIndex(n);
    recordStructureStep(frame, {"Merge Selected", "merge.down"}, before, top, StructureSnapshot::of(art), n, settle);
    announceLayers(frame);
    return true;
}

} // namespace ferno
