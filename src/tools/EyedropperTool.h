#pragma once

// The eyedropper: picks the colour under the pointer (the colour the canvas
// shows there, or the active layer's own picture alone, whatever its kind)
// and reports it, or on a tilemap layer reports the cell under the pointer. Press, every
// drag event and the release each pick. Nothing in the document changes.

#include "base/Uuid.h"
#include "render/EffectBakeCache.h"
#include "tools/Tool.h"

#include <functional>

namespace ferno {

class AppSettings;

class EyedropperTool final : public Tool {
public:
    std::function<void(PixelColor)> onColorPicked;
    // Picks made with the control key held.
    std::function<void(PixelColor)> onBackgroundColorPicked;
    // The packed cell value and the layer's tileset.
    std::function<void(std::uint32_t, Uuid)> onTilePicked;
    // False: the active layer alone.
    bool sampleAllLayers = true;
    // Whose "eyedropperSampleAlpha" preference each pick reads; the
    // program's shared preferences when absent.
    AppSettings* settings = nullptr;

    std::string name() const override { return "Eyedropper"; }
    std::string iconName() const override { return "eyedropper"; }
    ToolCommand command() const override { return ToolCommand::eyedropper; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override;

    // One pick at a view point; at most one report callback runs.
    void sampleColor(const ToolContext& context, double x, double y);

    // How many times layer effects were computed (the cache's misses).
    int effectRenderCount() const { return int(bakes_.bakeCount()); }

private:
    // Effects baked for the pictures picked from, kept for the rest of one
    // gesture: a drag picks many times from the same pictures.
    EffectBakeCache bakes_;
};

} // namespace ferno
