#pragma once

// What a gradient stop strip shows and edits: the gradient tool's stops or
// a gradient effect's. The strip's cells, menu and drags go through this.

#include "model/PixelColor.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

class GradientStopSource {
public:
    virtual ~GradientStopSource() = default;

    virtual const std::vector<PixelColor>& stops() const = 0;
    virtual std::optional<int> selectedIndex() const = 0;
    bool holdsStop(int cell) const { return cell >= 0 && std::size_t(cell) < stops().size(); }
    virtual bool canDuplicate(int cell) const = 0;
    virtual bool canRemove(int cell) const = 0;
    // The cell's tooltip; empty for none.
    virtual std::string cellTooltip(int cell) const = 0;

    virtual void tapCell(int cell, bool optionHeld) = 0;
    virtual void removeStop(int index) = 0;
    virtual void duplicateStop(int index) = 0;
    // The stop into the foreground or background colour (the stops stay).
    virtual void copyStopToToolColor(int index, bool background) = 0;

    virtual bool beginStopDrag(int cell) = 0;
    virtual void dragEntered(int cell, bool spread) = 0;
    // Ends the drag wherever it was released: one step when the stops changed.
    virtual void finishStopDrag() = 0;
    virtual std::optional<int> draggedIndex() const = 0;

    // Palette swatches dropped on the cell; none by default.
    virtual void applyDroppedSwatches(const std::vector<PixelColor>& colors, int cell)
    {
        (void)colors;
        (void)cell;
    }
};

} // namespace ferno
