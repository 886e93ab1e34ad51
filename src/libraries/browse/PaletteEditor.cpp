/*
 * Changes one palette through a single path: each mutation finds the palette's current index by
 * id, alters a copy and hands that copy to the library. Sorting, reversing and renaming end there,
 * while deleting and moving a colour also send the structure notice after the write. The two drag
 * fields hold the state of one gesture, which a successful drop uses up.
 */
#include "libraries/browse/PaletteEditor.h"

#include "libraries/PaletteManager.h"

#include <algorithm>
#include <array>

namespace ferno {

std::optional<int> PaletteEditor::index() const
{
    const auto& list = manager_.palettes();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id_) return int(i);
    return std::nullopt;
}

std::optional<Palette> PaletteEditor::palette() const
{
    const auto i = index();
    if (!i) return std::nullopt;
    return manager_.palettes()[std::size_t(*i)];
}

// The change runs on a copy, so the library sees one finished palette and the index found first
// still fits when the copy is written back. A palette that is gone makes this a silent no-op, and
// callers get no result to tell them so.
template <class Change> void PaletteEditor::edit(Change&& change)
{
    const auto i = index();
    if (!i) return;
    Palette p = manager_.palettes()[std::size_t(*i)];
    change(p);
    manager_.updatePalette(*i, std::move(p));
}

void PaletteEditor::rename(const std::string& name)
{
    edit([&name](Palette& p) { p.name = name; });
}

void PaletteEditor::addBlank()
{
    edit([](Palette& p) { p.colors.push_back(blankColor); });
}

void PaletteEditor::sortByHue()
{
    edit([](Palette& p) { p.sortColors(Palette::byColor(&PixelColor::sortsBeforeByHueStep)); });
}

void PaletteEditor::sortByLightness()
{
    edit([](Palette& p) { p.sortColors(Palette::byColor(&PixelColor::sortsBeforeByLuminance)); });
}

void PaletteEditor::reverse()
{
    edit([](Palette& p) { reversePaletteColors(p); });
}

void PaletteEditor::deleteColor(int cell)
{
    // Checked here as well as in edit, which reports nothing back; without it the structure notice
    // would go out for a palette that no longer exists.
    if (!index()) return;
    edit([cell](Palette& p) { p.removeColor(cell); });
    manager_.structureChanged();
}

void PaletteEditor::dragLeft(int cell)
{
    // The next cell may be entered before the old one reports its leave, so a late leave must not
    // clear the newer target.
    if (dropTargetIndex == cell) dropTargetIndex.reset();
}

void PaletteEditor::dragEnded()
{
    draggedColorIndex.reset();
    dropTargetIndex.reset();
}

bool PaletteEditor::drop(int target)
{
    const auto p = palette();
    if (!p || !draggedColorIndex) return false;
    const int from = *draggedColorIndex;
    const int count = int(p->colors.size());
    // A refused drop returns before dragEnded and leaves the drag state as it was.
    if (from == target || from < 0 || from >= count || target < 0 || target >= count) return false;
    edit([from, target](Palette& palette) { palette.moveColor(from, target); });
    manager_.structureChanged();
    dragEnded();
    return true;
}

void reversePaletteColors(Palette& palette)
{
    const int n = int(palette.colors.size());
    std::reverse(palette.colors.begin(), palette.colors.end());
    if (!palette.isCustomColor.empty()) {
        // The flag list may be shorter than the colours. With four colours and flags {true},
        // padding gives {true, false, false, false} and reversing puts the flag at 3, where its
        // colour went; unpadded it would stay at 0. An empty list stays empty.
        if (int(palette.isCustomColor.size()) < n) palette.isCustomColor.resize(std::size_t(n), false);
        palette.isCustomColor.resize(std::size_t(n));
        std::reverse(palette.isCustomColor.begin(), palette.isCustomColor.end());
    }
    std::map<int, std::string> names;
    // Builds a new map because rekeying in place could overwrite names not yet moved. With four
    // colours key 0 becomes 3; keys outside the colours are dropped.
    for (auto& [k, v] : palette.colorNames)
        if (k >= 0 && k < n) names.emplace(n - 1 - k, std::move(v));
    palette.colorNames = std::move(names);
}

std::string PaletteEditor::cellLabel(const Palette& palette, int index)
{
    if (const auto it = palette.colorNames.find(index); it != palette.colorNames.end()) return it->second;
    if (index < 0 || std::size_t(index) >= palette.colors.size()) return {};
    const PixelColor c = palette.colors[std::size_t(index)];
    static constexpr std::array<char, 16> digits {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string out = "#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        // High half first, then low: 200 is 12 and 8, giving "C8". Alpha is not part of the label.
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

std::vector<PaletteEditor::MenuEntry> PaletteEditor::cellMenu(PixelColor color)
{
    std::vector<MenuEntry> out;
    if (color.a == 0) out.push_back({"Remove Blank", "xmark.circle", false});
    out.push_back({"Delete", "trash", true});
    return out;
}

} // namespace ferno
