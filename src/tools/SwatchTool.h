#pragma once

// The swatch tool collects colours from the canvas: a click samples a small
// square block under the pointer and hands the distinct opaque colours found
// to the tool manager, which replaces its swatch list with them (plain
// click), adds them (shift) or removes them (option). Dragging keeps adding
// (or removing). The document never changes.

#include "tools/Tool.h"

#include <functional>
#include <vector>

namespace ferno {

enum class SwatchClickMode { reset, add, remove };

class SwatchTool final : public Tool {
public:
    static constexpr std::size_t maxColors = 16;

    // Side of the sampled block (the tool manager sets 1 to 4).
    int sampleSize = 2;
    // Kept for the tool manager's settings view; sampling does not use it.
    int tolerance = 20;
    // "This Layer" samples the active layer; anything else the visible picture.
    std::string sampleMode = "All";
    std::function<void(SwatchClickMode, std::vector<PixelColor>)> onColorsSampled;
    SwatchClickMode activeDragMode = SwatchClickMode::add;

    std::string name() const override { return "Swatch"; }
    std::string iconName() const override { return "swatchpalette.fill"; }
    ToolCommand command() const override { return ToolCommand::swatch; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext, double, double) override { }
    void reset() override { }

    void sampleColors(SwatchClickMode mode, const ToolContext& context, double x, double y);
};

} // namespace ferno
