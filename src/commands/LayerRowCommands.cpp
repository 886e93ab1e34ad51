/*
 * Carries out the edits of a layer row: moving it, setting flags, opacity, blend mode and colour,
 * linking its cels across frames, and hiding or showing a cel's effects. Apart from keyed opacity
 * changes, group folding and the effects toggle, edits go through CommandFrame::run, which gets a
 * step and a lambda that changes the artwork and reports whether it did. The functions in
 * layerlinks change just the artwork they are handed and record nothing; the link toggles wrap
 * them in one step through runLinkEdit. Where rows may shift, layers are followed by id, since
 * indices go stale.
 */
#include "commands/LayerRowCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerRecords.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"
#include "model/CelLinks.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace ferno {

namespace {

bool names(const Artwork& art, int i)
{
    return i >= 0 && std::size_t(i) < art.layers.size();
}

// The copy names its source by the source cel's id, so that id must be final before copies are
// made. It gets an id of its own and drops the source's traceContentID.
Trace sharedCopyOf(const Trace& source)
{
    Trace copy = source;
    copy.id = Uuid::random();
    copy.isShared = true;
    copy.sharedSourceID = source.id;
    copy.traceContentID.reset();
    copy.tilemapGridGeneration = 1;
    return copy;
}

// Keeps the pixels, place, tilemap and own effects; only the tie to the
// source goes (a cel drawn on a tile grid stays a tilemap cel).
Trace independentCopyOf(const Trace& shared)
{
    Trace copy = shared;
    copy.id = Uuid::random();
    copy.isShared = false;
    copy.sharedSourceID.reset();
    copy.traceContentID.reset();
    copy.tilemapGridGeneration = 0;
    return copy;
}

// Makes the layer's shared cels from firstFrame on independent; with five frames and firstFrame 3,
// those in frames 3 and 4. A source cel is not marked shared, so it is passed by and keeps its id.
void unlinkFrom(Artwork& art, int layerIndex, std::size_t firstFrame)
{
    if (!names(art, layerIndex)) return;
    const Uuid id = art.layers[std::size_t(layerIndex)].id;
    std::set<std::size_t> leaving;
    for (std::size_t f = firstFrame; f < art.frames.size(); ++f)
        if (const Trace* cel = art.frames[f].trace(id); cel && cel->isShared) leaving.insert(f);
    // Copies in earlier frames made from these stay with their group.
    releaseSharedCopies(art, id, leaving);
    // Runs after releaseSharedCopies because independentCopyOf replaces the ids and source links
    // that tie a group together.
    for (const std::size_t f : leaving) {
        Trace& cel = *art.frames[f].trace(id);
        cel = independentCopyOf(cel);
    }
}

// The step of a layer-wide link edit: the whole artwork before and after,
// whose cels share their pixels, so the replaced drawings come back.
bool runLinkEdit(EditorSession& session, int layerIndex, const CommandStep& step,
    const std::function<void(Artwork&)>& edit)
{
    CommandFrame frame(session);
    return frame.run(
        step,
        [&](Artwork& art, int&) {
            if (!names(art, layerIndex)) return false;
            edit(art);
            return true;
        },
        aspect::layers);
}

} // namespace

// ---- Linking --------------------------------------------------------------

