#include "commands/FlattenCommands.h"
#include "model/GroupChains.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerCommands.h"
#include "commands/LayerRecords.h"
#include "commands/StructureStep.h"
#include "editor/EditorSession.h"
#include "render/LayerStack.h"
#include "render/MergedPicture.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

namespace ferno {

namespace {

// The layer that takes the merged pixels: a plain layer of the canvas size.
ArtworkLayer mergedLayer(const Uuid& id, std::string name, int width, int height)
{
    ArtworkLayer layer = ArtworkLayer::make(std::move(name), width, height);
    layer.id = id;
    return layer;
}

bool hasOnlyReferences(const Artwork& art)
{
    return std::all_of(art.layers.begin(), art.layers.end(), [](const ArtworkLayer& l) { return l.isReference; });
}

} // namespace

bool flattenLayers(Artwork& art)
{
    if (art.layers.size() < 2 || hasOnlyReferences(art)) return false;
    const auto target = std::find_if(art.layers.begin(), art.layers.end(), [](auto& l) { return !l.isReference; });
    const Uuid targetId = target->id;

    // Each frame as the canvas shows it without reference layers: each
    // layer drawn with its cel position, opacity, blend mode, mask and
    // effects, text layers with their text; masks are never drawn.
    std::vector<Uuid> drawn;
    std::vector<ArtworkLayer> references;
    std::unordered_set<Uuid> gone;
    const std::vector<bool> visible = effectiveVisibility(art);
    for (std::size_t i = 0; i < art.layers.size(); ++i) {
        const ArtworkLayer& layer = art.layers[i];
        if (layer.isReference) {
            references.push_back(layer);
            continue;
        }
        gone.insert(layer.id);
        if (!layer.isMask && visible[i]) drawn.push_back(layer.id);
    }
    MergedPicture pictures(art, drawn);
    const int w = std::max(art.width, 0);
    const int h = std::max(art.height, 0);

    std::vector<Frame> frames;
    frames.reserve(art.frames.size());
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        const Frame& old = art.frames[f];
        const std::vector<std::uint8_t> bytes = pictures.frame(int(f));
        Frame frame;
        frame.duration = old.duration;
        Trace cel;
        cel.image = bytes.empty() ? PixelBuffer(w, h) : PixelBuffer(w, h, std::span<const std::uint8_t>(bytes));
        frame.traces.emplace(targetId, std::move(cel));
        for (const ArtworkLayer& reference : references)
            if (const Trace* kept = old.trace(reference.id)) frame.traces.insert_or_assign(reference.id, *kept);
        frames.push_back(std::move(frame));
    }
    // A reference layer masked by a layer that went, or inside a group
    // that went, keeps no link to it.
    for (ArtworkLayer& reference : references) {
        if (reference.maskLayerID && gone.contains(*reference.maskLayerID)) reference.maskLayerID.reset();
        if (reference.parentGroupId && gone.contains(*reference.parentGroupId)) reference.parentGroupId.reset();
    }
    std::vector<ArtworkLayer> layers {mergedLayer(targetId, "Flattened", art.width, art.height)};
    layers.insert(layers.end(), references.begin(), references.end());
    art.layers = std::move(layers);
    art.frames = std::move(frames);
    if (art.activeLayerIndex && *art.activeLayerIndex >= int(art.layers.size()))
        art.activeLayerIndex = int(art.layers.size()) - 1;
    return true;
}

bool mergeVisibleLayers(Artwork& art)
{
    // What the canvas shows, without reference layers: each layer drawn as
    // the canvas draws it, text and all; the masks of shown layers are baked
    // in and go with them. A layer in a hidden group is not shown: it stays.
    std::vector<Uuid> shown;
    std::unordered_set<Uuid> maskIds;
    int b = -1;
    const std::vector<bool> visible = effectiveVisibility(art);
    for (std::size_t i = 0; i < art.layers.size(); ++i) {
        const ArtworkLayer& layer = art.layers[i];
        if (layer.isReference || layer.isMask || !visible[i]) continue;
        if (b < 0) b = int(i);
        shown.push_back(layer.id);
        if (layer.maskLayerID) maskIds.insert(*layer.maskLayerID);
    }
    if (shown.size() < 2) return false;
    const Uuid targetId = art.layers[std::size_t(b)].id;

    MergedPicture pictures(art, shown);
    const int w = std::max(art.width, 0);
    const int h = std::max(art.height, 0);
    std::unordered_set<Uuid> gone(shown.begin() + 1, shown.end());
    for (const ArtworkLayer& layer : art.layers)
        if (layer.isMask && maskIds.contains(layer.id)) gone.insert(layer.id);
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        const std::vector<std::uint8_t> bytes = pictures.frame(int(f));
        Frame& frame = art.frames[f];
        for (const Uuid& id : gone) frame.traces.erase(id);
        Trace cel;
        cel.image = bytes.empty() ? PixelBuffer(w, h) : PixelBuffer(w, h, std::span<const std::uint8_t>(bytes));
        frame.traces.insert_or_assign(targetId, std::move(cel));
    }
    art.layers[std::size_t(b)] = mergedLayer(targetId, "Merged", art.width, art.height);
    std::erase_if(art.layers, [&](const ArtworkLayer& l) { return gone.contains(l.id); });
    // Hidden members of a merged group would point at a layer that is gone
    // or is no group any more: they move to the top level.
    for (ArtworkLayer& layer : art.layers) {
        if (layer.maskLayerID && gone.contains(*layer.maskLayerID)) layer.maskLayerID.reset();
        if (layer.parentGroupId && (gone.contains(*layer.parentGroupId) || *layer.parentGroupId == targetId))
            layer.parentGroupId.reset();
    }
    if (art.activeLayerIndex && *art.activeLayerIndex >= int(art.layers.size()))
        art.activeLayerIndex = int(art.layers.size()) - 1;
    return true;
}

