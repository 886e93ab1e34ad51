#include "shell/PaletteLibrary.h"

#include "canvas/ArtworkColorScan.h"
#include "documents/CommandNames.h"

#include <algorithm>
#include <limits>

namespace ferno {

PaletteLibrary::PaletteLibrary()
    : PaletteLibrary(PaletteManager::Services {}, nullptr)
{
}

PaletteLibrary::PaletteLibrary(PaletteManager::Services services, NotificationCenter* notifications)
    : manager_(std::move(services))
    , highlightedSwatchIndex(manager_.highlightedSwatchIndex)
    , notifications_(notifications)
    , lastActive_(activeIndex())
{
    const auto follow = [this] { activeIndexMayHaveChanged(); };
    connections_.emplace_back(manager_.activePaletteIndex.changed, manager_.activePaletteIndex.changed.connect(follow));
    connections_.emplace_back(manager_.palettes.changed, manager_.palettes.changed.connect(follow));
    connections_.emplace_back(manager_.structureChanged, manager_.structureChanged.connect([this] {
        if (notifications_) notifications_->post(std::string(command::paletteStructureChanged));
    }));
}

void PaletteLibrary::activeIndexMayHaveChanged()
{
    const auto now = activeIndex();
    if (now == lastActive_) return;
    lastActive_ = now;
    activeIndexChanged();
}

std::optional<int> PaletteLibrary::activeIndex() const
{
    const int i = manager_.activePaletteIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= manager_.palettes().size()) return std::nullopt;
    return i;
}

void PaletteLibrary::addPalette(Palette palette)
{
    manager_.addPalette(std::move(palette));
}

std::vector<std::string> PaletteLibrary::paletteNames() const
{
    std::vector<std::string> names;
    names.reserve(palettes().size());
    for (const Palette& p : palettes()) names.push_back(p.name);
    return names;
}

void PaletteLibrary::selectPalette(std::size_t position)
{
    if (position < palettes().size()) manager_.selectPalette(static_cast<int>(position));
}

void PaletteLibrary::restorePalettes(std::vector<Palette> palettes, std::optional<int> activeIndex)
{
    const bool inside = activeIndex && *activeIndex >= 0 && static_cast<std::size_t>(*activeIndex) < palettes.size();
    manager_.replacePalettes(std::move(palettes), inside ? *activeIndex : -1);
    if (!inside) manager_.activePaletteIndex.set(-1);
}

void PaletteLibrary::insertPalette(Palette palette, std::size_t position)
{
    const auto at = std::min<std::size_t>(position, std::numeric_limits<int>::max());
    manager_.insertPalette(std::move(palette), static_cast<int>(at));
}

std::vector<PixelColor> PaletteLibrary::uniqueArtworkColors(const Artwork& artwork)
{
    return ferno::uniqueArtworkColors(artwork);
}

void PaletteLibrary::saveArtworkColorsAsPalette()
{
    if (!documentPalette()) return;
    Palette copy = *documentPalette();
    copy.id = Uuid::random(); // its own palette from now on, not the generated one
    copy.name = documentPaletteName;
    copy.isLocked = false;
    addPalette(std::move(copy));
}

void PaletteLibrary::setArtworkColorsPalette(std::vector<PixelColor> colors)
{
    if (colors.size() > Palette::maxColors) colors.resize(Palette::maxColors);
    std::optional<Palette> palette = documentPalette();
    if (!palette) {
        if (colors.empty()) return;
        palette = Palette(documentPaletteName, std::move(colors), true);
        palette->id = documentPaletteID;
    } else {
        if (palette->colors == colors) return;
        for (const PixelColor& color : colors) {
            if (palette->colors.size() >= Palette::maxColors) break;
            if (std::ranges::find(palette->colors, color) != palette->colors.end()) continue;
            palette->colors.push_back(color);
            palette->isCustomColor.push_back(false);
            if (palette->originalColors) palette->originalColors->push_back(color);
        }
    }
    manager_.setDocumentPalette(std::move(palette));
}

void PaletteLibrary::sortActivePalette(PaletteSortOrder order)
{
    const auto index = activeIndex();
    if (!index) return;
    Palette palette = palettes()[static_cast<std::size_t>(*index)];
    if (palette.isLocked) return;
    switch (order) {
    case PaletteSortOrder::index: palette.restoreOriginalOrder(); break;
    case PaletteSortOrder::red: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByRed)); break;
    case PaletteSortOrder::green: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByGreen)); break;
    case PaletteSortOrder::blue: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByBlue)); break;
    case PaletteSortOrder::hue: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByHueStep)); break;
    case PaletteSortOrder::saturation:
        palette.sortColors(Palette::byColor(PixelColor::sortsBeforeBySaturationAndHue));
        break;
    case PaletteSortOrder::value: palette.sortColors(Palette::byColor(PixelColor::sortsBeforeByLuminance)); break;
    // Custom and ratio orders need the artwork's usage counts, which this
    // library does not see.
    case PaletteSortOrder::custom:
    case PaletteSortOrder::ratio: return;
    }
    if (palette != palettes()[static_cast<std::size_t>(*index)]) manager_.updatePalette(*index, std::move(palette));
}

} // namespace ferno
