/*
 * Builds the context menus of palette swatches as lists of rows, and does the small arithmetic
 * behind inserting empty slots in bulk. An ordinary swatch and an empty slot each have their own
 * builder, and both take their slot rows from emptySlotRows. A row appears when its callback is
 * set and the cell's state allows it, so the menu follows what the grid model offers. Nothing is
 * kept between calls: the rows carry copies of the callbacks, which run only when a row is chosen.
 */
#include "panels/palette/SwatchMenus.h"

#include <algorithm>

namespace ferno {

namespace {

StyledMenuRow row(std::string title, const char* icon, std::function<void()> action, bool destructive = false)
{
    StyledMenuRow r;
    r.title = std::move(title);
    r.icon = icon;
    r.iconSize = 11;
    r.isDestructive = destructive;
    r.action = std::move(action);
    return r;
}

const std::string ellipsis = "\xE2\x80\xA6";

} // namespace

// Counts the cells after this one in its row. With 8 columns, index 2 gives next = 3 and 5 slots;
// index 7 wraps next to 0, and the last modulo turns 8 into 0. Adding columns before the second
// modulo keeps next non-negative for a negative index.
int emptySlotsToEndOfRow(int columns, int columnIndex)
{
    if (columns < 1) return 0;
    const int next = ((columnIndex + 1) % columns + columns) % columns;
    return (columns - next) % columns;
}

std::vector<StyledMenuRow> emptySlotRows(
    const PaletteGridCell& cell, const SwatchCallbacks& cb, const SwatchMenuActions& actions)
{
    std::vector<StyledMenuRow> rows;
    if (cb.onInsertEmptySlot) rows.push_back(row("Insert Empty Slot After", "plus.square.dashed", cb.onInsertEmptySlot));
    if (cb.onInsertEmptySlotsBulk) {
        const int c = cell.gridColumns;
        // Copied so that the row actions stay valid after cb, which is only a reference, has gone.
        const auto bulk = cb.onInsertEmptySlotsBulk;
        // Without a known column count no row sizes can be worked out, so only the custom count is
        // offered.
        if (c < 1) {
            rows.push_back(row("Insert Empty Slots After" + ellipsis, "empty.swatch.1.row", actions.showBulkInsert));
        } else {
            const int n = emptySlotsToEndOfRow(c, cell.gridColumnIndex);
            // A swatch in the last column has nothing to fill, so the row is left out.
            if (n >= 1) {
                StyledMenuRow fill = row("Fill to End of Row (" + std::to_string(n) + ")", "arrow.down.app.dashed",
                    [bulk, n] { bulk(n); });
                fill.iconRotationDegrees = -90;
                rows.push_back(std::move(fill));
            }
            rows.push_back(row("Add Row (" + std::to_string(c) + ")", "empty.swatch.1.row", [bulk, c] { bulk(c); }));
            rows.push_back(
                row("Add 3 Rows (" + std::to_string(3 * c) + ")", "empty.swatch.3.rows", [bulk, c] { bulk(3 * c); }));
            rows.push_back(row("Custom" + ellipsis, "slider.horizontal.3", actions.showBulkInsert));
        }
    }
    if (cb.onDeleteAllEmptySlots) rows.push_back(row("Delete All Empty Slots", "trash.fill", cb.onDeleteAllEmptySlots, true));
    return rows;
}

std::vector<StyledMenuRow> swatchMenuRows(
    const PaletteGridCell& cell, const SwatchCallbacks& cb, const SwatchMenuActions& actions)
{
    std::vector<StyledMenuRow> rows;
    rows.push_back(row("Copy Hex", "doc.on.doc", actions.copyHex));
    if (cb.onRename) rows.push_back(row("Rename...", "pencil", actions.beginRename));
    if (cb.onEditColor && cell.hasEditPaletteManager && !cell.isLocked)
        rows.push_back(row("Edit Color...", "paintpalette", actions.beginEdit));
    const auto& label = cell.rampRangeLabel;
    if (cb.onGenerateRamp && label) {
        rows.push_back(styledMenuDivider());
        rows.push_back(row("Generate Ramp (" + *label + ")", "paintbrush.pointed", cb.onGenerateRamp));
    }
    if (cb.onGradientReplace && label) {
        rows.push_back(styledMenuDivider());
        rows.push_back(row("Gradient (" + *label + ")", "rectangle.righthalf.inset.filled", cb.onGradientReplace));
        // Offered only alongside the plain gradient row, whose divider it shares.
        if (cb.onGradientReplaceByHue)
            rows.push_back(row("Gradient by Hue (" + *label + ")", "circle.lefthalf.filled", cb.onGradientReplaceByHue));
    }
    // Each of these callbacks yields at least one row, so the divider is never left without rows
    // below it.
    if (cb.onInsertEmptySlot || cb.onInsertEmptySlotsBulk || cb.onDeleteAllEmptySlots) {
        rows.push_back(styledMenuDivider());
        for (StyledMenuRow& r : emptySlotRows(cell, cb, actions)) rows.push_back(std::move(r));
    }
    if (!cell.isLocked) {
        rows.push_back(styledMenuDivider());
        // With two or more selected, one row deletes them together; otherwise the row acts on this
        // swatch alone.
        if (cell.multiSelectCount >= 2 && cb.onDeleteMultiple)
            rows.push_back(
                row("Delete " + std::to_string(cell.multiSelectCount) + " Swatches", "trash", cb.onDeleteMultiple, true));
        else
            rows.push_back(row("Delete", "trash", cb.onDelete, true));
    }
    return rows;
}

std::vector<StyledMenuRow> emptySlotMenuRows(
    const PaletteGridCell& cell, const SwatchCallbacks& cb, const SwatchMenuActions& actions)
{
    std::vector<StyledMenuRow> rows = emptySlotRows(cell, cb, actions);
    if (cb.onDeleteEmptySlot) {
        rows.push_back(styledMenuDivider());
        rows.push_back(row("Delete Empty Slot", "trash", cb.onDeleteEmptySlot, true));
    }
    return rows;
}

int steppedBulkInsertCount(int count, int step)
{
    // Added in a wider type so that a count near the int limit cannot overflow before it is
    // clamped.
    const long long next = static_cast<long long>(count) + step;
    return int(std::clamp<long long>(next, minBulkInsertCount, maxBulkInsertCount));
}

std::string bulkInsertLabel(int count)
{
    return std::to_string(count) + " slot" + (count == 1 ? "" : "s");
}

} // namespace ferno