bool flattenArtwork(EditorSession& session)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (art.layers.size() >= 2 && hasOnlyReferences(art)) {
        frame.warn(flattenReferencesWarning);
        return false;
    }
    const StructureSnapshot before = StructureSnapshot::of(art);
    const int activeBefore = frame.activeLayerIndex();
    if (!flattenLayers(art)) return false;
    frame.write(art);
    frame.setActiveLayerIndex(0);
    recordStructureStep(
        frame, {"Flatten Artwork", "rectangle.compress.vertical"}, before, activeBefore, StructureSnapshot::of(art), 0);
    announceLayers(frame);
    return true;
}

bool mergeVisible(EditorSession& session)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const StructureSnapshot before = StructureSnapshot::of(art);
    const int activeBefore = frame.activeLayerIndex();
    if (!mergeVisibleLayers(art)) return false;
    const int activeAfter = std::min(activeBefore, int(art.layers.size()) - 1);
    frame.write(art);
    frame.setActiveLayerIndex(activeAfter);
    recordStructureStep(frame, {"Merge Visible", "rectangle.compress.vertical"}, before, activeBefore,
        StructureSnapshot::of(art), activeAfter);
    announceLayers(frame);
    return true;
}

namespace {

// The group at the index, else null.
const ArtworkLayer* groupAt(const Artwork& art, int g)
{
    if (g < 0 || std::size_t(g) >= art.layers.size() || !art.layers[std::size_t(g)].isGroup) return nullptr;
    return &art.layers[std::size_t(g)];
}

// The layers of the group the merged layer draws, bottom first: the shown
// ones (a hidden group, this one included, shows none) that are not groups,
// masks (drawn only through the layers they mask) or reference layers.
std::vector<int> drawnMembers(const Artwork& art, const std::vector<int>& inside)
{
    std::vector<int> drawn;
    for (const int i : inside) {
        const ArtworkLayer& layer = art.layers[std::size_t(i)];
        if (!layer.isGroup && !layer.isMask && !layer.isReference && art.isLayerEffectivelyVisible(i))
            drawn.push_back(i);
    }
    return drawn;
}

std::vector<int> sortedDescendants(const Artwork& art, const Uuid& groupId)
{
    std::vector<int> inside = art.descendantIndices(groupId);
    std::sort(inside.begin(), inside.end());
    return inside;
}

} // namespace

std::optional<std::string> flattenGroupRefusal(const Artwork& art, int g)
{
    const ArtworkLayer* group = groupAt(art, g);
    if (!group) return "No group to flatten";
    const std::vector<int> inside = sortedDescendants(art, group->id);
    const std::string named = "Cannot flatten \"" + group->name + "\": ";
    std::unordered_set<Uuid> ids {group->id};
    for (const int i : inside) {
        const ArtworkLayer& layer = art.layers[std::size_t(i)];
        ids.insert(layer.id);
        // A reference layer shows on the canvas only, over every other
        // layer: merged into pixels it would show everywhere else too.
        if (layer.isReference && art.isLayerEffectivelyVisible(i))
            return named + "it holds the reference layer \"" + layer.name + "\": move it out of the group first";
    }
    // A mask inside that masks a layer outside would go with the group.
    for (const ArtworkLayer& layer : art.layers)
        if (!ids.contains(layer.id) && layer.maskLayerID && ids.contains(*layer.maskLayerID)) {
            const auto mask = art.layerIndex(*layer.maskLayerID);
            return named + "its mask layer \"" + art.layers[*mask].name + "\" masks \"" + layer.name
                + "\", which is outside the group";
        }
    // The merged layer shows its picture in Normal mode over the layers
    // below: a member whose mode blends with them would show otherwise.
    if (const std::optional<int> u = layerBlendingPastMerge(art, drawnMembers(art, inside))) {
        const ArtworkLayer& layer = art.layers[std::size_t(*u)];
        return named + "\"" + layer.name + "\" in " + std::string(displayName(layer.blendMode))
            + " mode blends with the layers below the group: set its mode to Normal first";
    }
    return std::nullopt;
}

