/*
 * Adds one effect of a chosen kind to the layers a layer index stands for and records that as one
 * undo step. addLayerEffect asks effectTargetLayers for the targets, builds a template with
 * makeEffect, and gives each target a copy under its own id. The list of layer ids and effects
 * made there serves the first run and redo, while undo also uses the effect lists kept beforehand.
 * The menu route reaches the same function through a command notification.
 */
#include "commands/LayerEffectCommand.h"

#include "commands/EffectSteps.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

#include <string>
#include <vector>

namespace ferno {

std::vector<int> effectTargetLayers(const Artwork& artwork, const ToolManager& tools, int i, std::string& refusal)
{
    static const char* const noEligible = "No eligible layers in selection for this effect";
    std::vector<int> targets;
    const ArtworkLayer& layer = artwork.layers[std::size_t(i)];
    // A group takes no effect itself: its eligible descendants do, even when the group is also
    // part of a multi-selection, since this test comes first.
    if (layer.isGroup) {
        for (int d : artwork.descendantIndices(layer.id))
            if (isEffectTarget(artwork, d)) targets.push_back(d);
        if (targets.empty()) refusal = noEligible;
        return targets;
    }
    const std::set<int>& selected = tools.selectedLayerIndices();
    // A selected group is skipped here, and its members count only when selected themselves. A
    // selection without i is ignored, so the effect then goes to layer i alone.
    if (selected.size() > 1 && selected.contains(i)) {
        for (int s : selected)
            if (isEffectTarget(artwork, s)) targets.push_back(s);
        if (targets.empty()) refusal = noEligible;
        return targets;
    }
    if (layer.isReference) {
        refusal = "Cannot add effects to reference layers";
        return {};
    }
    return {i};
}

namespace {

// A new effect of the kind; a gradient runs across the middle half of the
// canvas with the gradient tool's colours and dithering.
LayerEffect makeEffect(LayerEffectType type, const Artwork& artwork, const ToolManager& tools)
{
    LayerEffect effect = LayerEffect::make(type);
    if (type != LayerEffectType::gradient) return effect;
    const GradientTool& gradient = tools.gradientTool;
    std::vector<PixelColor> colors = gradient.gradientColors();
    if (colors.empty()) colors = {tools.foregroundColor(), tools.backgroundColor()};
    effect.gradientColors = colors;
    // On a 64 by 32 canvas the line runs from (16, 16) to (48, 16).
    effect.gradientStartX = std::int64_t(artwork.width / 4);
    effect.gradientStartY = std::int64_t(artwork.height / 2);
    effect.gradientEndX = std::int64_t(artwork.width * 3 / 4);
    effect.gradientEndY = std::int64_t(artwork.height / 2);
    effect.gradientUseDithering = gradient.useDithering();
    effect.gradientDitherPattern = std::string(GradientTool::rawValue(gradient.ditherPattern()));
    effect.gradientSmoothStops = std::int64_t(gradient.smoothStops());
    effect.gradientNoiseIntensity = std::int64_t(gradient.noiseIntensity());
    return effect;
}

} // namespace

bool isEffectTarget(const Artwork& artwork, int i)
{
    if (i < 0 || std::size_t(i) >= artwork.layers.size()) return false;
    const ArtworkLayer& layer = artwork.layers[std::size_t(i)];
    return !layer.isGroup && !layer.isReference;
}

AddEffectResult addLayerEffect(EditorSession& session, LayerEffectType type, std::optional<int> layerIndex)
{
    const ToolManager& tools = session.toolManager();
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int i = layerIndex.value_or(tools.activeLayerIndex());
    if (i < 0 || std::size_t(i) >= art.layers.size()) return {};
    AddEffectResult result;
    const std::vector<int> targets = effectTargetLayers(art, tools, i, result.refusal);
    if (targets.empty()) return result;
    const LayerEffect effect = makeEffect(type, art, tools);
    std::vector<PlacedEffect> placed;
    for (int t : targets) {
        LayerEffect copy = effect;
        // Drawn once, outside the recorded actions, so redo puts back effects with the same ids
        // that undo looks for.
        copy.id = Uuid::random(); // each layer its own effect
        placed.push_back({art.layers[std::size_t(t)].id, std::move(copy)});
    }
    // Kept before the effects go in, as undo needs the lists as they stood without them.
    const EffectListsBefore before = keepEffectLists(art, placed);
    addEffectsToLayers(session, placed);
    const std::string name
        = placed.size() == 1 ? std::string("Add Effect") : "Add Effect (" + std::to_string(placed.size()) + " layers)";
    frame.record(
        {name, "add.effect", HistoryActionCategory::layerOperation},
        [placed, before](EditorSession& s) { takeBackAddedEffects(s, placed, before); },
        [placed](EditorSession& s) { addEffectsToLayers(s, placed); });
    result.added = true;
    return result;
}

void registerLayerEffectCommand(CommandRoutes& routes)
{
    // A notification without an effect type does nothing, and the refusal text is dropped on this
    // route.
    routes.receive(command::addLayerEffect, [](EditorSession& session, const Notification& n) {
        if (const auto type = n.info<LayerEffectType>(std::string(infoKey::object))) addLayerEffect(session, *type);
    });
}

} // namespace ferno
