#pragma once

#include "model/Palette.h"

#include <optional>
#include <vector>

namespace ferno {

// The palettes a document's window offers besides the artwork's own: what
// "Palette..." imports into. Imported palettes are appended and become the
// active one. Kept in memory with the document's window; no undo step.
class PaletteLibrary {
public:
    void addPalette(Palette palette)
    {
        palettes_.push_back(std::move(palette));
        activeIndex_ = static_cast<int>(palettes_.size()) - 1;
    }
    const std::vector<Palette>& palettes() const { return palettes_; }
    std::optional<int> activeIndex() const { return activeIndex_; }

private:
    std::vector<Palette> palettes_;
    std::optional<int> activeIndex_;
};

} // namespace ferno
