/*
 * Passes list operations on to the palette manager, converting between the positions callers use
 * and the manager's int index, where a value outside the list means that no palette is active. It
 * listens to the manager's index and list signals and reduces them to one signal that fires only
 * when the visible active index differs from the last one seen. Structure notices are forwarded to
 * the notification center when there is one.
 */
#include "shell/PaletteLibrary.h"

#include "canvas/ArtworkColorScan.h"
#include "documents/CommandNames.h"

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
    // Both signals matter because activeIndex() depends on the index and on the list's size: with
    // index 5, a list shrinking from six palettes to four turns the result from 5 to none though
    // the index itself stays.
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
    // Stored before telling, so a listener that changes the palette again is compared with the new
    // value.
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
    // The range test comes before the cast, so only a position inside the list reaches the
    // manager.
    if (position < palettes().size()) manager_.selectPalette(static_cast<int>(position));
}

void PaletteLibrary::restorePalettes(std::vector<Palette> palettes, std::optional<int> activeIndex)
{
    // Has to be worked out before the list is moved away in the next statement.
    const bool inside = activeIndex && *activeIndex >= 0 && static_cast<std::size_t>(*activeIndex) < palettes.size();
    manager_.replacePalettes(std::move(palettes), inside ? *activeIndex : -1);
    // Set once the new list is in, so that no palette is active whatever replacePalettes chose
    // when given -1.
    if (!inside) manager_.activePaletteIndex.set(-1);
}

void PaletteLibrary::insertPalette(Palette palette, std::size_t position)
{
    // Capped only so that the cast to int cannot overflow; the list's size is not looked at here.
    const auto at = std::min<std::size_t>(position, std::numeric_limits<int>::max());
    manager_.insertPalette(std::move(palette), static_cast<int>(at));
}

std::vector<PixelColor> PaletteLibrary::uniqueArtworkColors(const Artwork& artwork)
{
    // The qualifier is needed: inside the class the plain name finds this one-argument member,
    // which hides the free function.
    return ferno::uniqueArtworkColors(artwork, ArtworkColorScan::maxColors);
}

void PaletteLibrary::sortActivePalette(PaletteSortOrder order)
{
    // The menu bar sorts without the artwork, so Ratio changes nothing.
    manager_.sortActivePalette(order, nullptr);
}

} // namespace ferno
