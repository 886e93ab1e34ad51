#include "shell/PaletteLibrary.h"

namespace ferno {

std::vector<std::string> PaletteLibrary::paletteNames() const
{
    std::vector<std::string> names;
    for (const auto& p : palettes_) names.push_back(p.name);
    return names;
}

void PaletteLibrary::selectPalette(std::size_t position)
{
    if (position < palettes_.size()) activeIndex_ = static_cast<int>(position);
}

void PaletteLibrary::addPalette(Palette palette)
{
    palettes_.push_back(std::move(palette));
    activeIndex_ = static_cast<int>(palettes_.size()) - 1;
}

void PaletteLibrary::sortActivePalette(PaletteSortOrder order)
{
    if (!activeIndex_ || palettes_[*activeIndex_].isLocked) return;
    Palette& palette = palettes_[*activeIndex_];
    switch (order) {
    case PaletteSortOrder::hue:
        palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByHueStep));
        break;
    case PaletteSortOrder::value:
        palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByLuminance));
        break;
    default:
        break;
    }
}

} // namespace ferno
