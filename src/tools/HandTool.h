#pragma once

// The hand tool: a drag pans the canvas by the pointer's movement in view
// points. It neither reads nor writes the artwork.

#include "tools/Tool.h"
#include "tools/ViewNavigation.h"

#include <optional>

namespace ferno {

class HandTool final : public Tool {
public:
    std::optional<Point> lastPoint;
    bool isPanning = false;
    // The view it pans (set by the canvas view; may be null).
    ViewNavigation* viewModel = nullptr;

    std::string name() const override { return "Hand"; }
    std::string iconName() const override { return "hand.raised"; }
    ToolCommand command() const override { return ToolCommand::hand; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext, double, double) override { reset(); }
    void reset() override;
};

} // namespace ferno