namespace layerlinks {

// Gives the layer a new cel in each frame that has none, leaving existing drawings alone. The size
// is at least 1 by 1, even for a layer with zero width or height.
void fillMissingCels(Artwork& art, int layerIndex)
{
    if (!names(art, layerIndex)) return;
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    for (Frame& frame : art.frames) {
        if (frame.trace(layer.id)) continue;
        Trace cel;
        cel.image = PixelBuffer(std::max(layer.width, 1), std::max(layer.height, 1));
        frame.traces.emplace(layer.id, std::move(cel));
    }
}

// Makes one cel the source and puts copies of it in all other frames, replacing their drawings and
// filling gaps. With four frames and frame 2 active, frames 0, 1 and 3 take the copies.
void linkAcrossFrames(Artwork& art, int layerIndex)
{
    if (!names(art, layerIndex) || art.frames.empty()) return;
    const Uuid id = art.layers[std::size_t(layerIndex)].id;
    // The active frame's cel is preferred and frame 0's is the fallback; with a cel in neither,
    // nothing is linked even if other frames have one.
    std::size_t source = std::size_t(std::clamp(art.activeFrameIndex, 0, int(art.frames.size()) - 1));
    if (!art.frames[source].trace(id)) {
        if (!art.frames[0].trace(id)) return;
        source = 0;
    }
    Trace& cel = *art.frames[source].trace(id);
    // The chosen cel may itself be a copy; cutting its old ties first keeps the new copies from
    // pointing at a source that is shared too.
    cel.isShared = false;
    cel.sharedSourceID.reset();
    cel.traceContentID.reset();
    cel.tilemapGridGeneration = 1;
    const Trace sourceCel = cel;
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        if (f != source) art.frames[f].traces[id] = sharedCopyOf(sourceCel);
}

void unlinkCels(Artwork& art, int layerIndex)
{
    unlinkFrom(art, layerIndex, 0);
}

// Spreads the active frame's cel over the later frames only: with five frames and frame 2 active,
// frames 3 and 4 take copies while 0 and 1 keep their drawings. Unlike linkAcrossFrames it has no
// fallback and does nothing when the active frame has no cel.
void autoLinkFromActiveFrame(Artwork& art, int layerIndex)
{
    if (!names(art, layerIndex)) return;
    const int a = art.activeFrameIndex;
    if (a < 0 || std::size_t(a) >= art.frames.size()) return;
    const Uuid id = art.layers[std::size_t(layerIndex)].id;
    if (!art.frames[std::size_t(a)].trace(id)) return;
    // The active cel starts a group of its own: it leaves the one it was a
    // copy in, and the cels it was linked with, so a stroke from here on
    // never reaches the frames before it, and reaches its copies (a cel
    // linked by content would keep its picture to those cels alone, apart
    // from its copies); the later frames' cels give way to its copies.
    std::set<std::size_t> leaving;
    for (std::size_t f = std::size_t(a); f < art.frames.size(); ++f) leaving.insert(f);
    releaseSharedCopies(art, id, leaving);
    Trace& cel = *art.frames[std::size_t(a)].trace(id);
    cel.isShared = false;
    cel.sharedSourceID.reset();
    cel.traceContentID.reset();
    const Trace source = cel;
    for (std::size_t f = std::size_t(a) + 1; f < art.frames.size(); ++f)
        art.frames[f].traces[id] = sharedCopyOf(source);
}

void unlinkAfterActiveFrame(Artwork& art, int layerIndex)
{
    // Without this test, -1 converted to an unsigned number plus one would wrap to 0 and unlink
    // the whole layer.
    if (art.activeFrameIndex < 0) return;
    unlinkFrom(art, layerIndex, std::size_t(art.activeFrameIndex) + 1);
}

} // namespace layerlinks

// ---- Reorder --------------------------------------------------------------

