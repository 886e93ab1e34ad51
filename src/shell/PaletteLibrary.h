#pragma once

#include "base/ObservableValue.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "model/Artwork.h"
#include "model/Palette.h"
#include "shell/MenuPaletteLibrary.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace ferno {

// The palettes a document's window offers besides the artwork's own: what
// "Palette..." imports into and what the palette menus act on. Imported
// palettes are appended and become the active one. Kept in memory with the
// document's window; it has no history of its own, so its changes record no
// undo step until the palette panel brings one.
//
// Beside the list it holds the document palette: the generated palette of
// the colours found in the artwork ("Artwork Colors"), which takes its place
// in the list under a fixed id once the window puts it there.
class PaletteLibrary : public MenuPaletteLibrary {
public:
    // The fixed id of the document palette: 00000000-0000-0000-0000-A00000000001.
    static constexpr Uuid documentPaletteID {Uuid::Bytes {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0, 0, 0, 0, 0x01}};
    static constexpr const char* documentPaletteName = "Artwork Colors";

    PaletteLibrary() = default;
    PaletteLibrary(const PaletteLibrary&) = delete;
    PaletteLibrary& operator=(const PaletteLibrary&) = delete;

    void addPalette(Palette palette) override;
    std::vector<std::string> paletteNames() const override;
    void selectPalette(std::size_t position) override;
    void sortActivePalette(PaletteSortOrder order) override;
    bool indexPaintingEnabled() const override { return false; }

    const std::vector<Palette>& palettes() const { return palettes_; }
    std::optional<int> activeIndex() const { return activeIndex_; }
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
    std::optional<Palette> activePalette() const;
    // The first swatch of the active palette equal to the colour on all four
    // channels; none without an active palette or such a swatch.
    std::optional<int> swatchIndex(PixelColor color) const;
    // The swatch showing the current foreground colour.
    ObservableValue<std::optional<int>> highlightedSwatchIndex;

    // ---- The document palette -------------------------------------------------
    static std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork);
    const std::optional<Palette>& documentPalette() const { return documentPalette_; }
    // Makes or updates the document palette from the artwork's colours. None
    // stays none for no colours; the same colours change nothing; otherwise
    // the palette keeps its order and gains the colours it lacks, up to
    // Palette::maxColors. Its entry in the list follows.
    void setArtworkColorsPalette(std::vector<PixelColor> colors);
    // Keeps the document palette as a palette of its own: a copy under a
    // new id, named "Artwork Colors", appended and made active. Nothing
    // without a document palette.
    void saveArtworkColorsAsPalette();

private:
    void setActiveIndex(std::optional<int> index);

    std::vector<Palette> palettes_;
    std::optional<int> activeIndex_;
    std::optional<Palette> documentPalette_;
};

} // namespace ferno
