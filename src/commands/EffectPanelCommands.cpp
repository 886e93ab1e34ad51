#include "commands/EffectPanelCommands.h"

#include "commands/CanvasCommands.h"
#include "commands/DocumentJob.h"
#include "commands/EffectSteps.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "effects/EffectsPipeline.h"
#include "formats/FernoFileDocument.h"
#include "model/EffectClipboard.h"
#include "render/LayerStack.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ferno {

namespace {

bool names(const Artwork& art, int i)
{
    return i >= 0 && std::size_t(i) < art.layers.size();
}

bool namesFrame(const Artwork& art, int f)
{
    return f >= 0 && std::size_t(f) < art.frames.size();
}

Frame* frameWithId(Artwork& art, const Uuid& id)
{
    for (Frame& f : art.frames)
        if (f.id == id) return &f;
    return nullptr;
}

// Runs the edit on the layer with the id (by its current index); writes and
// posts the aspect when the layer is there.
void onLayer(
    EditorSession& s, const Uuid& layerId, std::string_view aspect, const std::function<void(Artwork&, int)>& edit)
{
    CommandFrame frame(s);
    Artwork art = frame.artwork();
    const auto index = art.layerIndex(layerId);
    if (!index) return;
    edit(art, int(*index));
    frame.write(std::move(art));
    frame.announce(aspect);
}

void restoreEffects(EditorSession& s, const Uuid& layerId, const KeptEffects& kept)
{
    onLayer(s, layerId, aspect::effects, [&](Artwork& art, int i) { putBackEffects(art, i, kept); });
}

// The active cel's override of the layer in the frame, made first when the
// cel has none; null without a cel.
std::vector<LayerEffect>* celOverride(Artwork& art, int i, const Uuid& frameId)
{
    Frame* f = frameWithId(art, frameId);
    if (!f) return nullptr;
    art.makeCelEffectsOverride(i, int(f - art.frames.data()));
    Trace* cel = f->trace(art.layers[std::size_t(i)].id);
    return cel && cel->effects ? &cel->effects->mutableList() : nullptr;
}

void setCelEffectVisibility(
    EditorSession& s, const Uuid& layerId, const Uuid& frameId, const Uuid& effectId, bool value)
{
    onLayer(s, layerId, aspect::effects, [&](Artwork& art, int i) {
        if (auto* list = celOverride(art, i, frameId))
            for (LayerEffect& e : *list)
                if (e.id == effectId) {
                    e.isVisible = value;
                    break;
                }
    });
}

// ---- Rasterize ----

struct RasterizedCel {
    Uuid frameId;
    Trace before;
    std::vector<LayerEffect> effects; // the visible ones, keyframes applied
    Trace after;
    // The cel grows by the room the effects showed in past its edge.
    EffectRoom room;
};

void putCels(Artwork& art, const Uuid& layerId, const std::vector<std::pair<Uuid, Trace>>& cels)
{
    for (const auto& [frameId, cel] : cels)
        if (Frame* f = frameWithId(art, frameId)) f->traces.insert_or_assign(layerId, cel);
}

// Linked cels show one picture: where baking gave them different ones (their
// own effect lists, or a partner with nothing to bake), each picture becomes
// a link of its own, or the next stroke on one would write over the others.
void splitDivergedLinks(const Artwork& art, const Uuid& layerId, std::vector<RasterizedCel>& cels)
{
    std::map<Uuid, std::vector<std::size_t>> links;
    for (std::size_t i = 0; i < cels.size(); ++i)
        if (cels[i].after.traceContentID) links[*cels[i].after.traceContentID].push_back(i);
    // Linked cels share a picture, not a place (cels moved apart stay linked).
    const auto same = [](const Trace& a, const Trace& b) {
        return a.image.width() == b.image.width() && a.image.height() == b.image.height()
            && std::ranges::equal(a.image.pixels(), b.image.pixels());
    };
    for (const auto& [id, members] : links) {
        // A partner left unbaked keeps the picture, and the link's id.
        bool unbakedPartner = false;
        for (const Frame& f : art.frames)
            if (const Trace* cel = f.trace(layerId); cel && cel->traceContentID == id)
                unbakedPartner = unbakedPartner || std::none_of(members.begin(), members.end(), [&](std::size_t m) {
                    return cels[m].frameId == f.id;
                });
        std::vector<std::pair<std::size_t, Uuid>> pictures; // a member showing each picture, and its link
        for (const std::size_t m : members) {
            const auto shown = std::find_if(pictures.begin(), pictures.end(),
                [&](const auto& p) { return same(cels[p.first].after, cels[m].after); });
            if (shown != pictures.end()) {
                cels[m].after.traceContentID = shown->second;
                continue;
            }
            const Uuid link = pictures.empty() && !unbakedPartner ? id : Uuid::random();
            pictures.emplace_back(m, link);
            cels[m].after.traceContentID = link;
        }
    }
    // A shared copy left unbaked whose source was baked into another picture
    // stops sharing it (a baked copy already has).
    const std::size_t baked = cels.size();
    for (const Frame& f : art.frames) {
        const Trace* copy = f.trace(layerId);
        if (!copy || !copy->isShared || !copy->sharedSourceID) continue;
        const auto end = cels.begin() + std::ptrdiff_t(baked);
        if (std::any_of(cels.begin(), end, [&](const RasterizedCel& c) { return c.frameId == f.id; })) continue;
        const auto source = std::find_if(
            cels.begin(), end, [&](const RasterizedCel& c) { return c.before.id == *copy->sharedSourceID; });
        if (source == end || same(source->after, *copy)) continue;
        Trace apart = *copy;
        apart.isShared = false;
        apart.sharedSourceID.reset();
        cels.push_back({f.id, *copy, {}, std::move(apart), EffectRoom {}});
    }
}

void recordRasterize(
    EditorSession& session, const Uuid& layerId, std::vector<LayerEffect> listBefore, std::vector<RasterizedCel> cels)
{
    splitDivergedLinks(CommandFrame(session).artwork(), layerId, cels);
    std::vector<std::pair<Uuid, Trace>> before, after;
    for (const RasterizedCel& c : cels) {
        before.emplace_back(c.frameId, c.before);
        after.emplace_back(c.frameId, c.after);
    }
    const auto put = [layerId](std::vector<LayerEffect> list, std::vector<std::pair<Uuid, Trace>> cels) {
        return [layerId, list = std::move(list), cels = std::move(cels)](EditorSession& s) {
            onLayer(s, layerId, aspect::canvas, [&](Artwork& art, int i) {
                art.layers[std::size_t(i)].effects = list;
                putCels(art, layerId, cels);
            });
        };
    };
    auto redo = put({}, std::move(after));
    redo(session);
    CommandFrame(session).record({"Rasterize Effects", "wand.and.rays", HistoryActionCategory::layerOperation},
        put(std::move(listBefore), std::move(before)), std::move(redo));
}

bool rasterize(RasterizedCel& c, const std::vector<PixelColor>* palette, const std::function<bool()>& isCancelled)
{
    if (isCancelled && isCancelled()) return false;
    const Point at {c.before.position.x - double(c.room.left), c.before.position.y - double(c.room.top)};
    c.after.image = applyLayerEffects(c.effects, withRoom(c.before.image, c.room), palette, at.x, at.y);
    c.after.position = at;
    return true;
}

} // namespace

