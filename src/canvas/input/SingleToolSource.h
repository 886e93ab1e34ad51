/*
 * Answers the canvas from plain tool pointers and one settings value, and writes down what the
 * canvas asks for in public counters and lists. The current, move and eraser tools are not owned:
 * they may be null, and whoever sets them must keep them alive while they are in use here. The
 * eyedropper is a member, and a colour it picks lands in the same settings that settings() hands
 * out.
 */
#pragma once

// A tool source over tools held elsewhere, with settings kept here: serves a
// window that has no tool manager yet, and tests.

#include "canvas/input/CanvasToolSource.h"
#include "tools/EyedropperTool.h"

#include <functional>

namespace ferno {

class SingleToolSource final : public CanvasToolSource {
public:
    explicit SingleToolSource(Tool* current = nullptr) : current_(current)
    {
        // The callback holds this object's address, so the object must stay in place for as long
        // as its eyedropper can pick.
        eyedropper_.onColorPicked = [this](PixelColor color) { settings_.foregroundColor = color; };
    }

    Tool* currentTool() override { return current_; }
    void selectTool(Tool& tool) override { current_ = &tool; }
    Tool* moveTool() override { return move_; }
    void setMoveTool(Tool* tool) { move_ = tool; }
    EyedropperTool* eyedropperTool() override { return &eyedropper_; }
    Tool* eraserTool() override { return eraser_; }
    void setEraserTool(Tool* tool) { eraser_ = tool; }

    int activeLayerIndex() const override { return activeLayerIndex_; }
    void setActiveLayerIndex(int index) override
    {
        // Setting the index it already has is not counted: from 0, the calls 2, 2, 0 leave
        // activeLayerChanges at 2.
        if (index == activeLayerIndex_) return;
        activeLayerIndex_ = index;
        ++activeLayerChanges;
    }
    CanvasToolSettings settings() const override { return settings_; }
    // A reference to the kept settings, so an edit shows in the next settings() call; copies
    // handed out earlier do not change.
    CanvasToolSettings& editSettings() { return settings_; }
    void setSymmetryState(const SymmetryState& state) override { settings_.symmetryState = state; }
    void setCurrentModifierFlags(ModifierFlags flags) override { modifierFlags = flags; }
    void setTilemapHighlightedCell(std::optional<std::pair<int, int>> cell) override
    {
        // Unlike the layer index, each write counts, even one that repeats the same cell or clears
        // an empty one.
        tilemapHighlightedCell = cell;
        ++tilemapHighlightWrites;
    }
    void refreshDynamicBrushTip() override { ++dynamicTipRefreshes; }
    // The slot calls change no brush. They share one list, so their order survives: applying slot
    // 3 and then storing it leaves {'a', 3}, {'s', 3}.
    void applyTempBrushSlot(int slot) override { slotCalls.push_back({'a', slot}); }
    void storeTempBrushSlot(int slot) override { slotCalls.push_back({'s', slot}); }
    void clearTempBrushSlot(int slot) override { slotCalls.push_back({'c', slot}); }

    // What the canvas asked for.
    int activeLayerChanges = 0;
    int dynamicTipRefreshes = 0;
    ModifierFlags modifierFlags;
    std::optional<std::pair<int, int>> tilemapHighlightedCell;
    int tilemapHighlightWrites = 0;
    std::vector<std::pair<char, int>> slotCalls;

private:
    Tool* current_ = nullptr;
    Tool* move_ = nullptr;
    Tool* eraser_ = nullptr;
    EyedropperTool eyedropper_;
    int activeLayerIndex_ = 0;
    CanvasToolSettings settings_;
};

} // namespace ferno