std::optional<int> flattenGroupLayers(Artwork& art, int g, const Uuid& mergedId)
{
    if (!groupAt(art, g)) return std::nullopt;
    const ArtworkLayer group = art.layers[std::size_t(g)];
    const std::vector<int> inside = sortedDescendants(art, group.id);
    if (inside.empty()) return std::nullopt;

    // Every frame as the canvas draws the group's shown layers, over
    // nothing: modes, opacities, cel positions, masks, effects and text.
    std::vector<Uuid> drawn;
    for (const int i : drawnMembers(art, inside)) drawn.push_back(art.layers[std::size_t(i)].id);
    MergedPicture pictures(art, drawn);
    const int w = std::max(art.width, 0);
    const int h = std::max(art.height, 0);
    const int active = art.activeFrameIndex;
    // Every frame in which a member has a cel or draws keeps its picture;
    // the active frame always gets one.
    std::vector<std::optional<Trace>> cels(art.frames.size());
    for (int f = 0; f < int(art.frames.size()); ++f) {
        const Frame& frame = art.frames[std::size_t(f)];
        bool any = f == active || pictures.hasContent(f);
        for (const int i : inside)
            if (!art.layers[std::size_t(i)].isGroup && frame.trace(art.layers[std::size_t(i)].id)) any = true;
        if (!any) continue;
        const std::vector<std::uint8_t> bytes = pictures.frame(f);
        Trace merged;
        merged.image = bytes.empty() ? PixelBuffer(w, h) : PixelBuffer(w, h, std::span<const std::uint8_t>(bytes));
        cels[std::size_t(f)] = std::move(merged);
    }

    std::unordered_set<Uuid> gone {group.id};
    for (const int i : inside) gone.insert(art.layers[std::size_t(i)].id);
    // The merged layer takes the lowest member's place in the stack: counted
    // among the layers that stay, so a group row below its members (a group
    // moved away from them) does not lift it over the layers between.
    int at = 0;
    for (int k = 0; k < inside.front(); ++k)
        if (!gone.contains(art.layers[std::size_t(k)].id)) ++at;
    std::erase_if(art.layers, [&](const ArtworkLayer& l) { return gone.contains(l.id); });
    for (Frame& frame : art.frames)
        for (const Uuid& id : gone) frame.traces.erase(id);
    for (ArtworkLayer& layer : art.layers)
        if (layer.maskLayerID && gone.contains(*layer.maskLayerID)) layer.maskLayerID.reset();

    // Normal at full opacity: the canvas draws no member with the group's
    // own opacity and mode, so the merged picture shows as the group did.
    ArtworkLayer merged = mergedLayer(mergedId, group.name, w, h);
    merged.parentGroupId = group.parentGroupId;
    art.layers.insert(art.layers.begin() + at, std::move(merged));
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        if (cels[f]) art.frames[f].traces.insert_or_assign(mergedId, std::move(*cels[f]));
    art.activeLayerIndex = at;
    return at;
}

bool flattenGroup(EditorSession& session, int g)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (g < 0 || std::size_t(g) >= art.layers.size() || !art.layers[std::size_t(g)].isGroup) return false;
    const Uuid groupId = art.layers[std::size_t(g)].id;
    if (art.descendantIndices(groupId).empty()) return deleteLayerAt(session, g);
    if (const std::optional<std::string> refusal = flattenGroupRefusal(art, g)) {
        frame.warn(*refusal);
        return false;
    }
    const std::vector<LayerRecord> removed = keepLayerWithContents(art, g);
    const Uuid mergedId = Uuid::random();
    const Artwork before = art;
    const auto at = flattenGroupLayers(art, g, mergedId);
    if (!at) return false;
    keepSelectionOnLayers(session.toolManager(), before, art);
    setBothActive(frame, art, *at);
    // The merged cels, by frame: the redo, which merges again with another
    // frame active perhaps, gives back the cels the step made.
    std::map<Uuid, Trace> mergedCels;
    for (const Frame& fr : art.frames)
        if (const Trace* cel = fr.trace(mergedId)) mergedCels[fr.id] = *cel;

    frame.record(
        {"Flatten Group", "square.stack.3d.down.right.fill"},
        [removed, mergedId, groupId](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            const int m = indexOfLayer(a, mergedId);
            if (m < 0) return;
            a.layers.erase(a.layers.begin() + m);
            for (Frame& fr : a.frames) fr.traces.erase(mergedId);
            if (!restoreLayers(a, removed)) return;
            setBothActive(f, a, activeIndexFor(a, groupId, 0));
            announceLayers(f);
        },
        [groupId, mergedId, mergedCels](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            const auto at = flattenGroupLayers(a, indexOfLayer(a, groupId), mergedId);
            if (!at) return;
            for (Frame& fr : a.frames)
                if (const auto cel = mergedCels.find(fr.id); cel != mergedCels.end())
                    fr.traces.insert_or_assign(mergedId, cel->second);
                else
                    fr.traces.erase(mergedId);
            setBothActive(f, a, *at);
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

} // namespace ferno
