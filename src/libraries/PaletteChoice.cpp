/*
 * Finds a palette by id and makes it active through its position in the list.
 */
#include "libraries/PaletteChoice.h"

#include "libraries/PaletteManager.h"

#include <algorithm>

namespace ferno {

bool selectPaletteWithId(PaletteManager& manager, const Uuid& id)
{
    const auto& list = manager.palettes();
    const auto it = std::ranges::find(list, id, &Palette::id);
    if (it == list.end()) return false;
    manager.selectPalette(static_cast<int>(it - list.begin()));
    return true;
}

bool choosePalette(PaletteManager& manager, const Palette& palette)
{
    if (selectPaletteWithId(manager, palette.id)) return true;
    if (palette.id != PaletteManager::documentPaletteID) return false;
    // insertPalette() moves the active index along with its palette, so the new front entry still
    // has to be selected, which also clears the old swatch selection.
    manager.insertPalette(palette, 0);
    manager.selectPalette(0);
    return true;
}

} // namespace ferno