bool moveLayer(EditorSession& session, int layerIndex, int target)
{
    CommandFrame frame(session);
    const Artwork& current = frame.artwork();
    // The target is the index the layer ends at, counted with the layer already taken out: moving
    // A from 0 to 2 in A B C D leaves B C D, then B C A D.
    if (!names(current, layerIndex) || !names(current, target) || layerIndex == target) return false;
    ToolManager& tools = session.toolManager();
    // Selection and active layer are remembered by id, because the move shifts the indices of the
    // rows between the old and the new place.
    std::vector<Uuid> selected;
    for (const int i : tools.selectedLayerIndices())
        if (names(current, i)) selected.push_back(current.layers[std::size_t(i)].id);
    std::optional<Uuid> activeId;
    const int active = frame.activeLayerIndex();
    if (names(current, active)) activeId = current.layers[std::size_t(active)].id;

    const bool moved = frame.run({"Move Layer", "arrow.up.arrow.down"}, [&](Artwork& art, int& activeLayer) {
        ArtworkLayer layer = art.layers[std::size_t(layerIndex)];
        art.layers.erase(art.layers.begin() + layerIndex);
        const int n = std::clamp(target, 0, int(art.layers.size()));
        // The parent comes from the row just above the new place: an
        // expanded group there takes the layer in, any other layer lends
        // its own parent. A group never goes inside itself.
        std::optional<Uuid> parent;
        // At the end of the list no row stands above, so the layer goes to the top level.
        if (std::size_t(n) < art.layers.size()) {
            const ArtworkLayer& above = art.layers[std::size_t(n)];
            parent = above.isGroup && above.isExpanded ? std::optional<Uuid>(above.id) : above.parentGroupId;
        }
        if (layer.isGroup && parent) {
            // Walks up from the new parent; meeting the moved group means the parent lies inside
            // it, and the group then keeps its old parent while still changing place.
            for (std::optional<Uuid> p = parent; p;) {
                if (*p == layer.id) {
                    parent = layer.parentGroupId;
                    break;
                }
                const int at = indexOfLayer(art, *p);
                p = at < 0 ? std::nullopt : art.layers[std::size_t(at)].parentGroupId;
            }
        }
        layer.parentGroupId = parent;
        art.layers.insert(art.layers.begin() + n, std::move(layer));
        if (activeId) activeLayer = std::max(indexOfLayer(art, *activeId), 0);
        if (art.activeLayerIndex) art.activeLayerIndex = activeLayer;
        return true;
    }, aspect::layers);
    if (!moved) return false;
    // The selection lies in the tools, not in the artwork, so it is translated here from ids to
    // the new indices once the move is done.
    std::set<int> remapped;
    for (const Uuid& id : selected)
        if (const int at = indexOfLayer(frame.artwork(), id); at >= 0) remapped.insert(at);
    tools.selectedLayerIndices.set(std::move(remapped));
    return true;
}

// ---- Flags ----------------------------------------------------------------

bool toggleLayerVisibility(EditorSession& session, int layerIndex)
{
    const Artwork& current = CommandFrame(session).artwork();
    if (!names(current, layerIndex)) return false;
    // Read once from the row itself: group members are all set to the group's new state, not
    // flipped one by one. A hidden member of a visible group stays hidden at the first toggle and
    // shows at the second.
    const bool hide = current.layers[std::size_t(layerIndex)].isVisible;
    return CommandFrame(session).run(
        passedOver(hide ? CommandStep {"Hide Layer", "eye.slash", HistoryActionCategory::layerOperation}
                        : CommandStep {"Show Layer", "eye", HistoryActionCategory::layerOperation}),
        [&](Artwork& art, int&) {
            ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
            layer.isVisible = !hide;
            if (layer.isGroup)
                for (const int d : art.descendantIndices(layer.id)) art.layers[std::size_t(d)].isVisible = !hide;
            return true;
        },
        aspect::layers);
}

bool toggleLayerLock(EditorSession& session, int layerIndex)
{
    const Artwork& current = CommandFrame(session).artwork();
    if (!names(current, layerIndex)) return false;
    const bool lock = !current.layers[std::size_t(layerIndex)].isLocked;
    return CommandFrame(session).run(
        passedOver(lock ? CommandStep {"Lock Layer", "lock"} : CommandStep {"Unlock Layer", "lock.open"}),
        [&](Artwork& art, int&) {
            // Only this row changes; unlike visibility, the lock is not written to a group's
            // members.
            art.layers[std::size_t(layerIndex)].isLocked = lock;
            return true;
        },
        aspect::layers);
}

