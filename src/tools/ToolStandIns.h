#pragma once

// Stand-ins for the tools the tool manager owns before their own code
// exists (the text tool). Each has the tool's identity (name, icons,
// command) and the properties the manager copies its settings into, and does
// nothing on the canvas. A tool's real class replaces its stand-in in
// ToolManager.h, field for field.

#include "base/Geometry.h"
#include "model/ScalingAlgorithm.h"
#include "model/ResamplingAlgorithms.h"
#include "model/BrushShape.h"
#include "tools/Tool.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class StandInTool : public Tool {
public:
    StandInTool(std::string name, std::string iconName, ToolCommand command,
        std::optional<std::string> customIconAsset = std::nullopt)
        : name_(std::move(name))
        , iconName_(std::move(iconName))
        , customIconAsset_(std::move(customIconAsset))
        , command_(command)
    {
    }

    std::string name() const override { return name_; }
    std::string iconName() const override { return iconName_; }
    std::optional<std::string> customIconAsset() const override { return customIconAsset_; }
    ToolCommand command() const override { return command_; }
    void pointerDown(ToolContext, double, double) override { }
    void pointerDragged(ToolContext, double, double) override { }
    void pointerUp(ToolContext, double, double) override { }
    void reset() override { ++resetCount; }
    void deactivate(ToolContext) override { ++deactivateCount; }

    // How often the manager reset and deactivated the tool (for its tests).
    int resetCount = 0;
    int deactivateCount = 0;

private:
    std::string name_;
    std::string iconName_;
    std::optional<std::string> customIconAsset_;
    ToolCommand command_;
};

// Turns the active text layer's text into pixels as one step.
struct TextToolStandIn final : StandInTool {
    TextToolStandIn()
        : StandInTool("Text", "textformat", ToolCommand::text)
    {
    }
    int flattenCount = 0;
    void flattenText(const ToolContext&) { ++flattenCount; }
};

} // namespace ferno
