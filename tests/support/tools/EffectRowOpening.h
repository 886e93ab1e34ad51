#pragma once

// An effect row clicked in the Layers panel, for the drivers of effect
// edits without a window: its settings panel opened beside the panel, and
// the edit the panel shows.

#include "panels/effects/EffectEditSession.h"

#include <memory>

namespace ferno {

class EditorSession;
class EffectPanelManager;

// A click on the row of the layer's effect: opens its settings (or closes
// them when they show that effect already, as a second click does).
void clickEffectRow(EditorSession& session, EffectPanelManager& manager, int layerIndex, int effectIndex);
// The edit the settings panel shows; none while it is closed.
std::shared_ptr<EffectEditSession> shownEffectEdit(const EffectPanelManager& manager);

} // namespace ferno
