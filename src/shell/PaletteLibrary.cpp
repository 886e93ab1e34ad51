#include "shell/PaletteLibrary.h"

#include "canvas/ArtworkColorScan.h"

#include <algorithm>

namespace ferno {

void PaletteLibrary::addPalette(Palette palette)
{
    palettes_.push_back(std::move(palette));
    setActiveIndex(static_cast<int>(palettes_.size()) - 1);
}

std::vector<std::string> PaletteLibrary::paletteNames() const
{
    std::vector<std::string> names;
    names.reserve(palettes_.size());
    for (const Palette& p : palettes_) names.push_back(p.name);
    return names;
}

void PaletteLibrary::selectPalette(std::size_t position)
{
    if (position < palettes_.size()) setActiveIndex(static_cast<int>(position));
}

void PaletteLibrary::setActiveIndex(std::optional<int> index)
{
    if (index == activeIndex_) return;
    activeIndex_ = index;
    activeIndexChanged();
}

void PaletteLibrary::restorePalettes(std::vector<Palette> palettes, std::optional<int> activeIndex)
{
    palettes_ = std::move(palettes);
    const bool inside = activeIndex && *activeIndex >= 0 && static_cast<std::size_t>(*activeIndex) < palettes_.size();
    setActiveIndex(inside ? activeIndex : std::nullopt);
}

void PaletteLibrary::insertPalette(Palette palette, std::size_t position)
{
    position = std::min(position, palettes_.size());
    palettes_.insert(palettes_.begin() + static_cast<std::ptrdiff_t>(position), std::move(palette));
    if (activeIndex_ && static_cast<std::size_t>(*activeIndex_) >= position) setActiveIndex(*activeIndex_ + 1);
}

std::optional<Palette> PaletteLibrary::activePalette() const
{
    if (!activeIndex_ || *activeIndex_ < 0 || static_cast<std::size_t>(*activeIndex_) >= palettes_.size())
        return std::nullopt;
    const Palette& entry = palettes_[static_cast<std::size_t>(*activeIndex_)];
    if (entry.id == documentPaletteID && documentPalette_) return documentPalette_;
    return entry;
}

std::optional<int> PaletteLibrary::swatchIndex(PixelColor color) const
{
    const auto palette = activePalette();
    if (!palette) return std::nullopt;
    const auto it = std::ranges::find(palette->colors, color);
    if (it == palette->colors.end()) return std::nullopt;
    return static_cast<int>(it - palette->colors.begin());
}

std::vector<PixelColor> PaletteLibrary::uniqueArtworkColors(const Artwork& artwork)
{
    return ferno::uniqueArtworkColors(artwork);
}

void PaletteLibrary::saveArtworkColorsAsPalette()
{
    if (!documentPalette_) return;
    Palette copy = *documentPalette_;
    copy.id = Uuid::random(); // its own palette from now on, not the generated one
    copy.name = documentPaletteName; // capped at Palette::maxColors when made
    addPalette(std::move(copy));
}

void PaletteLibrary::setArtworkColorsPalette(std::vector<PixelColor> colors)
{
    if (colors.size() > Palette::maxColors) colors.resize(Palette::maxColors);
    if (!documentPalette_) {
        if (colors.empty()) return;
        Palette palette(documentPaletteName, std::move(colors));
        palette.id = documentPaletteID;
        documentPalette_ = std::move(palette);
    } else {
        Palette& palette = *documentPalette_;
        if (palette.colors == colors) return;
        for (const PixelColor& color : colors) {
            if (palette.colors.size() >= Palette::maxColors) break;
            if (std::ranges::find(palette.colors, color) != palette.colors.end()) continue;
            palette.colors.push_back(color);
            palette.isCustomColor.push_back(false);
            if (palette.originalColors) palette.originalColors->push_back(color);
        }
    }
    for (Palette& entry : palettes_)
        if (entry.id == documentPaletteID) entry = *documentPalette_;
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
