/*
 * Turns the panel's inputs into changes of the palette library and the tool hub, and holds no
 * state of its own. Creating resolves a name, lets the library make the ramp and activates the
 * result. Row and strip edits change the library by ramp id first, then copy the new index list to
 * the tool hub if the ramp is the active one. Row edits take the caller's word for that, while
 * strip edits compare ids at the time of the call. The strip's geometry and parsing work on plain
 * values alone.
 */
#include "panels/ramps/RampsPanelRules.h"

#include "libraries/PaletteManager.h"
#include "model/Artwork.h"
#include "tools/ToolColorSteps.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno::ramps {

namespace {

// The first ramp of the active palette with the id.
std::optional<ColorRamp> liveRamp(const PaletteManager& palettes, const Uuid& id)
{
    // Returns a copy, so the result stays usable after a later change of the palettes.
    const auto palette = palettes.activePalette();
    if (!palette) return std::nullopt;
    const auto it = std::ranges::find(palette->ramps, id, &ColorRamp::id);
    if (it == palette->ramps.end()) return std::nullopt;
    return *it;
}

bool activate(PaletteManager& palettes, const std::optional<ColorRamp>& ramp)
{
    // An empty result from the library means that no ramp was made; the active ramp is then left
    // as it was, and the create functions pass the false on.
    if (!ramp) return false;
    palettes.activateShadeRamp(*ramp);
    return true;
}

void setIndicesFollowingActive(
    PaletteManager& palettes, ToolManager& tools, const ColorRamp& ramp, const std::vector<int>& indices)
{
    palettes.setRampIndices(ramp.id, indices);
    // The active id is read at this moment rather than taken from the caller, so a ramp that has
    // stopped being active can't overwrite the tool hub's list.
    if (palettes.activeRampID() == ramp.id) tools.rampIndices.set(indices);
}

} // namespace

// ---- Ramp painting -------------------------------------------------------------

bool rampPaintingOn(const ToolManager& tools)
{
    return storedValue(tools.paintLogic()) == storedValue(InkType::rampShading);
}

void disableRampPainting(ToolManager& tools)
{
    tools.paintLogic.set(InkType::normal);
    tools.inkType.set(tools.activeBlendMode());
}

double toleranceSliderValue(const ToolManager& tools)
{
    // The factor is 1/64, exact in binary, so a tolerance of 32 reads as exactly 0.5 and writing
    // that value back gives 32 again.
    return static_cast<double>(tools.rampShadingTolerance()) * 0.015625;
}

void setToleranceFromSlider(ToolManager& tools, double value)
{
    // Clamping before scaling keeps the stored tolerance within 0 to 64. A slider at 0.3 gives
    // 19.2 and stores 19.
    const double scaled = std::round(std::clamp(value, 0.0, 1.0) * toleranceScale);
    const int tolerance = static_cast<int>(scaled);
    if (tolerance != tools.rampShadingTolerance()) tools.rampShadingTolerance.set(tolerance);
}

std::string toleranceText(double sliderValue)
{
    // Cut rather than rounded, so the text can read one below what setToleranceFromSlider stores:
    // 0.31 gives 19.84, shown as "19" and stored as 20.
    return std::to_string(static_cast<int>(std::trunc(std::clamp(sliderValue, 0.0, 1.0) * toleranceScale)));
}

std::vector<PixelColor> headerPreview(const std::vector<int>& rampIndices, const Palette* palette)
{
    std::vector<PixelColor> cells;
    if (!palette) return cells;
    const auto n = static_cast<int>(palette->colors.size());
    // The limit counts ramp entries before the invalid ones are skipped. With 40 entries, two of
    // them bad among the first 32, the preview has 30 cells.
    const std::size_t shown = std::min(rampIndices.size(), headerPreviewLimit);
    for (std::size_t k = 0; k < shown; ++k) {
        const int i = rampIndices[k];
        if (i < 0 || i >= n) continue;
        PixelColor c = palette->colors[static_cast<std::size_t>(i)];
        // Only the local copy is made opaque; the palette's colour keeps its alpha.
        c.a = 255;
        cells.push_back(c);
    }
    return cells;
}