// With nothing selected the active index comes back untested, so the caller must cope with one
// that names no layer, as editLayers does. Selected indices past the list are dropped, which can
// leave the result empty.
std::vector<int> targetLayerIndices(const EditorSession& session)
{
    const ToolManager& tools = session.toolManager();
    const std::set<int>& selected = tools.selectedLayerIndices();
    if (selected.empty()) return {tools.activeLayerIndex()};
    const Artwork& art = session.document().document().artwork;
    std::vector<int> out;
    for (const int i : selected)
        if (names(art, i)) out.push_back(i);
    return out;
}

namespace {

// One step over the listed layers, or nothing when no listed layer changes.
// With a key, successive calls merge into one step: the first one's undo,
// the latest one's redo.
bool editLayers(EditorSession& session, const std::vector<int>& layerIndices, const CommandStep& step,
    const std::function<bool(ArtworkLayer&)>& change, std::optional<std::string> key = std::nullopt)
{
    CommandFrame frame(session);
    // The change is tried on a copy, so when no layer reports one, the document is not written and
    // no step is made.
    Artwork after = frame.artwork();
    bool changed = false;
    for (const int i : layerIndices)
        if (names(after, i) && change(after.layers[std::size_t(i)])) changed = true;
    if (!changed) return false;
    if (!key) {
        return frame.run(step, [&](Artwork& art, int&) { return (art = std::move(after), true); }, aspect::layers);
    }
    session.toolManager().commitActiveTransform();
    Artwork before = frame.artwork();
    frame.write(after);
    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    // Builds an action that owns a full artwork, so the same code serves undo with the state
    // before and redo with the state after. It holds the session weakly and does nothing once that
    // is gone.
    const auto restore = [weak](Artwork art) {
        return [weak, art = std::move(art)] {
            if (auto s = weak.lock()) {
                CommandFrame f(*s);
                f.write(art);
                f.announce(aspect::layers);
            }
        };
    };
    // Judged with the whole gesture, from the document before its first
    // write, and kept by what it changed.
    session.history().record(step.actionName, step.iconName, step.category, std::move(key), std::nullopt,
        restore(std::move(before)), restore(std::move(after)), StepKeeping::byPayload);
    frame.announce(aspect::layers);
    return true;
}

// Builds a change for editLayers that writes one field and returns false when it already holds the
// value, which is how a call that alters nothing avoids a step.
template <class T> std::function<bool(ArtworkLayer&)> assigning(T ArtworkLayer::* field, T value)
{
    return [field, value](ArtworkLayer& layer) {
        if (layer.*field == value) return false;
        layer.*field = value;
        return true;
    };
}

// The compositor applies a group's own opacity and blend mode to nothing,
// so a group keeps the values it was read with.
template <class T> std::function<bool(ArtworkLayer&)> assigningToNonGroups(T ArtworkLayer::* field, T value)
{
    return [assign = assigning(field, value)](ArtworkLayer& layer) { return !layer.isGroup && assign(layer); };
}

} // namespace

bool setLayersLocked(EditorSession& session, const std::vector<int>& layerIndices, bool locked)
{
    std::string name = locked ? "Lock Layer" : "Unlock Layer";
    if (layerIndices.size() >= 2) name += "s";
    // Every target is written, so a layer already in the new state still
    // counts: the step is the button's press.
    CommandFrame frame(session);
    const Artwork& current = frame.artwork();
    // An empty list, or one whose indices name no layer, makes no step.
    if (std::none_of(layerIndices.begin(), layerIndices.end(), [&](int i) { return names(current, i); })) return false;
    return frame.run(
        passedOver({name, locked ? "lock" : "lock.open"}),
        [&](Artwork& art, int&) {
            for (const int i : layerIndices)
                if (names(art, i)) art.layers[std::size_t(i)].isLocked = locked;
            return true;
        },
        aspect::layers);
}

// Unlike setLayersLocked this goes through editLayers, so no step is made when the targets already
// have the state.
bool setLayersTransparencyLocked(EditorSession& session, const std::vector<int>& layerIndices, bool locked)
{
    return editLayers(session, layerIndices,
        passedOver({locked ? "Lock Transparency" : "Unlock Transparency", locked ? "lock" : "lock.open"}),
        assigning(&ArtworkLayer::isTransparencyLocked, locked));
}

