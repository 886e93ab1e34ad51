#pragma once

// The canvas's own menus as menu models, and the commands behind them: the
// quick menu of the pencil and the brush (sizes and the pencil's two line
// modes), the selection menu (Cut, Copy, Delete, Deselect, Create Brush from
// Selection) and the symmetry axis menu. The view pops them up where the
// canvas input asks (CanvasInputHost). Items hold the menus weakly: an item
// chosen after the canvas has gone does nothing. Main thread only.

#include "shell/MenuModel.h"

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ferno {

class CanvasInput;
class CanvasInputHost;
class SelectionClipboard;
class ToolManager;
struct ToolContext;

class CanvasMenus {
public:
    static constexpr std::array<int, 8> pencilSizes {1, 2, 3, 4, 5, 8, 10, 16};
    static constexpr std::array<int, 10> brushSizes {1, 2, 3, 4, 5, 8, 10, 16, 24, 32};
    // A brush made from the selection takes at most this many pixels a side
    // (its top-left part; the selection is cut, not scaled).
    static constexpr int maxSelectionBrushSide = 64;

    // Without a tool manager the tool menu is empty and the tool commands do
    // nothing; without a clipboard the shared one serves.
    CanvasMenus(CanvasInput& input, CanvasInputHost& host, ToolManager* tools, SelectionClipboard* clipboard = nullptr);
    ~CanvasMenus();
    CanvasMenus(const CanvasMenus&) = delete;
    CanvasMenus& operator=(const CanvasMenus&) = delete;

    // ---- Menus ----------------------------------------------------------------------
    bool isPencilOrBrushTool() const;
    // Empty for any tool but the pencil and the brush.
    std::vector<MenuItem> toolQuickMenu() const;
    std::vector<MenuItem> selectionContextMenu() const;
    std::vector<MenuItem> symmetryMenu(bool offersFlipDiagonal) const;

    // Runs a command of the editor by name; true when something received it.
    // When set, Cut, Copy, Delete and Deselect are the editor's own commands.
    std::function<bool(std::string_view name)> runCommand;

    // ---- Selection commands -----------------------------------------------------
    // Copies, then clears the selected pixels ("Delete Selection").
    void cutSelection();
    // Puts the selected pixels of the active layer on the in-app clipboard.
    void copySelection();
    // Clears the selected pixels of the active layer ("Delete Selection").
    void deleteSelection();
    // Removes the selection ("Deselect").
    void deselectSelection();
    // Adds a brush tip made of the selected pixels' alpha to the brush
    // library and selects it.
    void createBrushFromSelection();

    // ---- Tool commands ----------------------------------------------------------
    // The current tool's size, clamped to 1...128.
    void setToolSize(int size);
    // Only while the pencil is current.
    void togglePixelPerfect();
    void toggleAntiJag();

private:
    std::function<void()> weak(void (CanvasMenus::*command)()) const;
    std::optional<ToolContext> context();
    // Warns and answers false when the active layer takes no pixel edits.
    bool layerTakesEdits(const ToolContext& context);
    void clearWithStep(const ToolContext& context);

    CanvasInput& input_;
    CanvasInputHost& host_;
    ToolManager* tools_;
    SelectionClipboard* clipboard_;
    std::shared_ptr<CanvasMenus*> self_;
};

} // namespace ferno
