#pragma once

// What an effect row of the Layers panel does besides opening the panel:
// its delete button and its right-click menu.

#include "kit/MenuModels.h"
#include "model/LayerEffect.h"

#include <vector>

namespace ferno {

class EffectClipboard;
class EffectPanelManager;
class LayersController;

// The panel closes first (its snapshot is not written back), then the
// effect goes with one "Delete Effect" step.
void deleteEffectFromRow(
    LayersController& controller, EffectPanelManager& manager, int layerIndex, int effectIndex, const Uuid& effectID);
// The clipboard then holds only this effect, its id kept.
void copyEffectToClipboard(EffectClipboard& clipboard, const LayerEffect& effect);
// "Copy Effect", "Delete Effect" (destructive).
std::vector<StyledMenuRow> effectRowMenu(
    LayersController& controller, EffectPanelManager& manager, int layerIndex, int effectIndex, const LayerEffect& effect);

} // namespace ferno