// ---- Creating ------------------------------------------------------------------

std::string resolvedNewRampName(const std::string& typed, const PaletteManager& palettes)
{
    // Only an empty string counts as untyped, so a name of spaces is kept. With three ramps in the
    // palette the default is "Ramp 4", and without an active palette it is "Ramp 1".
    if (!typed.empty()) return typed;
    const auto palette = palettes.activePalette();
    return "Ramp " + std::to_string((palette ? palette->ramps.size() : 0) + 1);
}

bool canCreateFromPalette(const PaletteManager& palettes)
{
    return palettes.selectedIndices().size() >= 2;
}

bool canCreateFromCanvas(const Artwork* artwork)
{
    return artwork && artwork->selection.has_value();
}

bool canCreateFromSwatches(const ToolManager& tools)
{
    return tools.swatchColors().size() >= 2;
}

bool showsInterpolation(const PaletteManager& palettes)
{
    return palettes.selectedIndices().size() == 2;
}

std::string generateTooltip(int steps)
{
    return "Interpolate " + std::to_string(steps) + " colors between selected pair";
}

bool createFromPaletteSelection(PaletteManager& palettes, const std::string& typed)
{
    return activate(palettes, palettes.createRamp(resolvedNewRampName(typed, palettes)));
}

bool createFromCanvasSelection(PaletteManager& palettes, const Artwork* artwork, const std::string& typed)
{
    // Only the null pointer is tested here; whether the artwork has a selection is the question
    // canCreateFromCanvas answers for the button.
    if (!artwork) return false;
    return activate(palettes, palettes.createRampFromSelection(*artwork, resolvedNewRampName(typed, palettes)));
}

bool createFromSwatchSamples(PaletteManager& palettes, const ToolManager& tools, const std::string& typed)
{
    return activate(palettes, palettes.createRampFromColors(tools.swatchColors(), resolvedNewRampName(typed, palettes)));
}

bool generateInterpolatedRamp(PaletteManager& palettes, int steps, const std::string& typed)
{
    const std::set<int>& selected = palettes.selectedIndices();
    if (selected.size() != 2) return false;
    // The set is ordered, so the lower palette index is the start whichever swatch was selected
    // first: 7 and then 3 runs from 3 to 7.
    const int from = *selected.begin();
    const int to = *selected.rbegin();
    // A step count outside the range is pulled in rather than refused: 2 becomes 3 and 100 becomes
    // 64.
    const int count = std::clamp(steps, minGenerateSteps, maxGenerateSteps);
    return activate(palettes, palettes.interpolateRamp(from, to, count, resolvedNewRampName(typed, palettes)));
}

// ---- Row edits -----------------------------------------------------------------

bool isActiveRamp(const PaletteManager& palettes, const ColorRamp& ramp)
{
    return palettes.activeRampID() == ramp.id;
}

std::vector<int> withSelectionAdded(const std::vector<int>& indices, const std::set<int>& selection)
{
    // Entries already in the ramp keep their place and their repeats. [5, 2] with the selection
    // {2, 3, 9} gives [5, 2, 3, 9].
    std::vector<int> list = indices;
    for (int i : selection)
        if (std::ranges::find(list, i) == list.end()) list.push_back(i);
    return list;
}

void addSelectedColors(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, bool isActive)
{
    if (palettes.selectedIndices().empty()) return;
    // The list is built from the row's copy of the ramp, so that copy must be current; its indices
    // replace the library's whole list.
    const std::vector<int> list = withSelectionAdded(ramp.indices, palettes.selectedIndices());
    // The library records nothing for an unchanged list.
    palettes.setRampIndices(ramp.id, list);
    if (isActive) tools.rampIndices.set(list);
}