bool deleteEffect(EditorSession& session, int i, int j)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const std::vector<LayerEffect> list = art.effectiveEffects(i, art.activeFrameIndex);
    if (j < 0 || std::size_t(j) >= list.size()) return false;
    const LayerEffect effect = list[std::size_t(j)];
    const Uuid layerId = art.layers[std::size_t(i)].id;
    const KeptEffects kept = keepEffects(art, i);
    const std::vector<PlacedEffect> placed {{layerId, effect}};
    removeEffectsFromLayers(session, placed);
    frame.record(
        {"Delete Effect", "minus.circle", HistoryActionCategory::layerOperation},
        [layerId, kept](EditorSession& s) { restoreEffects(s, layerId, kept); },
        [placed](EditorSession& s) { removeEffectsFromLayers(s, placed); });
    return true;
}

bool toggleEffectVisibility(EditorSession& session, int i, int j)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const std::vector<LayerEffect> list = art.effectiveEffects(i, art.activeFrameIndex);
    if (j < 0 || std::size_t(j) >= list.size()) return false;
    const Uuid effectId = list[std::size_t(j)].id;
    const bool wasVisible = list[std::size_t(j)].isVisible;
    const Uuid layerId = art.layers[std::size_t(i)].id;
    const Uuid frameId = art.frames[std::size_t(art.activeFrameIndex)].id;
    toggleCelEffectVisibility(art, i, effectId);
    // A layer with no cel in the frame has nothing to hold the change.
    const std::vector<LayerEffect> after = art.effectiveEffects(i, art.activeFrameIndex);
    if (std::size_t(j) >= after.size() || after[std::size_t(j)].isVisible == wasVisible) return false;
    frame.write(std::move(art));
    frame.announce(aspect::effects);
    // Undo and redo act on the frame of the command, whichever is active then.
    const auto set = [layerId, frameId, effectId](bool value) {
        return [=](EditorSession& s) { setCelEffectVisibility(s, layerId, frameId, effectId, value); };
    };
    frame.record(wasVisible ? CommandStep {"Hide Effect", "eye.slash", HistoryActionCategory::layerOperation}
                            : CommandStep {"Show Effect", "eye", HistoryActionCategory::layerOperation},
        set(wasVisible), set(!wasVisible));
    return true;
}

