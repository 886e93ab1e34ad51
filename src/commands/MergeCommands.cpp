#include "commands/MergeCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "commands/StructureStep.h"
#include "editor/EditorSession.h"
#include "kit/ValueControls.h"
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
// each drawn as the canvas draws it when shown, the base too (its opacity
// and blend mode baked into the pixels: mergeRefusal and modeRefusal have
// let through only a base whose mode changes nothing below it), so the
// merged layer is normal at full opacity and keeps only the base's
// visibility; its effects and mask are baked and it becomes a plain raster
// layer; the uppers and the masks of merged layers go. Only layers that are
// all shown or all hidden get here, so the merged picture shows as they
// did. With `placeAtTop` the merged layer takes the place of the highest
// of them (and its group): betweenRefusal has let through only layers
// between them that paint nowhere a lower merged layer does.
void mergeInto(Artwork& art, int base, const std::vector<int>& uppers, bool placeAtTop = false)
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
    MergedPicture pictures(art, drawn);
    // Where the merged layer goes: below the first layer that stays above
    // the highest merged one, in that one's group.
    const int top = uppers.empty() ? base : *std::max_element(uppers.begin(), uppers.end());
    std::optional<Uuid> placeBelow;
    for (std::size_t i = std::size_t(top) + 1; i < art.layers.size() && !placeBelow; ++i)
        if (std::find(gone.begin(), gone.end(), art.layers[i].id) == gone.end()) placeBelow = art.layers[i].id;
    const std::optional<Uuid> topGroup = art.layers[std::size_t(top)].parentGroupId;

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
    target.blendMode = BlendMode::normal;
    target.opacity = 1.0;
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
    const Uuid targetId = target.id;
    removeLayers(art, gone);
    if (placeAtTop && top != base) {
        const std::size_t from = *art.layerIndex(targetId);
        ArtworkLayer moved = std::move(art.layers[from]);
        art.layers.erase(art.layers.begin() + std::ptrdiff_t(from));
        moved.parentGroupId = topGroup;
        const std::size_t to = placeBelow ? *art.layerIndex(*placeBelow) : art.layers.size();
        art.layers.insert(art.layers.begin() + std::ptrdiff_t(to), std::move(moved));
    }
}

// A base in another mode than normal acts on what lies below it, which a
// merged picture cannot hold: it merges only where nothing below shows
// under what it paints (its mode then draws as the normal one does).
std::optional<std::string> modeRefusal(const Artwork& art, int base)
{
    if (!layerBlendingPastMerge(art, {base})) return std::nullopt;
    const ArtworkLayer& layer = art.layers[std::size_t(base)];
    return "Cannot merge into a layer in " + std::string(displayName(layer.blendMode))
        + " mode over other layers: set its mode to Normal first";
}

// A merged layer above the base in another mode than normal acts on what
// lies under it; merged, it acts on the merged layers beneath it only. The
// picture holds where those cover every pixel it paints, or where nothing
// below the base shows. Where they do not, the refusal names why: it paints
// where they paint nothing, or over their see-through pixels, or over
// pixels that only a merged layer's opacity below 100% lets through (the
// one cause the opacity mends, so named only when it is the only one).
std::optional<std::string> upperModeRefusal(const Artwork& art, int base, std::vector<int> uppers)
{
    std::sort(uppers.begin(), uppers.end());
    uppers.insert(uppers.begin(), base);
    // The base's own mode is modeRefusal's.
    const std::optional<int> u = layerBlendingPastMerge(art, uppers);
    if (!u || *u == base) return std::nullopt;
    const ArtworkLayer& layer = art.layers[std::size_t(*u)];
    // The merged layers beneath it, bottom first.
    std::vector<Uuid> beneath;
    for (const int i : uppers)
        if (i < *u && !art.layers[std::size_t(i)].isMask) beneath.push_back(art.layers[std::size_t(i)].id);
    MergedPicture own(art, {layer.id});
    MergedPicture under(art, beneath);
    // The layers beneath at full opacity, asked only where they are not
    // opaque as they are.
    std::optional<MergedPicture> underWhole;
    const ArtworkLayer* translucent = nullptr;
    for (const Uuid& id : beneath) {
        const ArtworkLayer& l = art.layers[*art.layerIndex(id)];
        if (l.opacity < 1.0 && !translucent) translucent = &l;
    }
    const auto wholeOpacity = [&] {
        Artwork whole = art;
        for (ArtworkLayer& l : whole.layers)
            if (std::find(beneath.begin(), beneath.end(), l.id) != beneath.end()) l.opacity = 1.0;
        return whole;
    };
    bool pastThem = false, seeThrough = false, byOpacity = false;
    for (int f = 0; f < int(art.frames.size()) && !pastThem; ++f) {
        if (!own.hasContent(f)) continue;
        const std::vector<bool> painted = own.painted(f);
        const std::vector<std::uint8_t> stack = under.frame(f);
        const std::vector<std::uint8_t> below = pictureBelow(art, base, f);
        std::optional<std::vector<std::uint8_t>> stackWhole;
        for (std::size_t i = 0; i < painted.size() && i * 4 + 3 < below.size(); ++i) {
            const std::uint8_t alpha = i * 4 + 3 < stack.size() ? stack[i * 4 + 3] : 0;
            if (!painted[i] || alpha == 255 || below[i * 4 + 3] == 0) continue;
            if (alpha == 0) {
                pastThem = true;
                break;
            }
            if (translucent && !stackWhole) {
                if (!underWhole) underWhole.emplace(wholeOpacity(), beneath);
                stackWhole = underWhole->frame(f);
            }
            if (stackWhole && i * 4 + 3 < stackWhole->size() && (*stackWhole)[i * 4 + 3] == 255)
                byOpacity = true;
            else
                seeThrough = true;
        }
    }
    const std::string named
        = "Cannot merge \"" + layer.name + "\" in " + std::string(displayName(layer.blendMode)) + " mode";
    if (seeThrough && !pastThem)
        return named + " over see-through pixels of the layers it merges into: set its mode to Normal first";
    if (byOpacity && !pastThem)
        return named + " over \"" + translucent->name + "\" at " + percentText(translucent->opacity)
            + " opacity: set its mode to Normal or that layer's opacity to 100% first";
    return named + " where it paints past the layers it merges into: set its mode to Normal first";
}

