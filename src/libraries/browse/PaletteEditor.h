#pragma once

// Edits one palette of the library in place: its name and its colours. The
// palette is found by id on every call, so a list that changed underneath
// (a reload, a reorder) never sends an edit to another palette; once it is
// gone nothing is shown or changed. Each change is written at once through
// the library; none records an undo step. Deleting and moving a colour tell
// the library that the palette's structure changed.

#include "base/Uuid.h"
#include "model/Palette.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

class PaletteManager;

class PaletteEditor {
public:
    PaletteEditor(PaletteManager& manager, const Uuid& paletteId) : manager_(manager), id_(paletteId) {}

    const Uuid& paletteId() const { return id_; }
    std::optional<int> index() const;
    std::optional<Palette> palette() const;

    // The name exactly as typed (an empty one too).
    void rename(const std::string& name);
    void addBlank();
    void sortByHue();
    void sortByLightness();
    void reverse();
    // Also for a locked palette, where nothing is removed: the file is
    // written again and the structure notice still goes out.
    void deleteColor(int index);

    // Drag and drop of a colour onto another: the dragged colour lands
    // directly before the target, with its name and custom flag.
    std::optional<int> draggedColorIndex;
    std::optional<int> dropTargetIndex;
    void dragEntered(int cell) { dropTargetIndex = cell; }
    void dragLeft(int cell);
    void dragEnded();
    bool drop(int target);

    // A cell's label: its name, else "#RRGGBB".
    static std::string cellLabel(const Palette& palette, int index);
    static constexpr PixelColor blankColor {0, 0, 0, 0};

    struct MenuEntry {
        std::string title;
        std::string icon;
        bool destructive = false;
    };
    // "Remove Blank" (alpha 0 only) above "Delete"; both delete the colour.
    static std::vector<MenuEntry> cellMenu(PixelColor color);

private:
    template <class Change> void edit(Change&& change);

    PaletteManager& manager_;
    Uuid id_;
};

// Reverses the colours; names and custom flags move with their colours.
void reversePaletteColors(Palette& palette);

} // namespace ferno
