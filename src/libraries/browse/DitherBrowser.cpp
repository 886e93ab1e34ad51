/*
 * Builds the lists of the dither browser and turns its clicks into level sets, reading presets,
 * patterns and favorites from the DitherManager it holds by reference. Level sets come in and go
 * out by value, so the caller has to store what selectLevel or applyPreset returns; the one thing
 * kept between clicks is the anchor in lastSelectedIndex. The free functions at the end hold no
 * state and work out texts, cell borders and preview rectangles from their arguments alone.
 */
#include "libraries/browse/DitherBrowser.h"

#include "libraries/DitherManager.h"
#include "libraries/browse/BrowserSearch.h"
#include "libraries/browse/NamePrompt.h"

#include <algorithm>

namespace ferno {

// The active and recents entries come first on both tabs. The search narrows only the Bayer
// presets and the favorites; recents, custom patterns and custom saved presets are listed whole.
std::vector<DitherBrowserSection> DitherBrowser::sections(std::string_view search, std::int64_t tab) const
{
    using Kind = DitherBrowserSection::Kind;
    const BrowserSearch rule(search);
    const auto& presets = manager_.presets();
    const auto& recents = manager_.recentPresets();
    std::vector<DitherBrowserSection> out;
    out.push_back({Kind::active, "Active", {}, {}});
    if (!recents.empty()) {
        // Clamped so the iterator range below stays inside the list: one recent gives 1, five give
        // 2.
        const auto shown = std::min(recents.size(), recentsShown);
        out.push_back({Kind::recents, "Recents", {recents.begin(), recents.begin() + std::ptrdiff_t(shown)}, {}});
    }
    if (BrowserTabState {tab}.showsBrowse()) {
        if (!manager_.customPatterns().empty())
            out.push_back({Kind::customPatterns, "Custom Patterns", {}, manager_.customPatterns()});
        // Added even when the search matches nothing, so the Browse tab keeps this title.
        out.push_back({Kind::bayerPresets, "Bayer Presets", rule.filter(presets), {}});
        return out;
    }
    auto favorites = rule.filter(favoriteEntries(presets, manager_.favoriteIds()));
    if (!favorites.empty()) out.push_back({Kind::favorites, "Favorites", std::move(favorites), {}});
    // Takes the full recents list, not just the two entries shown above.
    auto custom = customSavedEntries(presets, manager_.favoriteIds(), recents);
    if (!custom.empty()) out.push_back({Kind::customSaved, "Custom Saved", std::move(custom), {}});
    return out;
}

// Shift is tested before command, so it wins when both are held. With the anchor at 3, a shift
// click on 6 adds 3, 4, 5 and 6; with option held too, it takes those four out. A plain click
// replaces the whole set.
std::set<int> DitherBrowser::selectLevel(const std::set<int>& current, int level, LevelClickModifiers m)
{
    std::set<int> next = current;
    if (m.shift) {
        if (!lastSelectedIndex) {
            next.insert(level);
        } else {
            const int lo = std::min(*lastSelectedIndex, level);
            const int hi = std::max(*lastSelectedIndex, level);
            for (int i = lo; i <= hi; ++i) {
                if (m.option)
                    next.erase(i);
                else
                    next.insert(i);
            }
        }
    } else if (m.command) {
        if (m.option || next.contains(level))
            next.erase(level);
        else
            next.insert(level);
    } else if (m.option) {
        next.erase(level);
    } else {
        next = {level};
    }
    // Removals move the anchor as well, so the next shift range starts at the last level clicked,
    // chosen or not.
    lastSelectedIndex = level;
    return next;
}

std::set<int> DitherBrowser::applyPreset(const DitherPreset& preset)
{
    manager_.addToRecents(preset);
    return preset.indices;
}

void DitherBrowser::choosePattern(const CustomDitherPattern& pattern) { manager_.activeCustomPattern.set(pattern); }

bool DitherBrowser::savePatternPreset(NamePrompt& prompt, const std::set<int>& selected)
{
    NamePromptRequest request;
    request.message = "Save Pattern Preset";
    request.informativeText = "Enter a name for this dither pattern:";
    request.initialText = "New Pattern";
    const auto typed = prompt.ask(request);
    if (!typed) return false;
    DitherPreset preset;
    preset.id = Uuid::random();
    preset.name = savedPresetName(*typed);
    preset.indices = selected;
    preset.isLocked = false;
    manager_.addPreset(preset);
    return true;
}

// For chosen levels 3, 4 and 6, cell 3 has no right edge and cell 4 no left one, so the two share
// a frame, while 6 is closed on both sides.
LevelCellEdges levelCellEdges(const std::set<int>& chosen, int level)
{
    LevelCellEdges e;
    e.chosen = chosen.contains(level);
    if (!e.chosen) return e;
    e.top = e.bottom = true;
    e.left = !chosen.contains(level - 1);
    e.right = !chosen.contains(level + 1);
    return e;
}

std::string ditherLevelCountText(const DitherPreset& preset) { return std::to_string(preset.indices.size()) + " patterns"; }

std::string patternSizeText(const CustomDitherPattern& pattern)
{
    const std::string side = std::to_string(pattern.originalCellSize);
    return std::to_string(pattern.cellCount) + " cells (" + side + "\u00D7" + side + ")";
}

double patternPreviewWidth(const CustomDitherPattern& pattern, double cellDisplaySize)
{
    return cellDisplaySize * std::max(0, pattern.cellCount);
}

// With 4 cells on a 256 by 64 area, a cell is 64 wide and a pixel 4 by 4. Flag 18 of cell 1 is row
// 1, column 2, so its black rectangle starts at x 64 + 8 = 72, y 4.
PatternPreviewRects patternPreviewRects(const CustomDitherPattern& pattern, double w, double h)
{
    PatternPreviewRects out;
    const int n = pattern.cellCount;
    if (n <= 0 || w <= 0 || h <= 0) return out;
    const double cellWidth = w / n;
    const double pixelWidth = cellWidth / 16;
    const double pixelHeight = h / 16;
    // Cell width is still split by cellCount, so cells the pattern lacks leave their share of the
    // area unfilled.
    const int present = std::min(n, int(std::min<std::size_t>(pattern.cells.size(), std::size_t(n))));
    for (int i = 0; i < present; ++i) {
        out.white.push_back({i * cellWidth, 0, cellWidth, h});
        const auto& cell = pattern.cells[std::size_t(i)];
        const std::size_t flags = std::min<std::size_t>(cell.size(), CustomDitherPattern::gridCells);
        for (std::size_t f = 0; f < flags; ++f) {
            if (!cell[f]) continue;
            const int r = int(f / 16), c = int(f % 16);
            out.black.push_back({i * cellWidth + c * pixelWidth, r * pixelHeight, pixelWidth + 0.5, pixelHeight + 0.5});
        }
    }
    return out;
}

} // namespace ferno
