#pragma once

// Adding a layer effect from the menus: one new effect of a kind on the
// target layers (a group's drawable descendants, a multi-selection that
// holds the active layer, or the active layer), as one undo step.

#include "model/LayerEffect.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

struct Artwork;
class CommandRoutes;
class EditorSession;
class ToolManager;

struct AddEffectResult {
    bool added = false;
    // Why nothing was added, for the layers panel's status line; empty when
    // the index named no layer.
    std::string refusal;
};

// "Add Effect" for the layer at the index (the active layer when none),
// "Add Effect (n layers)" when it reaches several. Each layer gets its own
// effect id; undo takes exactly those effects off again, by id.
AddEffectResult addLayerEffect(
    EditorSession& session, LayerEffectType type, std::optional<int> layerIndex = std::nullopt);
// The layers an effect added at layer i (which must exist) goes to,
// ascending where a selection gives them; empty with the refusal when none
// can take it.
std::vector<int> effectTargetLayers(const Artwork& artwork, const ToolManager& tools, int i, std::string& refusal);
// Whether a layer can take an added effect: it exists and is neither a
// group nor a reference layer.
bool isEffectTarget(const Artwork& artwork, int layerIndex);

void registerLayerEffectCommand(CommandRoutes& routes);

} // namespace ferno
