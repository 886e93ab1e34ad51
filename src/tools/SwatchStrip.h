#pragma once

// The strip of colours the swatch tool collected: 16 fixed slots showing the
// tool manager's swatch colours in the chosen sort order, a marking of
// colours that only the strip shows, removal of one colour, the foreground
// colour from a double-click and the handle that sets how many slots are in
// use. Every index here is a position in the collected list, never a slot.
// Only the foreground change records a step (the tool manager's own). Main
// thread only.

#include "base/Signal.h"
#include "model/PixelColor.h"
#include "tools/ModifierFlags.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace ferno {

class ToolManager;

namespace swatchStrip {

inline constexpr int slotCount = 16;
inline constexpr double cellSize = 16;
inline constexpr double gap = 1;
inline constexpr double handleWidth = 7;
// One slot and its gap: the handle moves one slot per this many points.
inline constexpr double pitch = cellSize + gap;

// The handle's leading edge for a slot count, from the leading edge of the
// row of slots: on the boundary after the last slot in use.
constexpr double handlePosition(int visibleCount)
{
    return pitch * visibleCount - gap - 1;
}

} // namespace swatchStrip

// The indices of `colors` in display order for a sort key ("Red", "Green",
// "Blue", "Hue", "Saturation", "Value"; any other text keeps collection
// order). The saturation ordering is not transitive, so the order is the
// one a stable insertion sort gives; lists of 64 or more use a stable merge
// sort.
std::vector<int> swatchDisplayOrder(const std::vector<PixelColor>& colors, std::string_view sortBy);

class SwatchStripModel {
public:
    explicit SwatchStripModel(ToolManager& tools);
    SwatchStripModel(const SwatchStripModel&) = delete;
    SwatchStripModel& operator=(const SwatchStripModel&) = delete;

    std::vector<int> displayOrder() const;
    // The index of the colour shown in slot p, or none for an empty slot or
    // one outside the strip.
    std::optional<int> colorIndexAtSlot(int slot) const;
    // Only a slot holding a colour is drawn selected.
    bool isSlotSelected(int slot) const;

    // A single click on a slot's colour (none for an empty slot): Option
    // removes it; Shift with an anchor marks the range from the anchor;
    // Command toggles one mark; a plain click sets or clears the anchor.
    void click(std::optional<int> index, ModifierFlags modifiers);
    // The foreground colour becomes the colour, alpha included.
    void doubleClick(std::optional<int> index);
    // Removes the colour and clears the whole selection, so no mark moves to
    // a neighbour (Option-click and "Delete Swatch").
    void removeColor(int index);

    // t: horizontal movement since the press, in points (negative leftward).
    void dragHandleChanged(double t);
    void dragHandleEnded() { handleDragStart_.reset(); }
    bool isDraggingHandle() const { return handleDragStart_.has_value(); }

    const std::optional<int>& selectedColorIndex() const { return anchor_; }
    const std::set<int>& selectedSwatchIndices() const { return marked_; }

    // Told after the selection changed (the colours' own changes come from
    // the tool manager).
    Signal<> selectionChanged;

private:
    void colorsChanged();

    ToolManager& tools_;
    std::optional<int> handleDragStart_;
    std::optional<int> anchor_;
    std::set<int> marked_;
    std::size_t colorCount_;
    ScopedConnection watch_;
};

} // namespace ferno
