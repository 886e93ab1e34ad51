#pragma once

// The focused document's palette library as the Artwork menu's Palette
// Management and Mode submenus use it.

#include "libraries/PaletteSortOrder.h"
#include "model/Palette.h"

#include <filesystem>

#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class MenuPaletteLibrary {
public:
    virtual ~MenuPaletteLibrary() = default;
    // The palettes' names in list order.
    virtual std::vector<std::string> paletteNames() const = 0;
    // Makes the palette at the position active; outside the list, nothing.
    virtual void selectPalette(std::size_t position) = 0;
    // Appends the palette and makes it active.
    virtual void addPalette(Palette palette) = 0;
    // Import a palette from GIMP palette text, or from the colours of a
    // picture; false when the file gave no palette (nothing changes).
    virtual bool importPaletteFile(const std::filesystem::path& file) = 0;
    virtual bool importPaletteFromImage(const std::filesystem::path& file) = 0;
    // Reorders the active palette's swatches, recording one undo step named
    // paletteSortStepName(order).
    virtual void sortActivePalette(PaletteSortOrder order) = 0;
    virtual bool indexPaintingEnabled() const = 0;
};

// The empty palette "New Palette..." adds: a fresh id, "Custom Palette",
// no colours, an empty (present) original order.
Palette newCustomPalette();

} // namespace ferno