void reverseRamp(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, bool isActive)
{
    palettes.reverseRamp(ramp.id);
    if (!isActive) return;
    // The library reverses its own ramp, and the tool hub gets the reverse of the row's copy, so
    // the two agree as long as that copy matches the library.
    std::vector<int> reversed(ramp.indices.rbegin(), ramp.indices.rend());
    tools.rampIndices.set(std::move(reversed));
}

void sortRamp(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, bool isActive, RampSortKey key)
{
    palettes.sortRamp(ramp.id, key);
    if (!isActive) return;
    // The order is worked out inside the library, so the ramp has to be read back after sorting.
    // If the active palette doesn't hold it, the unsorted copy is used.
    const auto sorted = liveRamp(palettes, ramp.id);
    tools.rampIndices.set(sorted ? sorted->indices : ramp.indices);
}

void renameRamp(PaletteManager& palettes, ColorRamp ramp, const std::string& name)
{
    const auto live = liveRamp(palettes, ramp.id);
    // The comparison is with the live name, since the row's copy may be older. A ramp that the
    // active palette no longer holds is left alone.
    if (!live || live->name == name) return;
    palettes.renameRamp(ramp.id, name);
}

void useForShading(PaletteManager& palettes, ColorRamp ramp)
{
    // The live ramp is preferred so that edits made after the copy was taken are activated too;
    // the copy serves when the active palette has no such id.
    activate(palettes, liveRamp(palettes, ramp.id).value_or(ramp));
}

void deleteRamp(PaletteManager& palettes, ColorRamp ramp)
{
    palettes.removeRamp(ramp.id);
}

void setColorFromRamp(ToolManager& tools, const Palette& palette, int index, bool background)
{
    if (index < 0 || static_cast<std::size_t>(index) >= palette.colors.size()) return;
    const PixelColor c = palette.colors[static_cast<std::size_t>(index)];
    chooseToolColor(tools, background, c);
}

void reorderColors(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, std::vector<int> indices)
{
    setIndicesFollowingActive(palettes, tools, ramp, indices);
}

void removeColor(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, int offset)
{
    const auto count = static_cast<int>(ramp.indices.size());
    // The offset is a place in the ramp, not a palette index, so one of several equal entries can
    // be removed: [4, 4, 7] at offset 1 becomes [4, 7].
    if (offset < 0 || offset >= count || count < 2) return;
    std::vector<int> list = ramp.indices;
    list.erase(list.begin() + offset);
    setIndicesFollowingActive(palettes, tools, ramp, list);
}

void insertColors(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, int position,
    const std::vector<int>& indices)
{
    if (indices.empty()) return;
    std::vector<int> list = ramp.indices;
    // A negative position inserts at the front and one past the end appends. Unlike
    // withSelectionAdded, colours the ramp already holds are inserted again.
    const auto at = std::clamp<std::ptrdiff_t>(position, 0, static_cast<std::ptrdiff_t>(list.size()));
    list.insert(list.begin() + at, indices.begin(), indices.end());
    setIndicesFollowingActive(palettes, tools, ramp, list);
}

std::vector<StyledMenuRow> rowMenu(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp,
    bool isActive, std::function<void()> beginRename)
{
    // The row actions run after this function has returned, so they capture pointers to the
    // managers and their own copy of the ramp; a reference to a parameter held by value would
    // dangle. Both managers must outlive the rows. The active flag is fixed when the menu is
    // built.
    PaletteManager* p = &palettes;
    ToolManager* t = &tools;
    const auto sortItem = [&](std::string title, std::string icon, RampSortKey key) {
        return styledMenuItem(std::move(title), std::move(icon), [p, t, ramp, isActive, key] {
            sortRamp(*p, *t, ramp, isActive, key);
        });
    };
    return {
        styledMenuItem("Rename...", "pencil", std::move(beginRename)),
        styledMenuItem("Reverse", "arrow.left.arrow.right", [p, t, ramp, isActive] { reverseRamp(*p, *t, ramp, isActive); }),
        styledMenuItem("Set as Active", "paintbrush", [p, ramp] { useForShading(*p, ramp); }),
        styledMenuDivider(),
        sortItem("Sort by Hue", "circle.lefthalf.filled", RampSortKey::hue),
        sortItem("Sort by Saturation", "drop.halffull", RampSortKey::saturation),
        sortItem("Sort by Luminance", "sun.max", RampSortKey::luminance),
        sortItem("Sort by Index", "number", RampSortKey::index),
        styledMenuDivider(),
        styledMenuItem("Delete", "trash", [p, ramp] { deleteRamp(*p, ramp); }, true),
    };
}