bool toggleAllEffectsVisibility(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const int f = art.activeFrameIndex;
    if (!names(art, i) || !namesFrame(art, f)) return false;
    std::vector<bool> flags;
    for (const LayerEffect& e : art.effectiveEffects(i, f)) flags.push_back(e.isVisible);
    const bool show = std::find(flags.begin(), flags.end(), true) == flags.end();
    const Uuid layerId = art.layers[std::size_t(i)].id;
    const Uuid frameId = art.frames[std::size_t(f)].id;
    const auto setAll = [frameId](bool value) {
        return [frameId, value](Artwork& a, int layer) {
            if (auto* list = celOverride(a, layer, frameId))
                for (LayerEffect& e : *list) e.isVisible = value;
        };
    };
    setAll(show)(art, i);
    // Nothing changed (no cel in the frame to hold it, or nothing to change): no step.
    std::vector<bool> now;
    for (const LayerEffect& e : art.effectiveEffects(i, f)) now.push_back(e.isVisible);
    if (now == flags) return false;
    frame.write(std::move(art));
    frame.announce(aspect::effects);
    frame.record(
        show ? CommandStep {"Show All Effects", "eye", HistoryActionCategory::layerOperation}
             : CommandStep {"Hide All Effects", "eye.slash", HistoryActionCategory::layerOperation},
        [layerId, frameId, flags](EditorSession& s) {
            // By position: the list as it stood when the command ran.
            onLayer(s, layerId, aspect::effects, [&](Artwork& a, int layer) {
                if (auto* list = celOverride(a, layer, frameId))
                    for (std::size_t p = 0; p < flags.size() && p < list->size(); ++p) (*list)[p].isVisible = flags[p];
            });
        },
        [layerId, redo = setAll(show)](EditorSession& s) { onLayer(s, layerId, aspect::effects, redo); });
    return true;
}

