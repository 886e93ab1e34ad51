/*
 * Turns the palette library into the rows and sections of the palette browser, and handles
 * reordering by drag and drop. Each call to content reads the PaletteManager anew, so the drag
 * state is the only data that lasts between calls. A drag sets draggingPaletteId, entering and
 * leaving rows moves dropTargetPaletteId, and drop hands both ids to reorderPalettes, which writes
 * the new order back in one call. The swatch geometry and count text depend on their arguments
 * alone.
 */
#include "libraries/browse/PaletteBrowser.h"

#include "libraries/PaletteManager.h"
#include "libraries/browse/BrowserSearch.h"

#include <algorithm>

namespace ferno {

bool PaletteBrowser::isFavorite(const Palette& palette) const { return manager_.favoriteIds().contains(palette.id); }

bool PaletteBrowser::hidesEditButton(const Palette& palette) const
{
    return palette.id == PaletteManager::documentPaletteID || PaletteManager::isBuiltInPalette(palette);
}

// The document palette and built-in ones are ruled out through hidesEditButton, so what is left is
// user palettes that are not favorites.
bool PaletteBrowser::isCustomSaved(const Palette& palette) const
{
    if (hidesEditButton(palette)) return false;
    return !isFavorite(palette);
}

std::optional<int> PaletteBrowser::indexOf(const Uuid& id) const
{
    const auto& list = manager_.palettes();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return int(i);
    return std::nullopt;
}

PaletteBrowserRow PaletteBrowser::row(const Palette& palette, bool artworkRow, const std::optional<Palette>& selected) const
{
    PaletteBrowserRow r;
    r.palette = palette;
    r.isArtworkColorsRow = artworkRow;
    // When "none" is not a possible choice, having no selection means the artwork colours are in
    // use, so that row takes the highlight.
    r.isSelected = (selected && selected->id == palette.id) || (artworkRow && !selected && !allowNone_);
    r.isFavorite = isFavorite(palette);
    r.hidesEditButton = hidesEditButton(palette);
    r.draggable = !artworkRow;
    return r;
}

// The search narrows the global library and the favorites, but not the custom saved palettes. The
// "no palette" entry is offered only while the search is empty.
PaletteBrowserContent PaletteBrowser::content(
    std::string_view search, std::int64_t tab, const std::optional<Palette>& selected) const
{
    const BrowserSearch rule(search);
    const auto& palettes = manager_.palettes();
    PaletteBrowserContent out;
    const BrowserTabState state {tab};
    const auto& documentPalette = manager_.documentPalette();
    // The library keeps a slot for the document palette so it can be the
    // active one; while its own section shows it, the lists leave it out.
    const auto listed = [&](const Palette& p) { return !documentPalette || p.id != PaletteManager::documentPaletteID; };
    if (state.showsBrowse()) {
        out.showsNoPalette = allowNone_ && search.empty();
        out.noPaletteSelected = !selected;
        if (documentPalette) out.sections.push_back({"Artwork Colors", {row(*documentPalette, true, selected)}});
        PaletteBrowserSection global {"Global Library", {}};
        for (const Palette& p : rule.filter(palettes))
            if (listed(p)) global.rows.push_back(row(p, false, selected));
        out.sections.push_back(std::move(global));
        out.firstFooterButton = documentPalette ? PaletteBrowserFooter::saveArtworkColors : PaletteBrowserFooter::reload;
        return out;
    }
    PaletteBrowserSection favorites {"Favorites", {}};
    for (const Palette& p : rule.filter(favoriteEntries(palettes, manager_.favoriteIds())))
        if (listed(p)) favorites.rows.push_back(row(p, false, selected));
    if (!favorites.rows.empty()) out.sections.push_back(std::move(favorites));
    PaletteBrowserSection custom {"Custom Saved", {}};
    // Needs no call to listed, because isCustomSaved already turns the document palette away.
    for (const Palette& p : palettes)
        if (isCustomSaved(p)) custom.rows.push_back(row(p, false, selected));
    if (!custom.rows.empty()) out.sections.push_back(std::move(custom));
    out.firstFooterButton = PaletteBrowserFooter::reload;
    return out;
}

// Clears the mark only if it is still on this row. If the next row was entered before this one
// reported the leave, the mark already belongs to that row and has to stay.
void PaletteBrowser::dragLeft(const Uuid& row)
{
    if (dropTargetPaletteId == row) dropTargetPaletteId.reset();
}

void PaletteBrowser::dragEnded()
{
    draggingPaletteId.reset();
    dropTargetPaletteId.reset();
}

// On failure the drag state is kept, and dragEnded has to clear it. On success it is cleared last,
// because reorderPalettes receives the dragged id by reference out of that state.
bool PaletteBrowser::drop(const Uuid& target)
{
    if (!draggingPaletteId || *draggingPaletteId == target) return false;
    if (!reorderPalettes(manager_, *draggingPaletteId, target)) return false;
    dragEnded();
    return true;
}

// Works on a copy, so the library is untouched until replacePalettes. Dragging A onto D in A B C D
// gives B C A D; dragging D onto B gives A D B C.
bool reorderPalettes(PaletteManager& manager, const Uuid& dragged, const Uuid& target)
{
    if (dragged == target) return false;
    std::vector<Palette> list = manager.palettes();
    const auto find = [&list](const Uuid& id) {
        return std::find_if(list.begin(), list.end(), [&id](const Palette& p) { return p.id == id; });
    };
    auto fromIt = find(dragged);
    auto toIt = find(target);
    if (fromIt == list.end() || toIt == list.end()) return false;
    const int active = manager.activePaletteIndex();
    // The active palette is remembered by id because its index may shift. An index outside the
    // list leaves this empty and is passed back unchanged.
    std::optional<Uuid> activeId;
    if (active >= 0 && std::size_t(active) < list.size()) activeId = list[std::size_t(active)].id;

    // Positions are taken as indices because the erase below invalidates the iterators.
    int from = int(fromIt - list.begin());
    int to = int(toIt - list.begin());
    Palette moved = std::move(list[std::size_t(from)]);
    list.erase(list.begin() + from);
    // Erasing an earlier entry shifts the target down by one: for A onto D, 3 becomes 2.
    if (to > from) --to;
    list.insert(list.begin() + std::max(0, to), std::move(moved));

    int newActive = active;
    if (activeId) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == *activeId) newActive = int(i);
    }
    manager.replacePalettes(std::move(list), newActive);
    return true;
}

// With the defaults, 65 colours need (65 + 29) / 30 = 3 rows, which gives a width of 30 * 11 - 1 =
// 329 and a height of 3 * 11 - 1 = 32. The last gap is taken off in both directions.
SwatchStripGeometry SwatchStripGeometry::of(std::size_t colorCount, int maxColors, double swatchSize, int columns)
{
    SwatchStripGeometry g;
    // At least one column, as the row count and the x and y methods divide by it.
    g.columns = std::max(1, columns);
    g.swatchSize = swatchSize;
    g.drawn = int(std::min<std::size_t>(colorCount, std::size_t(std::max(0, maxColors))));
    const int rows = g.drawn == 0 ? 0 : (g.drawn + g.columns - 1) / g.columns;
    g.width = (swatchSize + 1) * g.columns - 1;
    // With no colours the formula gives -1, so the height is held at 0.
    g.height = std::max(0.0, rows * (swatchSize + 1) - 1);
    return g;
}

std::string colorCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " color" : " colors");
}

} // namespace ferno
