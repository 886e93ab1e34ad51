/*
 * Lets canvas input read and change tool state through the CanvasToolSource interface, backed by
 * one ToolManager. The adapter holds a reference and no tool state of its own, and toolManager()
 * hands out that same manager.
 */
#pragma once

// The tool manager as the canvas input's source of the current tool, its
// settings and colours.

#include "canvas/input/CanvasToolSource.h"

namespace ferno {

class ToolManager;

class ToolManagerToolSource final : public CanvasToolSource {
public:
    explicit ToolManagerToolSource(ToolManager& manager) : manager_(manager) {}

    Tool* currentTool() override;
    void selectTool(Tool& tool) override;
    Tool* moveTool() override;
    EyedropperTool* eyedropperTool() override;
    Tool* eraserTool() override;
    int activeLayerIndex() const override;
    void setActiveLayerIndex(int index) override;
    CanvasToolSettings settings() const override;
    void setSymmetryState(const SymmetryState& state) override;
    void setTilemapHighlightedCell(std::optional<std::pair<int, int>> cell) override;
    void setCurrentModifierFlags(ModifierFlags flags) override;
    void refreshDynamicBrushTip() override;
    void applyTempBrushSlot(int slot) override;
    void storeTempBrushSlot(int slot) override;
    void clearTempBrushSlot(int slot) override;
    ToolManager* toolManager() override { return &manager_; }

private:
    // Not owned: the manager must outlive this object. A reference cannot be reseated, so an
    // adapter stays with the manager it was built on.
    ToolManager& manager_;
};

} // namespace ferno
