/*
 * Builds the place of a clicked effect row and toggles its settings through the manager, then
 * reads the open edit back from the manager's presentation.
 */
#include "support/tools/EffectRowOpening.h"

#include "editor/EffectPanelManager.h"

namespace ferno {

void clickEffectRow(EditorSession& session, EffectPanelManager& manager, int layerIndex, int effectIndex)
{
    EffectRowPlace place;
    place.layerIndex = layerIndex;
    place.effectIndex = effectIndex;
    // A row of the Layers panel docked on the right.
    place.rowFrame = Rect {{10, 20}, {200, 28}};
    place.side = DockingSide::right;
    toggleEffectPresentation(session, manager, place);
}

std::shared_ptr<EffectEditSession> shownEffectEdit(const EffectPanelManager& manager)
{
    const auto& shown = manager.presentation.get();
    // Null also when the edit shown is of another type.
    return shown ? std::dynamic_pointer_cast<EffectEditSession>(shown->edit) : nullptr;
}

} // namespace ferno
