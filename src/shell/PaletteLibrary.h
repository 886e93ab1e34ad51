#pragma once

#include "model/Palette.h"
#include "shell/MenuPaletteLibrary.h"

#include <optional>
#include <vector>

namespace ferno {

// The palettes a document's window offers besides the artwork's own: what
// "Palette..." imports into and what the palette menus act on. Imported
// palettes are appended and become the active one. Kept in memory with the
// document's window; it has no history of its own, so its changes record no
// undo step until the palette panel brings one.
class PaletteLibrary : public MenuPaletteLibrary {
public:
    void addPalette(Palette palette) override
    {
        palettes_.push_back(std::move(palette));
        activeIndex_ = static_cast<int>(palettes_.size()) - 1;
    }
    std::vector<std::string> paletteNames() const override;
    void selectPalette(std::size_t position) override;
    void sortActivePalette(PaletteSortOrder order) override;
    bool indexPaintingEnabled() const override { return false; }

    const std::vector<Palette>& palettes() const { return palettes_; }
    std::optional<int> activeIndex() const { return activeIndex_; }

private:
    std::vector<Palette> palettes_;
    std::optional<int> activeIndex_;
};

} // namespace ferno