// Whether the layer paints, in some frame, where one of the others does.
bool paintsWhereOthersDo(const Artwork& art, const Uuid& layer, const std::vector<Uuid>& others)
{
    if (others.empty()) return false;
    MergedPicture own(art, {layer});
    MergedPicture theirs(art, others);
    for (int f = 0; f < int(art.frames.size()); ++f) {
        if (!own.hasContent(f) || !theirs.hasContent(f)) continue;
        const std::vector<bool> a = own.painted(f);
        const std::vector<bool> b = theirs.painted(f);
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] && b[i]) return true;
    }
    return false;
}

// The drawn layers between the lowest and the highest merged one that are
// not merged. Merged together at the lowest place, the merged layers above
// such a layer come down under it; at the highest place, those below it go
// up over it. The picture holds where they paint nowhere that layer does:
// the lowest place when that holds for the layers above, else the highest
// when it holds for those below; else refused with the reason.
std::optional<std::string> betweenRefusal(const Artwork& art, const std::vector<int>& order, bool& placeAtTop)
{
    placeAtTop = false;
    const std::unordered_set<int> merged(order.begin(), order.end());
    const auto ids = [&](auto keep) {
        std::vector<Uuid> out;
        for (const int i : order)
            if (keep(i) && !art.layers[std::size_t(i)].isMask) out.push_back(art.layers[std::size_t(i)].id);
        return out;
    };
    bool lowestHolds = true, highestHolds = true;
    const ArtworkLayer* overlapping = nullptr;
    for (int n = order.front() + 1; n < order.back(); ++n) {
        const ArtworkLayer& layer = art.layers[std::size_t(n)];
        if (merged.contains(n) || layer.isMask || layer.isGroup || layer.isReference) continue;
        const bool above = paintsWhereOthersDo(art, layer.id, ids([n](int i) { return i > n; }));
        const bool below = paintsWhereOthersDo(art, layer.id, ids([n](int i) { return i < n; }));
        lowestHolds = lowestHolds && !above;
        highestHolds = highestHolds && !below;
        if (above && below && !overlapping) overlapping = &layer;
        if (!lowestHolds && !highestHolds) {
            const ArtworkLayer& named = overlapping ? *overlapping : layer;
            return "Cannot merge across \"" + named.name + "\": it overlaps the selected layers";
        }
    }
    placeAtTop = !lowestHolds;
    return std::nullopt;
}

} // namespace

std::optional<std::string> mergeDownRefusal(const Artwork& art, int a)
{
    if (a <= 0) return "No layer below to merge into";
    if (a >= int(art.layers.size())) return "No layer to merge";
    if (std::optional<std::string> refusal = mergeRefusal(art, a - 1, {a})) return refusal;
    if (std::optional<std::string> refusal = modeRefusal(art, a - 1)) return refusal;
    return upperModeRefusal(art, a - 1, {a});
}

namespace {

std::optional<std::string> selectedRefusal(const Artwork& art, const std::set<int>& selected, bool& placeAtTop)
{
    placeAtTop = false;
    if (selected.size() < 2) return "Select two or more layers to merge";
    if (std::optional<std::string> refusal
        = mergeRefusal(art, *selected.begin(), std::vector<int>(std::next(selected.begin()), selected.end())))
        return refusal;
    if (std::optional<std::string> refusal = modeRefusal(art, *selected.begin())) return refusal;
    if (std::optional<std::string> refusal
        = upperModeRefusal(art, *selected.begin(), std::vector<int>(std::next(selected.begin()), selected.end())))
        return refusal;
    return betweenRefusal(art, std::vector<int>(selected.begin(), selected.end()), placeAtTop);
}

} // namespace

std::optional<std::string> mergeSelectedRefusal(const Artwork& art, const std::set<int>& selected)
{
    bool placeAtTop = false;
    return selectedRefusal(art, selected, placeAtTop);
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
    bool placeAtTop = false;
    if (const std::optional<std::string> refusal = selectedRefusal(art, selected, placeAtTop)) {
        // Nothing to say without a selection: the menus offer no merge then.
        if (selected.size() >= 2) frame.warn(*refusal);
        return false;
    }
    const std::vector<int> order(selected.begin(), selected.end());
    const int b = order.front();
    const StructureSnapshot before = StructureSnapshot::of(art);
    const int top = order.back();
    const Uuid mergedId = art.layers[std::size_t(b)].id;
    mergeInto(art, b, std::vector<int>(order.begin() + 1, order.end()), placeAtTop);
    const int n = activeIndexFor(art, mergedId, b);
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
