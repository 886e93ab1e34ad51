#pragma once

// What the gradient tool's options row does to the gradient: the 16-cell
// stop strip (select, add, remove, duplicate, copy a stop into the drawing
// colours, rearrange by dragging, take dropped palette swatches) and the
// row's actions (reverse, pattern, preview and mode choices, smoothing
// stops, noise intensity, custom pattern sync). The stops live in the
// document's gradient tool; the editor keeps only the state of a stop drag
// in progress. Every change of the stops made in the strip is one "swatch"
// undo step; the row's actions record none. Main thread only.

#include "model/PixelColor.h"
#include "tools/GradientStopList.h"
#include "tools/GradientStopSource.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

class ToolManager;

class GradientStopEditor : public GradientStopSource {
public:
    static constexpr int cellCount = gradientStopCellCount;
    enum class ToolColor { foreground, background };

    explicit GradientStopEditor(ToolManager& tools);

    const std::vector<PixelColor>& stops() const override;
    std::optional<int> selectedIndex() const override;
    // What the cell's menu offers.
    bool canDuplicate(int cell) const override;
    bool canRemove(int cell) const override;
    std::string cellTooltip(int) const override { return {}; }

    // ---- Cells -----------------------------------------------------------------
    // A click: with Option held removes the stop; on the first empty slot
    // appends the foreground colour and selects it; on the selected stop
    // clears the selection; on another stop selects it.
    void tapCell(int cell, bool optionHeld) override;
    // Only while 2 or more stops remain.
    void removeStop(int index) override;
    // Only below 16 stops; the copy follows the stop and is selected.
    void duplicateStop(int index) override;
    void copyStopToToolColor(int index, ToolColor target);
    void copyStopToToolColor(int index, bool background) override
    {
        copyStopToToolColor(index, background ? ToolColor::background : ToolColor::foreground);
    }

    // ---- Stop drags --------------------------------------------------------------
    // Starts a drag of the stop in `cell` and selects it; false (and
    // nothing changed) on an empty slot.
    bool beginStopDrag(int cell) override;
    // The drag's pointer over `cell`: moves the dragged stop there, or with
    // `duplicate` fills the run between its start cell and `cell` with
    // copies of it (at most 16 stops in all; the other stops stay). Nothing
    // outside a drag begun here.
    void dragEntered(int cell, bool duplicate) override;
    // Ends the drag, on the strip or anywhere else: one step when the stops
    // differ from those at its start, then the drag state is cleared.
    void finishStopDrag() override;
    bool isDraggingStop() const { return drag_.has_value(); }
    std::optional<int> draggedIndex() const override { return drag_ ? std::optional(drag_->dragged) : std::nullopt; }

    // Palette colours dropped on `cell`: they overwrite the stops from there
    // on and continue after the last stop; colours beyond cell 15 are lost.
    void applyDroppedSwatches(const std::vector<PixelColor>& colors, int cell) override;

    // ---- Row actions ---------------------------------------------------------------
    // The gradient bar's colours: foreground to background without stops,
    // one stop twice, else the stops.
    std::vector<PixelColor> previewColors() const;
    // The stops in reverse order; the selected index keeps its number.
    void reverse();
    // Choices by their shown texts; a text that is none of them changes
    // nothing (false).
    bool setDitherPattern(std::string_view text);
    bool setPreviewMode(std::string_view text);
    bool setApplicationMode(std::string_view text);
    // Truncated toward zero into 0...9 and 0...10.
    void setSmoothStops(double value);
    void setNoiseIntensity(double value);
    // The dither library's active pattern into the gradient tool.
    void syncCustomPattern();

private:
    void writeStops(std::vector<PixelColor> stops);

    ToolManager& tools_;
    std::optional<GradientStopDrag> drag_;
};

} // namespace ferno