// ---- The strip -----------------------------------------------------------------

namespace strip {

bool isInside(double x, double y, int count)
{
    // The gap after the last cell is taken off before the margin is added: three cells end at 3 x
    // 17 - 1 + 20 = 70. The borders count as inside.
    const double right = count * (cellSize + gap) - gap + outsideMargin;
    return y >= -outsideMargin && y <= cellSize + outsideMargin && x >= -outsideMargin && x <= right;
}

int dragTarget(double x, int count)
{
    if (count <= 0) return 0;
    // Each cell covers 17 points with its gap, so x = 40 targets cell 2. Clamping happens before
    // the cast to int, so a pointer far outside lands on the first or last cell without
    // overflowing.
    const double raw = std::trunc(x / (cellSize + gap));
    return static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(count - 1)));
}

int dropPosition(double x, int count)
{
    // Rounding picks the nearest boundary between cells, where dragTarget picks the cell under the
    // pointer. x = 20 gives 18/17 and position 1; x = 30 gives 28/17 and position 2.
    const double raw = std::round((x - padding) / (cellSize + gap));
    return static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(std::max(count, 0))));
}

std::vector<int> moved(const std::vector<int>& indices, int from, int to)
{
    const auto n = static_cast<int>(indices.size());
    if (from < 0 || to < 0 || from >= n || to >= n) return indices;
    std::vector<int> list = indices;
    const int value = list[static_cast<std::size_t>(from)];
    // The target is the entry's index in the finished list, which is why the erase comes first:
    // moving 0 to 2 in [5, 6, 7, 8] gives [6, 7, 5, 8]. The last index is then the end of the
    // shortened list, still valid for insert.
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, value);
    return list;
}

std::vector<int> parseDroppedIndices(std::string_view text, int paletteCount)
{
    // Outside input: a bounded read, decimal integers only, and indices that
    // name a colour of the palette.
    text = text.substr(0, std::min(text.size(), maxDropBytes));
    std::vector<int> out;
    std::size_t pieces = 0;
    std::size_t start = 0;
    // After the last piece start is one past the size, which ends the loop. With 5 colours, "3,
    // +1,,x,9" yields 3 and 1.
    while (start <= text.size() && pieces < maxDropPieces) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        // Empty pieces don't use up the piece limit; the byte limit still bounds the loop.
        if (piece.empty()) continue;
        ++pieces;
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        // from_chars doesn't accept a leading plus, so a single one is removed first.
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        if (piece.empty() || (piece.size() == 1 && piece.front() == '-')) continue;
        std::int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The whole piece must be a number that fits 64 bits, so "3x" and "2.5" are dropped rather
        // than read in part.
        if (ec != std::errc() || ptr != piece.data() + piece.size()) continue;
        if (value < 0 || value >= paletteCount) continue;
        out.push_back(static_cast<int>(value));
    }
    return out;
}

std::vector<StyledMenuRow> cellMenu(std::function<void()> setForeground, std::function<void()> setBackground,
    std::function<void()> remove, bool removable)
{
    return {
        styledMenuItem("Set as Foreground", "paintbrush", std::move(setForeground)),
        styledMenuItem("Set as Background", "paintbrush.fill", std::move(setBackground)),
        styledMenuDivider(),
        styledMenuItem("Remove from Ramp", "minus.circle", std::move(remove), removable),
    };
}

} // namespace strip

} // namespace ferno::ramps
