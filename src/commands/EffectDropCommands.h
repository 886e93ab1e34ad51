#pragma once

// A layer effect dropped on the layers panel: on a sub-row of its own
// layer it is reordered ("Reorder Effect"); on another layer's row or
// sub-row it moves there with a new id ("Move Effect"); on a group every
// layer inside that can hold effects gets a copy ("Apply Effect to Group
// (N layers)"). An effect from another document is only ever copied. Each
// outcome is one step, always recorded, whose undo and redo check that the
// layers still stand where they stood.

#include "commands/EffectDragPayload.h"
#include "model/Artwork.h"

#include <vector>

namespace ferno {

class EditorSession;

// Inside the list, neither a group nor a reference layer.
bool takesDroppedEffect(const Artwork& artwork, int layerIndex);
// The layers inside the group that take a dropped effect, depth first.
std::vector<int> droppedEffectTargetsInGroup(const Artwork& artwork, int groupIndex);

// The drop on layer `layerIndex`: onto its row (appended) or onto its
// sub-row `effectIndex` (inserted above that effect). False when nothing
// changed: a refused target, a payload that is no effect drag, or an
// effect dropped where it already stands.
bool applyEffectDrop(
    EditorSession& session, const EffectDragPayload& payload, int layerIndex, int effectIndex, bool ontoLayerRow);
// The drop on a group: a copy with a fresh id for each target in order.
bool applyEffectToGroup(EditorSession& session, const EffectDragPayload& payload, const std::vector<int>& targets);

} // namespace ferno
