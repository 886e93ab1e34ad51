/*
 * Carries out the drop of an effect on a layer or on a group's layers, with its undo and redo. A
 * drop edits a copy of the artwork, writes it, announces it, then records a step whose closures
 * hold layer ids, indices and effects by value, since they run long after the call. Undo and redo
 * go through editEffects and first check that the same layers stand at the same indices; if one
 * doesn't, they change nothing. Effects added to a layer get ids drawn once per drop, so undo can
 * find them and redo brings back the same ones.
 */
#include "commands/EffectDropCommands.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"

#include <algorithm>
#include <functional>
#include <string>

namespace ferno {

namespace {

bool names(const Artwork& art, int i)
{
    return i >= 0 && std::size_t(i) < art.layers.size();
}

// The position still holds the layer the step was made on.
bool holdsLayer(const Artwork& art, int i, const Uuid& layerId)
{
    return names(art, i) && art.layers[std::size_t(i)].id == layerId;
}

bool listHolds(const std::vector<LayerEffect>& list, const Uuid& effectId)
{
    return std::any_of(list.begin(), list.end(), [&](const LayerEffect& e) { return e.id == effectId; });
}

// The effect is the layer's own or in one of its cels' lists.
bool layerHoldsEffect(const Artwork& art, int i, const Uuid& effectId)
{
    // The index is used unchecked, so the caller tests it with names first. A cel's own list can
    // hold an effect the layer's list lacks, so both are searched.
    const ArtworkLayer& layer = art.layers[std::size_t(i)];
    if (listHolds(layer.effects, effectId)) return true;
    for (const Frame& frame : art.frames)
        if (const Trace* cel = frame.trace(layer.id); cel && cel->effects && listHolds(cel->effects->list(), effectId))
            return true;
    return false;
}

// An undo or redo: the edit runs on a copy, which is written and announced
// only when it succeeds.
void editEffects(EditorSession& session, const std::function<bool(Artwork&)>& edit)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (!edit(art)) return;
    frame.write(std::move(art));
    frame.announce(aspect::effects);
}

bool moveWithinLayer(Artwork& art, int layer, const Uuid& layerId, int from, int to)
{
    if (!holdsLayer(art, layer, layerId)) return false;
    art.moveEffect(layer, from, to);
    return true;
}

} // namespace

bool takesDroppedEffect(const Artwork& artwork, int layerIndex)
{
    if (!names(artwork, layerIndex)) return false;
    const ArtworkLayer& l = artwork.layers[std::size_t(layerIndex)];
    return !l.isGroup && !l.isReference;
}

std::vector<int> droppedEffectTargetsInGroup(const Artwork& artwork, int groupIndex)
{
    if (!names(artwork, groupIndex) || !artwork.layers[std::size_t(groupIndex)].isGroup) return {};
    std::vector<int> targets;
    // A nested group is no target itself, but the layers in it are listed in their own right.
    for (const int i : artwork.descendantIndices(artwork.layers[std::size_t(groupIndex)].id))
        if (takesDroppedEffect(artwork, i)) targets.push_back(i);
    return targets;
}

