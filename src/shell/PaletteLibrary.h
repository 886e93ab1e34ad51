#pragma once

#include "base/NotificationCenter.h"
#include "base/ObservableValue.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "libraries/PaletteManager.h"
#include "model/Artwork.h"
#include "model/Palette.h"
#include "shell/MenuPaletteLibrary.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace ferno {

// A document's palette library as the window, the menus and the commands use
// it: the document's PaletteManager (built-ins, the user's palette folder,
// favourites, swatch edits with their undo steps) behind the menus' view.
// The manager's structure notices go out as "paletteStructureChanged" on the
// notification center, so an indexed artwork follows its palette.
//
// Beside the list it keeps the document palette: the generated palette of
// the colours found in the artwork ("Artwork Colors"), which takes its place
// in the list under a fixed id once the window puts it there.
class PaletteLibrary : public MenuPaletteLibrary {
    // First, so the members below can refer to it.
    PaletteManager manager_;

public:
    static constexpr Uuid documentPaletteID = PaletteManager::documentPaletteID;
    static constexpr const char* documentPaletteName = PaletteManager::documentPaletteName;

    // Built-ins only: no folder, no stored favourites, no notices.
    PaletteLibrary();
    PaletteLibrary(PaletteManager::Services services, NotificationCenter* notifications);
    PaletteLibrary(const PaletteLibrary&) = delete;
    PaletteLibrary& operator=(const PaletteLibrary&) = delete;

    PaletteManager& manager() { return manager_; }
    const PaletteManager& manager() const { return manager_; }

    void addPalette(Palette palette) override;
    std::vector<std::string> paletteNames() const override;
    void selectPalette(std::size_t position) override;
    void sortActivePalette(PaletteSortOrder order) override;
    bool importPaletteFile(const std::filesystem::path& file) override { return manager_.importPaletteFile(file); }
    bool importPaletteFromImage(const std::filesystem::path& file) override
    {
        return manager_.importPaletteFromImage(file);
    }
    bool indexPaintingEnabled() const override { return manager_.indexPaintingEnabled(); }

    const std::vector<Palette>& palettes() const { return manager_.palettes(); }
    // The active entry's index; none when it lies outside the list.
    std::optional<int> activeIndex() const;
    // Told whenever activeIndex takes another value.
    Signal<> activeIndexChanged;

    // Puts the palette at the position (clamped to the list's end). The
    // active palette stays the same one, so its index moves with it.
    void insertPalette(Palette palette, std::size_t position);
    // Puts back a list and choice taken earlier (an undo): the list whole,
    // then the active index when it lies inside it.
    void restorePalettes(std::vector<Palette> palettes, std::optional<int> activeIndex);

    // The active palette: the list's entry at activeIndex; for the document
    // palette's entry, the document palette itself (the list's copy may lag).
    std::optional<Palette> activePalette() const { return manager_.activePalette(); }
    // The first swatch of the active palette equal to the colour on all four
    // channels; none without an active palette or such a swatch.
    std::optional<int> swatchIndex(PixelColor color) const { return manager_.indexInActivePalette(color); }
    // The swatch showing the current foreground colour.
    ObservableValue<std::optional<int>>& highlightedSwatchIndex;

    // ---- The document palette -------------------------------------------------
    const std::optional<Palette>& documentPalette() const { return manager_.documentPalette(); }
    // The artwork's colours as the colour scan gathers them for the document
    // palette (at most ArtworkColorScan::maxColors).
    static std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork);
    // See PaletteManager::setArtworkColorsPalette and saveArtworkColorsPalette.
    void setArtworkColorsPalette(const std::vector<PixelColor>& colors) { manager_.setArtworkColorsPalette(colors); }
    void saveArtworkColorsAsPalette() { manager_.saveArtworkColorsPalette(); }

private:
    void activeIndexMayHaveChanged();

    NotificationCenter* notifications_ = nullptr;
    std::optional<int> lastActive_;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
