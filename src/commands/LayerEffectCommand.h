#pragma once

// Adding a layer effect from the menus: one new effect of a kind on the
// target layers (a group's drawable descendants, a multi-selection that
// holds the active layer, or the active layer), as one undo step.

#include "model/LayerEffect.h"

namespace ferno {

class CommandRoutes;
class EditorSession;

// False when nothing fits: no such layer, a reference layer alone, a group
// without drawable layers.
bool addLayerEffect(EditorSession& session, LayerEffectType type);

void registerLayerEffectCommand(CommandRoutes& routes);

} // namespace ferno
