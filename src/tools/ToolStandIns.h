#pragma once

// A tool with an identity (name, icons, command) that does nothing on the
// canvas, for driving the canvas and the tool manager in tests.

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

} // namespace ferno
