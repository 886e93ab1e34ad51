#pragma once

// The zoom tool: a click zooms one snap level in ("In") or out ("Out"),
// Option inverting either, about the centre of the view (not the clicked
// point), with the view's zoom animation.

#include "tools/Tool.h"
#include "tools/ViewNavigation.h"

#include <string>

namespace ferno {

class ZoomTool final : public Tool {
public:
    static constexpr double stepDuration = 0.2;

    // The view it zooms (set by the canvas view; may be null).
    ViewNavigation* viewModel = nullptr;
    std::string mode = "In";

    std::string name() const override { return "Zoom"; }
    std::string iconName() const override { return "magnifyingglass"; }
    ToolCommand command() const override { return ToolCommand::zoom; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext, double, double) override { }
    void pointerUp(ToolContext, double, double) override { }
    void reset() override { }

    // The level one step from `zoom` in the ascending list (128 and 0.1 at
    // the ends of an empty list).
    static double nextLevel(const std::vector<double>& levels, double zoom, bool zoomIn);
};

} // namespace ferno
