/*
 * Carries out a row's delete and copy, and builds the menu whose items run the same two functions
 * later. The menu actions are wrapped by the controller's guarded() and receive the controller as
 * an argument instead of capturing it.
 */
#include "panels/effects/EffectRowActions.h"

#include "editor/EffectPanelManager.h"
#include "model/EffectClipboard.h"
#include "panels/layers/LayersController.h"

namespace ferno {

void deleteEffectFromRow(
    LayersController& controller, EffectPanelManager& manager, int layerIndex, int effectIndex, const Uuid& effectID)
{
    manager.closeIfPresentingEffect(effectID);
    controller.deleteEffect(layerIndex, effectIndex);
}

void copyEffectToClipboard(EffectClipboard& clipboard, const LayerEffect& effect) { clipboard.setEffects({effect}); }

std::vector<StyledMenuRow> effectRowMenu(
    LayersController& controller, EffectPanelManager& manager, int layerIndex, int effectIndex, const LayerEffect& effect)
{
    // The menu outlives this call, so its actions hold copies of the id, the indices and the
    // effect. The manager is captured by reference and must still exist when an item is chosen.
    const Uuid id = effect.id;
    return {
        styledMenuItem("Copy Effect", "doc.on.doc",
            controller.guarded([effect](LayersController& c) { copyEffectToClipboard(c.effectClipboard(), effect); })),
        styledMenuItem("Delete Effect", "trash",
            controller.guarded([&manager, layerIndex, effectIndex, id](LayersController& c) {
                deleteEffectFromRow(c, manager, layerIndex, effectIndex, id);
            }),
            true),
    };
}

} // namespace ferno
