#include "shell/PaletteLibrary.h"

namespace ferno {

std::vector<std::string> PaletteLibrary::paletteNames() const
{
    std::vector<std::string> names;
    names.reserve(palettes_.size());
    for (const Palette& p : palettes_) names.push_back(p.name);
    return names;
}

void PaletteLibrary::selectPalette(std::size_t position)
{
    if (position < palettes_.size()) activeIndex_ = static_cast<int>(position);
}

void PaletteLibrary::sortActivePalette(PaletteSortOrder order)
{
    if (!activeIndex_) return;
    Palette& palette = palettes_[static_cast<std::size_t>(*activeIndex_)];
    if (palette.isLocked) return;
    switch (order) {
    case PaletteSortOrder::index: palette.restoreOriginalOrder(); return;
    case PaletteSortOrder::red: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByRed)); return;
    case PaletteSortOrder::green: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByGreen)); return;
    case PaletteSortOrder::blue: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByBlue)); return;
    case PaletteSortOrder::hue: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByHueStep)); return;
    case PaletteSortOrder::saturation:
        palette.sortColors(Palette::byColor(PixelColor::sortsBeforeBySaturationAndHue));
        return;
    case PaletteSortOrder::value: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByLuminance)); return;
    // Custom and ratio orders need the artwork's usage counts, which this
    // library does not see.
    case PaletteSortOrder::custom:
    case PaletteSortOrder::ratio: return;
    }
}

} // namespace ferno
