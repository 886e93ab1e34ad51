#include "commands/LayerEffectCommand.h"

#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

#include <string>
#include <vector>

namespace ferno {

namespace {

std::vector<int> targetLayers(const Artwork& artwork, const ToolManager& tools)
{
    const int active = tools.activeLayerIndex();
    const int count = int(artwork.layers.size());
    if (active < 0 || active >= count) return {};
    const auto drawable = [&](int i) {
        return i >= 0 && i < count && !artwork.layers[std::size_t(i)].isGroup
            && !artwork.layers[std::size_t(i)].isReference;
    };
    std::vector<int> targets;
    const ArtworkLayer& layer = artwork.layers[std::size_t(active)];
    if (layer.isGroup) {
        for (int i : artwork.descendantIndices(layer.id))
            if (drawable(i)) targets.push_back(i);
        return targets;
    }
    const std::set<int>& selected = tools.selectedLayerIndices();
    if (selected.size() > 1 && selected.contains(active)) {
        for (int i : selected)
            if (drawable(i)) targets.push_back(i);
        return targets;
    }
    if (drawable(active)) targets.push_back(active);
    return targets;
}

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

bool addLayerEffect(EditorSession& session, LayerEffectType type)
{
    const ToolManager& tools = session.toolManager();
    CommandFrame frame(session);
    const std::vector<int> targets = targetLayers(frame.artwork(), tools);
    if (targets.empty()) return false;
    const LayerEffect effect = makeEffect(type, frame.artwork(), tools);
    // Undo and redo restore whole artworks, so they follow no position.
    return frame.run(
        {"Add Effect", "wand.and.stars"},
        [&](Artwork& artwork, int&) {
            for (int i : targets) {
                LayerEffect copy = effect;
                copy.id = Uuid::random(); // each layer its own effect
                artwork.addEffect(i, copy);
                artwork.layers[std::size_t(i)].isEffectsExpanded = true;
            }
            return true;
        },
        aspect::effects);
}

void registerLayerEffectCommand(CommandRoutes& routes)
{
    routes.receive(command::addLayerEffect, [](EditorSession& session, const Notification& n) {
        if (const auto type = n.info<LayerEffectType>(std::string(infoKey::object))) addLayerEffect(session, *type);
    });
}

} // namespace ferno
