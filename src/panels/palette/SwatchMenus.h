#pragma once

// The rows of a palette cell's right-click menus: the swatch menu of a
// colour and the menu of an empty slot. A row whose callback the grid did
// not give is left out. The cell's own actions (copying the hex, opening a
// popover) come in as `SwatchMenuActions`.

#include "kit/MenuModels.h"
#include "panels/palette/PaletteGridModel.h"

#include <functional>
#include <string>
#include <vector>

namespace ferno {

struct SwatchMenuActions {
    std::function<void()> copyHex;
    std::function<void()> beginRename;
    std::function<void()> beginEdit;
    std::function<void()> showBulkInsert;
};

// Empty slots that fill the grid row after the cell: (C − ((col + 1) mod C)) mod C.
int emptySlotsToEndOfRow(int columns, int columnIndex);
std::vector<StyledMenuRow> emptySlotRows(
    const PaletteGridCell& cell, const SwatchCallbacks& callbacks, const SwatchMenuActions& actions);
std::vector<StyledMenuRow> swatchMenuRows(
    const PaletteGridCell& cell, const SwatchCallbacks& callbacks, const SwatchMenuActions& actions);
std::vector<StyledMenuRow> emptySlotMenuRows(
    const PaletteGridCell& cell, const SwatchCallbacks& callbacks, const SwatchMenuActions& actions);

// The bulk-insert stepper: 1...64, reading "1 slot" or "N slots".
inline constexpr int minBulkInsertCount = 1;
inline constexpr int maxBulkInsertCount = 64;
inline constexpr int defaultBulkInsertCount = 5;
int steppedBulkInsertCount(int count, int step);
std::string bulkInsertLabel(int count);

} // namespace ferno
