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

#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

class ToolManager;

class GradientStopEditor {
public:
    static constexpr int cellCount = 16;
    enum class ToolColor { foreground, background };

    explicit GradientStopEditor(ToolManager& tools);

    const std::vector<PixelColor>& stops() const;
    std::optional<int> selectedIndex() const;
    bool holdsStop(int cell) const;
    // What the cell's menu offers.
    bool canDuplicate(int cell) const;
    bool canRemove(int cell) const;

    // ---- Cells -----------------------------------------------------------------
    // A click: with Option held removes the stop; on the first empty slot
    // appends the foreground colour and selects it; on the selected stop
    // clears the selection; on another stop selects it.
    void tapCell(int cell, bool optionHeld);
    // Only while 2 or more stops remain.
    void removeStop(int index);
    // Only below 16 stops; the copy follows the stop and is selected.
    void duplicateStop(int index);
    void copyStopToToolColor(int index, ToolColor target);

    // ---- Stop drags --------------------------------------------------------------
    // Starts a drag of the stop in `cell` and selects it; false (and
    // nothing changed) on an empty slot.
    bool beginStopDrag(int cell);
    // The drag's pointer over `cell`: moves the dragged stop there, or with
    // `duplicate` fills the run between its start cell and `cell` with
    // copies of it (at most 16 stops in all; the other stops stay). Nothing
    // outside a drag begun here.
    void dragEntered(int cell, bool duplicate);
    // Ends the drag, on the strip or anywhere else: one step when the stops
    // differ from those at its start, then the drag state is cleared.
    void finishStopDrag();
    bool isDraggingStop() const { return draggedIndex_.has_value(); }
    std::optional<int> draggedIndex() const { return draggedIndex_; }

    // Palette colours dropped on `cell`: they overwrite the stops from there
    // on and continue after the last stop; colours beyond cell 15 are lost.
    void applyDroppedSwatches(const std::vector<PixelColor>& colors, int cell);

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
    std::optional<int> draggedIndex_;
    std::optional<int> originalSourceIndex_;
    std::optional<std::vector<PixelColor>> initialColors_;
    bool hasDoneWork_ = false;
};

} // namespace ferno
