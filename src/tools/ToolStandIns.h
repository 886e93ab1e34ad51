#pragma once

// Stand-ins for the tools the tool manager owns before their own code
// exists (the selection, move, transform, slice, text, hand and zoom tools
// of later work). Each has the tool's identity (name, icons, command) and the
// properties the manager copies its settings into, and does nothing on the
// canvas. The transform and polygon selection stand-ins keep the active
// state the manager's tool switch depends on. A tool's real class replaces
// its stand-in in ToolManager.h, field for field.

#include "base/Geometry.h"
#include "model/ScalingAlgorithm.h"
#include "tools/BrushShape.h"
#include "tools/Tool.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

enum class RotationAlgorithm { nearestNeighbor, rotSprite };

inline constexpr EnumEntry<RotationAlgorithm> rotationAlgorithmTable[] = {
    {RotationAlgorithm::nearestNeighbor, "Nearest Neighbor"},
    {RotationAlgorithm::rotSprite, "RotSprite"},
};
inline constexpr EnumEntry<ScalingAlgorithm> scalingAlgorithmTable[] = {
    {ScalingAlgorithm::nearestNeighbor, "Nearest Neighbor"},
    {ScalingAlgorithm::scale2x, "Scale2x"},
};
template <> struct JsonCodec<RotationAlgorithm> {
    static RotationAlgorithm read(const Json& j, const std::string& path)
    {
        return readEnum(j, rotationAlgorithmTable, path);
    }
    static Json write(RotationAlgorithm v) { return Json(std::string(enumText(v, rotationAlgorithmTable))); }
};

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

struct MoveToolStandIn final : StandInTool {
    MoveToolStandIn()
        : StandInTool("Move", "arrow.up.and.down.and.arrow.left.and.right", ToolCommand::move)
    {
    }
    bool moveAllLayers = false;
    bool moveAlpha = false;
    bool weightedCenter = false;
    std::function<bool()> snapEnabled;
    std::function<int()> snapThreshold;
    // A selection move refused: the selection holds no pixels on the active
    // layer, the active layer is a text layer, or a tilemap layer.
    std::function<void()> onEmptySelectionMove;
    std::function<void()> onTextLayerSelectionMove;
    std::function<void()> onTilemapSelectionMove;
};

// Begins, commits and reports a transform without moving pixels.
struct TransformToolStandIn final : StandInTool {
    TransformToolStandIn()
        : StandInTool(
            "Transform", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", ToolCommand::transform)
    {
    }
    bool proportionalScale = true;
    bool scaleSnapEnabled = false;
    bool clipAtCanvasBounds = false;
    RotationAlgorithm rotationAlgorithm = RotationAlgorithm::nearestNeighbor;
    ScalingAlgorithm scalingAlgorithm = ScalingAlgorithm::nearestNeighbor;
    std::function<void(bool)> onActiveChanged;
    std::function<void()> onTransformChanged;
    // A transform refused: nothing to transform, or a tilemap layer.
    std::function<void()> onEmptyLayer;
    std::function<void()> onTilemapLayer;
    int beginCount = 0;
    int commitCount = 0;

    bool isActive() const { return isActive_; }
    void beginTransform(const ToolContext&)
    {
        ++beginCount;
        setActive(true);
    }
    void commitTransform(const ToolContext&)
    {
        ++commitCount;
        setActive(false);
    }
    // Ends the transform, giving the layer back what it had before it.
    void cancelTransform(const ToolContext&)
    {
        ++cancelCount;
        setActive(false);
    }
    int cancelCount = 0;
    void updatePreview()
    {
        if (onTransformChanged) onTransformChanged();
    }

private:
    void setActive(bool active)
    {
        isActive_ = active;
        if (onActiveChanged) onActiveChanged(active);
    }
    bool isActive_ = false;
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