// Groups report no change, so a list of groups alone returns false.
bool setLayersBlendMode(EditorSession& session, const std::vector<int>& layerIndices, BlendMode mode)
{
    return editLayers(session, layerIndices, passedOver({"Set Blend Mode", "square.on.square"}),
        assigningToNonGroups(&ArtworkLayer::blendMode, mode));
}

// Calls with the same gestureKey share a step: going from 1.0 through 0.8 to 0.5, undo returns to
// 1.0 and redo goes to 0.5.
bool setLayersOpacity(EditorSession& session, const std::vector<int>& layerIndices, double opacity,
    std::optional<std::string> gestureKey)
{
    // clamp lets NaN through, as comparisons with it are false, and would turn infinity into a
    // limit value, so both are refused first.
    if (!std::isfinite(opacity)) return false;
    return editLayers(session, layerIndices, passedOver({"Change Opacity", "circle.dotted"}),
        assigningToNonGroups(&ArtworkLayer::opacity, std::clamp(opacity, 0.0, 1.0)), std::move(gestureKey));
}

bool setLayerColor(EditorSession& session, int layerIndex, std::optional<std::array<double, 3>> color)
{
    return CommandFrame(session).run(
        passedOver({"Set Layer Color", "paintpalette"}),
        [&](Artwork& art, int&) {
            if (!names(art, layerIndex)) return false;
            std::optional<CodableColor>& tag = art.layers[std::size_t(layerIndex)].userColor;
            if (color)
                tag = CodableColor {(*color)[0], (*color)[1], (*color)[2], 1.0};
            else
                tag.reset();
            return true;
        },
        aspect::layers);
}

bool toggleGroupExpanded(EditorSession& session, int layerIndex)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (!names(art, layerIndex)) return false;
    ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    layer.isExpanded = !layer.isExpanded;
    // Folding is written as working state and announced, with no step recorded here.
    frame.writeWorkingState(std::move(art));
    frame.announce(aspect::layers);
    return true;
}

// ---- Link toggles ---------------------------------------------------------

bool toggleLinkFromRow(EditorSession& session, int layerIndex)
{
    const Artwork& current = CommandFrame(session).artwork();
    if (!names(current, layerIndex)) return false;
    const bool linked = current.layers[std::size_t(layerIndex)].isLinked;
    return runLinkEdit(session, layerIndex,
        {linked ? "Unlink Layer" : "Link Layer", "link", HistoryActionCategory::layerOperation},
        [&](Artwork& art) {
            if (linked) {
                layerlinks::unlinkCels(art, layerIndex);
            } else {
                // Filling first gives the active frame a cel, so linkAcrossFrames takes that one
                // as its source, even one just created, and does not fall back to frame 0.
                layerlinks::fillMissingCels(art, layerIndex);
                layerlinks::linkAcrossFrames(art, layerIndex);
            }
            art.layers[std::size_t(layerIndex)].isLinked = !linked;
        });
}

bool toggleLayerLink(EditorSession& session, int layerIndex)
{
    const Artwork& current = CommandFrame(session).artwork();
    if (!names(current, layerIndex)) return false;
    const bool linked = current.layers[std::size_t(layerIndex)].isLinked;
    return runLinkEdit(session, layerIndex,
        {linked ? "Unlink Layer" : "Link Layer", "link", HistoryActionCategory::layerOperation},
        [&](Artwork& art) {
            art.layers[std::size_t(layerIndex)].isLinked = !linked;
            // No cels are filled in first here, so a layer without a cel in the active frame links
            // from frame 0, and with none there either only the flag changes.
            if (linked) layerlinks::unlinkCels(art, layerIndex);
            else layerlinks::linkAcrossFrames(art, layerIndex);
        });
}