bool applyEffectDrop(
    EditorSession& session, const EffectDragPayload& payload, int layerIndex, int effectIndex, bool ontoLayerRow)
{
    CommandFrame frame(session);
    const Artwork& current = frame.artwork();
    if (!payload.isEffectDrag || !takesDroppedEffect(current, layerIndex)) return false;
    const int L = layerIndex;
    const int T = effectIndex;
    const int S = payload.sourceLayerIndex;
    const int SE = payload.sourceEffectIndex;
    const Uuid targetId = current.layers[std::size_t(L)].id;
    // An absent documentID equals no id, so such a payload is handled as a copy from elsewhere.
    const bool sameDocument = payload.documentID == current.id;

    if (sameDocument && S == L) {
        // Onto its own sub-rows: it lands directly above the effect it was
        // dropped on. Its own row, its own sub-row and the one below it
        // leave it where it is.
        if (ontoLayerRow || SE == T) return false;
        // Taking the effect out moves the later ones up by one: from 1 onto 4, the target then
        // stands at 3, so N is 3. From 4 onto 1 the target stays put and N is 1. From 2 onto 3
        // gives 2, already its place.
        const int N = SE < T ? T - 1 : T;
        if (N == SE) return false;
        Artwork art = current;
        art.moveEffect(L, SE, N);
        // The active frame's effective list decides whether anything happened; when it is
        // unchanged, the copy is dropped before any write or step.
        if (art.effectiveEffects(L, art.activeFrameIndex) == current.effectiveEffects(L, current.activeFrameIndex)) return false;
        frame.write(std::move(art));
        frame.announce(aspect::effects);
        frame.record(
            {"Reorder Effect", "arrow.up.arrow.down"},
            [=](EditorSession& s) {
                // Undo is the same move with its ends swapped: 1 to 3 is taken back as 3 to 1.
                editEffects(s, [&](Artwork& a) { return moveWithinLayer(a, L, targetId, N, SE); });
            },
            [=](EditorSession& s) {
                editEffects(s, [&](Artwork& a) { return moveWithinLayer(a, L, targetId, SE, N); });
            });
        return true;
    }

    // A move takes the effect out of its source layer only in its own
    // document and only when that layer still holds it; otherwise it is a copy.
    const LayerEffect dragged = payload.effect;
    LayerEffect moved = dragged;
    // Drawn here and not inside place, so a redo inserts the same id that undo removes.
    moved.id = Uuid::random();
    std::optional<Uuid> sourceId;
    if (sameDocument && names(current, S) && layerHoldsEffect(current, S, dragged.id))
        sourceId = current.layers[std::size_t(S)].id;
    const auto place = [=](Artwork& a) {
        if (ontoLayerRow)
            a.addEffect(L, moved);
        else
            a.insertEffect(L, moved, T);
        a.layers[std::size_t(L)].isEffectsExpanded = true;
    };
    Artwork art = current;
    // A sourceId means the two layers differ, since a drop within one layer has returned above, so
    // this removal cannot shift position T in the target's list.
    if (sourceId) art.removeEffect(S, dragged.id);
    place(art);
    frame.write(std::move(art));
    frame.announce(aspect::effects);
    frame.record(
        {"Move Effect", "arrow.right"},
        // The dragged effect goes back, with its own id, to the end of its
        // source layer's list.
        [=](EditorSession& s) {
            editEffects(s, [&](Artwork& a) {
                // Both layers are checked before either is touched; otherwise a missing source
                // would let the effect leave the target with nowhere to go back to.
                if (!holdsLayer(a, L, targetId) || (sourceId && !holdsLayer(a, S, *sourceId))) return false;
                a.removeEffect(L, moved.id);
                if (sourceId) a.addEffect(S, dragged);
                return true;
            });
        },
        [=](EditorSession& s) {
            editEffects(s, [&](Artwork& a) {
                if (!holdsLayer(a, L, targetId) || (sourceId && !holdsLayer(a, S, *sourceId))) return false;
                if (sourceId) a.removeEffect(S, dragged.id);
                place(a);
                return true;
            });
        });
    return true;
}

bool applyEffectToGroup(EditorSession& session, const EffectDragPayload& payload, const std::vector<int>& targets)
{
    if (!payload.isEffectDrag) return false;
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    struct Added {
        int index;
        Uuid layerId;
        LayerEffect copy;
    };
    std::vector<Added> added;
    for (const int i : targets) {
        // A target that takes no effect is skipped, and the step's title counts the copies made:
        // four targets with one reference layer among them give "(3 layers)".
        if (!takesDroppedEffect(art, i)) continue;
        LayerEffect copy = payload.effect;
        copy.id = Uuid::random();
        art.addEffect(i, copy);
        art.layers[std::size_t(i)].isEffectsExpanded = true;
        added.push_back({i, art.layers[std::size_t(i)].id, std::move(copy)});
    }
    if (added.empty()) return false;
    frame.write(std::move(art));
    frame.announce(aspect::effects);
    // One moved or deleted layer stops the whole undo or redo, so the step is not applied to just
    // some of its layers.
    const auto standing = [added](const Artwork& a) {
        return std::all_of(
            added.begin(), added.end(), [&](const Added& x) { return holdsLayer(a, x.index, x.layerId); });
    };
    frame.record(
        {"Apply Effect to Group (" + std::to_string(added.size()) + " layers)", "add.effect"},
        [=](EditorSession& s) {
            editEffects(s, [&](Artwork& a) {
                if (!standing(a)) return false;
                // Removal goes by effect id, so other effects added to the layer's list since then
                // are left alone.
                for (const Added& x : added) a.removeEffect(x.index, x.copy.id);
                return true;
            });
        },
        [=](EditorSession& s) {
            editEffects(s, [&](Artwork& a) {
                if (!standing(a)) return false;
                for (const Added& x : added) {
                    a.addEffect(x.index, x.copy);
                    a.layers[std::size_t(x.index)].isEffectsExpanded = true;
                }
                return true;
            });
        });
    return true;
}

} // namespace ferno
