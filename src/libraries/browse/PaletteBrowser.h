#pragma once

// The palette browser's lists, drawn from the palette library on every call
// (nothing cached): the Browse and Library sections, the rows' flags, the
// drag-and-drop reorder and the geometry of a row's swatch strip.

#include "base/Uuid.h"
#include "model/Palette.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class PaletteManager;

struct PaletteBrowserRow {
    Palette palette;
    bool isSelected = false;
    bool isArtworkColorsRow = false;
    bool isFavorite = false;
    bool hidesEditButton = false;
    // Rows of the library lists take part in drag and drop.
    bool draggable = false;
};

struct PaletteBrowserSection {
    std::string title;
    std::vector<PaletteBrowserRow> rows;
};

enum class PaletteBrowserFooter { saveArtworkColors, reload };

struct PaletteBrowserContent {
    bool showsNoPalette = false;
    bool noPaletteSelected = false;
    std::vector<PaletteBrowserSection> sections;
    PaletteBrowserFooter firstFooterButton = PaletteBrowserFooter::reload;
};

class PaletteBrowser {
public:
    PaletteBrowser(PaletteManager& manager, bool allowNone) : manager_(manager), allowNone_(allowNone) {}

    PaletteManager& manager() const { return manager_; }
    bool allowNone() const { return allowNone_; }

    // The list for a search, a stored tab value and the current choice.
    PaletteBrowserContent content(std::string_view search, std::int64_t tab, const std::optional<Palette>& selected) const;

    bool isFavorite(const Palette& palette) const;
    bool isCustomSaved(const Palette& palette) const;
    bool hidesEditButton(const Palette& palette) const;
    // The index of the palette in the library (the edit pencil).
    std::optional<int> indexOf(const Uuid& id) const;

    // Drag state: the dragged row and the row under the drag.
    std::optional<Uuid> draggingPaletteId;
    std::optional<Uuid> dropTargetPaletteId;
    void dragEntered(const Uuid& row) { dropTargetPaletteId = row; }
    void dragLeft(const Uuid& row);
    // A drag ended, dropped or not: nothing is being dragged any more.
    void dragEnded();
    // Puts the dragged palette directly before the target; false (nothing
    // changes) without a drag, onto itself, or when either is gone.
    bool drop(const Uuid& target);

private:
    PaletteBrowserRow row(const Palette& palette, bool artworkRow, const std::optional<Palette>& selected) const;

    PaletteManager& manager_;
    bool allowNone_;
};

// Moves the palette `dragged` directly before `target` in the library, in
// memory; the active palette stays the same palette. False: nothing moved.
bool reorderPalettes(PaletteManager& manager, const Uuid& dragged, const Uuid& target);

// A row's strip of its first colours: `columns` squares a line, 1 point
// apart, at most `maxColors`. The width does not depend on the count.
struct SwatchStripGeometry {
    int drawn = 0;
    int columns = 30;
    double swatchSize = 10;
    double width = 0;
    double height = 0;

    static SwatchStripGeometry of(std::size_t colorCount, int maxColors = 120, double swatchSize = 10, int columns = 30);
    // Square i, row-major from the top left: x, y, side.
    double x(int i) const { return (i % columns) * (swatchSize + 1); }
    double y(int i) const { return (i / columns) * (swatchSize + 1); }
};

// "<n> colors", "1 color" for one.
std::string colorCountText(std::size_t count);

} // namespace ferno