bool toggleAutoLink(EditorSession& session, int layerIndex)
{
    const Artwork& current = CommandFrame(session).artwork();
    if (!names(current, layerIndex)) return false;
    const bool on = current.layers[std::size_t(layerIndex)].isAutoLink;
    return runLinkEdit(session, layerIndex,
        {on ? "Disable Auto-Link" : "Auto-Link", "auto.link", HistoryActionCategory::layerOperation},
        [&](Artwork& art) {
            ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
            // With five frames and frame 2 active, switching off on a linked layer frees the
            // copies in frames 3 and 4 and leaves the earlier ones linked; on a layer that is not
            // linked it frees the copies in all five.
            layer.isAutoLink = !on;
            // Off, a layer that is not linked itself shares nothing any more:
            // every copy the auto-link made goes, those up to the active frame
            // too, or turning it on again elsewhere would revive them.
            if (on && layer.isLinked)
                layerlinks::unlinkAfterActiveFrame(art, layerIndex);
            else if (on)
                layerlinks::unlinkCels(art, layerIndex);
            else
                layerlinks::autoLinkFromActiveFrame(art, layerIndex);
        });
}

// ---- Effects --------------------------------------------------------------

namespace {

// Sets the visibility of the cel's own effects, position by position (one
// value for all when `all`); nothing when the layer or frame no longer
// stands at its place.
void applyCelEffectsVisibility(EditorSession& session, int layerIndex, const Uuid& layerId, int frameIndex,
    const Uuid& frameId, const std::vector<bool>& visible, bool all)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    // Index and id must both match: a layer or frame that has moved to another place is left
    // alone, so undo or redo then does nothing.
    if (!names(art, layerIndex) || art.layers[std::size_t(layerIndex)].id != layerId || frameIndex < 0
        || std::size_t(frameIndex) >= art.frames.size() || art.frames[std::size_t(frameIndex)].id != frameId)
        return;
    // Comes before the cel is fetched, because the loop writes to the cel's own effect list.
    art.makeCelEffectsOverride(layerIndex, frameIndex);
    Trace* cel = art.frames[std::size_t(frameIndex)].trace(layerId);
    if (cel && cel->effects) {
        std::vector<LayerEffect>& list = cel->effects->mutableList();
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (all && !visible.empty()) list[k].isVisible = visible[0];
            else if (!all && k < visible.size()) list[k].isVisible = visible[k];
        }
    }
    frame.write(std::move(art));
    frame.announce(aspect::effects);
}

} // namespace

bool toggleAllCelEffects(EditorSession& session, int layerIndex)
{
    CommandFrame frame(session);
    const Artwork& current = frame.artwork();
    const int f = current.activeFrameIndex;
    if (!names(current, layerIndex) || f < 0 || std::size_t(f) >= current.frames.size()) return false;
    std::vector<bool> before;
    for (const LayerEffect& e : current.effectiveEffects(layerIndex, f)) before.push_back(e.isVisible);
    // One visible effect is enough to hide all: [true, false] becomes [false, false], and undo
    // brings back [true, false]. With none visible the toggle shows them all.
    const bool hide = std::find(before.begin(), before.end(), true) != before.end();
    // Kept as values for the recorded actions, which then act on this layer and frame even when
    // another frame is active at undo.
    const Uuid layerId = current.layers[std::size_t(layerIndex)].id;
    const Uuid frameId = current.frames[std::size_t(f)].id;
    applyCelEffectsVisibility(session, layerIndex, layerId, f, frameId, {!hide}, true);
    frame.record(
        hide ? CommandStep {"Hide All Effects", "eye.slash", HistoryActionCategory::layerOperation}
             : CommandStep {"Show All Effects", "eye", HistoryActionCategory::layerOperation},
        [=](EditorSession& s) { applyCelEffectsVisibility(s, layerIndex, layerId, f, frameId, before, false); },
        [=](EditorSession& s) { applyCelEffectsVisibility(s, layerIndex, layerId, f, frameId, {!hide}, true); });
    return true;
}

} // namespace ferno
