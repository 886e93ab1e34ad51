#include "editor/PaletteSync.h"

#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"
#include "history/HistoryManager.h"
#include "model/ColorModeConverter.h"
#include "model/PaletteIndexPlanes.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

bool sameCelPixels(const Artwork& a, const Artwork& b)
{
    if (a.frames.size() != b.frames.size()) return false;
    for (std::size_t f = 0; f < a.frames.size(); ++f) {
        const auto& before = a.frames[f].traces;
        const auto& after = b.frames[f].traces;
        if (before.size() != after.size()) return false;
        for (auto i = before.begin(), j = after.begin(); i != before.end(); ++i, ++j) {
            if (i->first != j->first) return false;
            const PixelBuffer& x = i->second.image;
            const PixelBuffer& y = j->second.image;
            if (x.sharesPixelsWith(y)) continue;
            if (!std::ranges::equal(x.pixels(), y.pixels())) return false;
        }
    }
    return true;
}

PixelColor greyOf(PixelColor color)
{
    const auto grey = static_cast<std::uint8_t>((int(color.r) + int(color.g) + int(color.b)) / 3);
    return {grey, grey, grey, color.a};
}

} // namespace

std::optional<Palette> activeArtworkPalette(const Artwork& artwork)
{
    const auto index = artwork.activePaletteIndex;
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= artwork.palettes.size()) return std::nullopt;
    return artwork.palettes[static_cast<std::size_t>(*index)];
}

void PaletteSync::syncDocumentPalette()
{
    const auto palette = activeArtworkPalette(document_.shownArtwork());
    const auto& list = palettes_.palettes();
    if (!palette) {
        palettes_.setArtworkColorsPalette(PaletteLibrary::uniqueArtworkColors(document_.shownArtwork()));
        const auto& generated = palettes_.documentPalette();
        if (!generated) return;
        const auto slot = std::ranges::find(list, PaletteLibrary::documentPaletteID, &Palette::id);
        if (slot != list.end()) {
            palettes_.selectPalette(static_cast<std::size_t>(slot - list.begin()));
        } else {
            palettes_.insertPalette(*generated, 0);
            palettes_.selectPalette(0);
        }
        return;
    }

    const auto found = std::ranges::find(list, palette->id, &Palette::id);
    if (found != list.end())
        palettes_.selectPalette(static_cast<std::size_t>(found - list.begin()));
    else
        // Writing the palette's file belongs to the palette library's files.
        palettes_.addPalette(*palette);

    // Selecting may have written the library's copy into the document: take
    // the artwork's palette as it is now.
    FernoFileDocument shown = document_.artwork();
    if (shown.artwork.colorMode != ColorMode::indexed) return;
    const auto current = activeArtworkPalette(shown.artwork);
    if (!current) return;
    // A stroke still being folded in is in its pixels, not yet in its planes.
    ColorModeConverter::syncIndexPlanes(shown.artwork);
    ColorModeConverter::recolorIndexedCels(shown.artwork, *current);
    // Cels that already show the palette stay as they are: showing a
    // document must not make it dirty.
    if (sameCelPixels(shown.artwork, document_.shownArtwork())) return;
    document_.clearSilentArtwork(std::move(shown));
}

void PaletteSync::colorModeDidChange(ColorMode mode)
{
    switch (mode) {
    case ColorMode::indexed:
        syncDocumentPalette();
        return;
    case ColorMode::grayscale:
        tools_.setForegroundColor(greyOf(tools_.foregroundColor()));
        tools_.setBackgroundColor(greyOf(tools_.backgroundColor()));
        return;
    case ColorMode::rgba:
        return;
    }
}

void PaletteSync::foregroundColorDidChange(PixelColor color)
{
    // The text tool's share (recolouring text being edited) comes with the
    // text tool.
    palettes_.highlightedSwatchIndex.set(palettes_.swatchIndex(color));
}

void PaletteSync::paletteChoiceDidChange()
{
    const auto chosen = palettes_.activePalette();
    if (!chosen || chosen->id == PaletteLibrary::documentPaletteID) return;
    FernoFileDocument shown = document_.artwork();
    if (activeArtworkPalette(shown.artwork) == chosen) return;
    const auto before = std::make_pair(shown.artwork.palettes, shown.artwork.activePaletteIndex);
    setActivePalette(shown.artwork, *chosen);
    const auto after = std::make_pair(shown.artwork.palettes, shown.artwork.activePaletteIndex);
    document_.clearSilentArtwork(std::move(shown));
    // The artwork's palette is saved with it: the choice is an edit, and
    // one step takes it back. The steps go with the document they write.
    DocumentState& document = document_;
    const auto restore = [&document](std::vector<Palette> palettes, std::optional<int> index) {
        return [&document, palettes = std::move(palettes), index] {
            FernoFileDocument current = document.artwork();
            current.artwork.palettes = palettes;
            current.artwork.activePaletteIndex = index;
            document.clearSilentArtwork(std::move(current));
        };
    };
    document_.historyManager().record("Choose Palette", "swatchpalette", HistoryActionCategory::general, std::nullopt,
        std::nullopt, restore(before.first, before.second), restore(after.first, after.second));
}

void PaletteSync::paletteColorEdited(int index, PixelColor color)
{
    FernoFileDocument shown = document_.artwork();
    if (shown.artwork.colorMode != ColorMode::indexed) return;
    const auto library = palettes_.activePalette();
    const auto current = activeArtworkPalette(shown.artwork);
    if (!library || !current || current->id != library->id) return;
    ColorModeConverter::syncIndexPlanes(shown.artwork); // against the palette the pixels were drawn with
    for (Frame& frame : shown.artwork.frames)
        for (auto& [id, trace] : frame.traces) replaceIndexedColor(trace.image, index, color.packed());
    setActivePalette(shown.artwork, *library);
    document_.clearSilentArtwork(std::move(shown));
}

void PaletteSync::indicesRemapped(const std::vector<int>& map)
{
    FernoFileDocument shown = document_.artwork();
    if (shown.artwork.colorMode != ColorMode::indexed) return;
    const auto library = palettes_.activePalette();
    const auto current = activeArtworkPalette(shown.artwork);
    if (!library || !current || current->id != library->id || current->colors == library->colors) return;
    ColorModeConverter::syncIndexPlanes(shown.artwork);
    for (Frame& frame : shown.artwork.frames)
        for (auto& [id, trace] : frame.traces) remapPaletteIndices(trace.image, map);
    setActivePalette(shown.artwork, *library);
    document_.clearSilentArtwork(std::move(shown));
}

} // namespace ferno
