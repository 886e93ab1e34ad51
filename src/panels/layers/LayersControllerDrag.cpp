// The layers panel's drags: a layer row moved to a new place, into a
// group or onto the add-layer button, and effects dropped on rows.

#include "commands/EffectDropCommands.h"
#include "commands/LayerRecords.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"

#include <charconv>

namespace ferno {

// The first call stores the layer id, and later calls of the same drag leave that id alone and
// only refresh offsets and targets. An id that matches no layer passes the lock check and goes on
// to the target update.
void LayersController::layerDragChanged(const Uuid& layerId, double dx, double dy, bool overAddButton)
{
    const Artwork& art = CommandFrame::read(session_);
    const int i = indexOfLayer(art, layerId);
    if (i >= 0 && art.layers[std::size_t(i)].isLocked) return;
    // Copied before the changes below so that a call which leaves the state equal emits nothing.
    const LayerDragState seen = drag_;
    if (!drag_.draggedLayerId) drag_.draggedLayerId = layerId;
    drag_.dragOffset = dy;
    drag_.dragOffsetX = dx;
    updateLayerDropTarget(
        drag_, art, session_.toolManager().selectedLayerIndices(), dx, dy, rowHeights_, overAddButton);
    if (!(drag_ == seen)) dragStateChanged.emit();
}

LayerDropResult LayersController::layerDragEnded()
{
    if (!drag_.draggedLayerId) return LayerDropResult::nothing;
    // The state is copied and reset before the drop runs, so listeners of the signal and of the
    // document change that follows already see layerDrag() idle.
    const LayerDragState last = drag_;
    drag_ = {};
    dragStateChanged.emit();
    const LayerDropResult result = performLayerDrop(session_, last);
    if (result == LayerDropResult::refused) showStatusMessage("A group cannot be moved into itself");
    return result;
}

void LayersController::cancelLayerDrag()
{
    if (drag_ == LayerDragState {}) return;
    drag_ = {};
    dragStateChanged.emit();
}

std::optional<std::string> LayersController::effectDragData(int layerIndex, int effectIndex) const
{
    const Artwork& art = CommandFrame::read(session_);
    const std::vector<LayerEffect> effects = shownEffects(art, layerIndex);
    // The index counts within the effects shown for the row; a negative one or one past the end
    // offers no data.
    if (effectIndex < 0 || std::size_t(effectIndex) >= effects.size()) return std::nullopt;
    return encodeEffectDragPayload({effects[std::size_t(effectIndex)], layerIndex, effectIndex, true, art.id});
}

bool LayersController::handleEffectDrop(std::string_view data, int layerIndex, int effectIndex, bool ontoLayerRow)
{
    const Artwork& art = CommandFrame::read(session_);
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return false;
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    if (layer.isReference) return false;
    if (layer.isGroup) {
        const std::vector<int> targets = droppedEffectTargetsInGroup(art, layerIndex);
        // Targets are checked before the data is decoded, so a group that can take nothing refuses
        // even unreadable data, while a group with targets accepts it and changes nothing.
        if (targets.empty()) return false;
        if (const std::optional<EffectDragPayload> payload = decodeEffectDragPayload(data))
            applyEffectToGroup(session_, *payload, targets);
        return true;
    }
    if (const std::optional<EffectDragPayload> payload = decodeEffectDragPayload(data))
        applyEffectDrop(session_, *payload, layerIndex, effectIndex, ontoLayerRow);
    return true;
}

std::string LayersController::effectDropKey(int layerIndex, int effectIndex)
{
    // An int takes at most 11 characters, so the two numbers and the colon need 23 of the 32 bytes
    // and to_chars cannot run out of room. Layer 3, effect 12 gives "3:12".
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + 12, layerIndex).ptr;
    *end++ = ':';
    end = std::to_chars(end, buffer + sizeof buffer, effectIndex).ptr;
    return std::string(buffer, end);
}

void LayersController::setEffectDropTargeted(int layerIndex, int effectIndex, bool targeted)
{
    // The key decides who may clear the target: if row B is entered before row A reports leaving,
    // A's key no longer matches and B stays targeted.
    const std::string key = effectDropKey(layerIndex, effectIndex);
    if (targeted) {
        if (effectDropTarget_ == key) return;
        effectDropTarget_ = key;
    } else {
        // Another row may already have taken it.
        if (effectDropTarget_ != key) return;
        effectDropTarget_.reset();
    }
    dragStateChanged.emit();
}

void LayersController::clearEffectDropTarget()
{
    if (!effectDropTarget_) return;
    effectDropTarget_.reset();
    dragStateChanged.emit();
}

} // namespace ferno