bool rasterizeEffects(EditorSession& session, int i)
{
    if (isDocumentBusy(session)) return false;
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    if (!names(art, i) || art.layers[std::size_t(i)].isLocked) return false;
    const ArtworkLayer& layer = art.layers[std::size_t(i)];
    // A text layer draws its text, not cels: there are no pixels to bake
    // into, and emptying its list would only lose the effects.
    if (layer.isText) {
        frame.warn("Rasterize Effects works on pixels: “" + layer.name
            + "” is a text layer, whose effects stay with its text.");
        return false;
    }
    // A tilemap draws its tiles: an effect drawn across them (an outline
    // past a tile's edge, a blur over two tiles) is no tile to bake into.
    if (layer.isTilemap) {
        frame.warn("Rasterize Effects works on pixels: “" + layer.name
            + "” is a tilemap layer, whose effects stay with its tiles.");
        return false;
    }
    // A mask and a reference layer are drawn without their effects: baking
    // them would change the picture the command is meant to keep.
    if (layer.isMask || layer.isReference) {
        frame.warn("Rasterize Effects bakes what a layer draws: “" + layer.name + "” is "
            + (layer.isMask ? "a mask" : "a reference layer") + ", drawn without its effects.");
        return false;
    }
    std::vector<RasterizedCel> cels;
    std::int64_t work = 0;
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        const Trace* cel = art.frames[f].trace(layer.id);
        if (!cel) continue;
        std::vector<LayerEffect> visible = art.resolvedEffects(i, int(f));
        if (visible.empty()) continue;
        work += std::int64_t(cel->image.width()) * cel->image.height() * std::int64_t(visible.size());
        Trace after = *cel;
        after.effects = LayerEffectList(std::vector<LayerEffect> {});
        after.isShared = false;
        after.sharedSourceID.reset();
        const EffectRoom room = celEffectRoom(art, layer, visible, cel->image, cel->position);
        cels.push_back({art.frames[f].id, *cel, std::move(visible), std::move(after), room});
    }
    if (cels.empty() && layer.effects.empty()) return false;
    const Uuid layerId = layer.id;
    std::vector<LayerEffect> listBefore = layer.effects;
    std::optional<std::vector<PixelColor>> palette;
    if (const auto* colors = effectPaletteColors(art)) palette = *colors;

    if (work <= rasterizeAtOnceLimit || !session.services().tasks || !session.services().scheduler) {
        for (RasterizedCel& c : cels) rasterize(c, palette ? &*palette : nullptr, {});
        recordRasterize(session, layerId, std::move(listBefore), std::move(cels));
        return true;
    }

    // The job draws into its own copies; the document is compared when it lands.
    auto job = std::make_shared<std::vector<RasterizedCel>>(std::move(cels));
    const Artwork start = art;
    startDocumentJob(
        session, "Rasterizing Effects",
        [job, palette](const auto& isCancelled, const auto& report) {
            for (std::size_t n = 0; n < job->size(); ++n) {
                if (!rasterize((*job)[n], palette ? &*palette : nullptr, isCancelled)) return false;
                report(double(n + 1) / double(job->size()));
            }
            return true;
        },
        [job, start, layerId, listBefore = std::move(listBefore)](EditorSession& s, bool completed) {
            if (!completed) return;
            CommandFrame landing(s);
            if (!sameDocumentContent(landing.artwork(), start)) {
                landing.warn("Rasterize Effects was discarded because the document changed.");
                return;
            }
            recordRasterize(s, layerId, listBefore, *job);
        });
    return true;
}

bool deleteAllEffects(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    const Uuid layerId = art.layers[std::size_t(i)].id;
    const KeptEffects kept = keepEffects(art, i);
    const auto clear = [](Artwork& a, int layer) { a.removeAllEffects(layer); };
    clear(art, i);
    frame.write(std::move(art));
    frame.announce(aspect::effects);
    frame.record(
        {"Delete All Effects", "minus.circle", HistoryActionCategory::layerOperation},
        [layerId, kept](EditorSession& s) { restoreEffects(s, layerId, kept); },
        [layerId, clear](EditorSession& s) { onLayer(s, layerId, aspect::effects, clear); });
    return true;
}

void copyEffects(EditorSession& session, EffectClipboard& clipboard, int i)
{
    const Artwork& art = CommandFrame(session).artwork();
    clipboard.setEffects(art.effectiveEffects(i, art.activeFrameIndex));
}

bool pasteEffects(EditorSession& session, const EffectClipboard& clipboard, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    const Uuid layerId = art.layers[std::size_t(i)].id;
    std::vector<PlacedEffect> placed;
    for (LayerEffect& e : clipboard.copiesForPaste()) placed.push_back({layerId, std::move(e)});
    const EffectListsBefore before = keepEffectLists(art, placed);
    // The rows open even when there was nothing to paste.
    if (!art.layers[std::size_t(i)].isEffectsExpanded) {
        art.layers[std::size_t(i)].isEffectsExpanded = true;
        frame.write(std::move(art));
    }
    addEffectsToLayers(session, placed);
    frame.record(
        {"Paste Effects", "doc.on.clipboard", HistoryActionCategory::layerOperation},
        [placed, before](EditorSession& s) { takeBackAddedEffects(s, placed, before); },
        [placed](EditorSession& s) { addEffectsToLayers(s, placed); });
    return true;
}

bool toggleEffectsExpanded(EditorSession& session, int i)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (!names(art, i)) return false;
    art.layers[std::size_t(i)].isEffectsExpanded = !art.layers[std::size_t(i)].isEffectsExpanded;
    frame.writeWorkingState(std::move(art));
    return true;
}

} // namespace ferno
