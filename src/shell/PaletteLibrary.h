#pragma once

#include "shell/MenuPaletteLibrary.h"

#include <optional>
#include <vector>

namespace ferno {

// A window's palette library until the preset libraries exist: kept in
// memory with the window. Palettes are appended and become the active one;
// sorting reorders the active palette's swatches (no undo step yet).
class PaletteLibrary : public MenuPaletteLibrary {
public:
    std::vector<std::string> paletteNames() const override;
    void selectPalette(std::size_t position) override;
    void addPalette(Palette palette) override;
    void sortActivePalette(PaletteSortOrder order) override;
    bool indexPaintingEnabled() const override { return false; }

    const std::vector<Palette>& palettes() const { return palettes_; }
    std::optional<int> activeIndex() const { return activeIndex_; }

private:
    std::vector<Palette> palettes_;
    std::optional<int> activeIndex_;
};

} // namespace ferno
