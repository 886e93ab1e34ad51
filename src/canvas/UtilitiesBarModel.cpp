/*
 * Turns clicks and menu choices into writes on the canvas view model and the app settings. Menu
 * rows are built from the values of the moment, so their check marks belong to that moment, while
 * their actions run later through the captured model and canvas. Tile direction and tile count
 * pass through setters that compare, write and then record an undo step if there is a history; the
 * other switches write straight through. A custom grid size travels as text: a menu row fills it
 * in and opens the sheet, and applying parses it and closes the sheet again.
 */
#include "canvas/UtilitiesBarModel.h"

#include "base/DecimalText.h"
#include "canvas/CanvasViewModel.h"
#include "history/HistoryManager.h"
#include "model/Artwork.h"
#include "settings/AppSettings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace ferno {

namespace {

struct GridColorChoice {
    const char* title;
    DisplayColor color;
};

// Black, the default grey, white and the desktop's usual red and blue.
constexpr std::array<GridColorChoice, 5> gridColors {{
    {"Black", {0, 0, 0, 1}},
    {"Gray", DisplayColor::white(0.5)},
    {"White", {1, 1, 1, 1}},
    {"Red", {1.0, 0.231, 0.188, 1}},
    {"Blue", {0.0, 0.478, 1.0, 1}},
}};
constexpr std::array<int, 6> gridSizes {1, 2, 4, 8, 16, 32};
// Whole percents: gridMenu divides by 100 on the way to the canvas, so 75 is written as 0.75.
constexpr std::array<int, 5> gridOpacities {100, 75, 50, 25, 10};
// Zero stands for no limit; tileCountText shows it as "Infinite".
constexpr std::array<int, 4> tileCounts {1, 2, 3, 0};
// Written to the canvas as they stand, without the division the grid's percents get.
constexpr std::array<int, 5> tileOpacities {255, 200, 150, 100, 50};

StyledMenuRow item(std::string title, bool checked, std::function<void()> action)
{
    StyledMenuRow row;
    row.title = std::move(title);
    row.isChecked = checked;
    row.action = std::move(action);
    return row;
}

std::string tileCountText(int limit)
{
    return limit == 0 ? std::string("Infinite") : decimalText(limit);
}

// The step's actions write the canvas while it lives and do nothing after.
template <class Write> HistoryManager::Action whileAlive(CanvasViewModel& canvas, Write write)
{
    return [alive = canvas.lifetime(), canvas = &canvas, write] {
        // The lifetime is asked when the step runs, not when it is recorded, and the raw pointer
        // is followed only after that.
        if (alive.lock()) write(*canvas);
    };
}

} // namespace

UtilityFacts UtilityFacts::of(const Artwork& artwork)
{
    return UtilityFacts {artwork.width, artwork.height, artwork.colorMode};
}

namespace utilityText {

std::string size(const UtilityFacts& facts)
{
    return decimalText(facts.width) + " x " + decimalText(facts.height);
}

std::string colorMode(ColorMode mode)
{
    return std::string(enumText(mode, colorModeTable));
}

std::string tileHelp(TileMode mode)
{
    return "Tile Mode (" + std::string(rawValue(mode)) + ")";
}

std::string snapHelp(bool on)
{
    return on ? "Cursor Snap to Grid (On)" : "Cursor Snap to Grid (Off)";
}

std::string gridHelp(int gridSize)
{
    return "Toggle Grid (" + decimalText(gridSize) + "px)";
}

} // namespace utilityText

std::optional<int> parseCustomGridSize(std::string_view text)
{
    // The sign by hand: from_chars takes a leading "-" but not a "+".
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A digit has to follow the sign. Without this test from_chars would accept a second minus:
    // "--5" would be read as -5 and negated to 5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An end short of the text means trailing characters, as in "12px"; a number too large for 64
    // bits comes back as an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    // The range is tested while the value is still 64 bits wide. Narrowed first, 4294967297 would
    // typically become 1 and pass. "-0" is zero here and is refused.
    if (value < 1 || value > UtilitiesBarModel::maximumGridSize) return std::nullopt;
    return int(value);
}

UtilitiesBarModel::UtilitiesBarModel(CanvasViewModel& canvas, AppSettings& settings, HistoryManager* history)
    : canvas_(canvas)
    , settings_(settings)
    , history_(history)
{
}

void UtilitiesBarModel::refreshCanvas() const
{
    // An empty std::function throws when called, so a canvas without a listener is skipped.
    if (canvas_.onViewportChanged) canvas_.onViewportChanged();
}

void UtilitiesBarModel::toggleRulers()
{
    canvas_.setShowRulers(!canvas_.showRulers());
}

void UtilitiesBarModel::toggleTileMode()
{
    // The direction is not remembered: from horizontal a click goes to off, and the next click
    // gives both.
    setTileMode(canvas_.tileMode() == TileMode::off ? TileMode::both : TileMode::off);
}

void UtilitiesBarModel::toggleCursorSnap()
{
    canvas_.setCursorSnapToGrid(!canvas_.cursorSnapToGrid());
}

void UtilitiesBarModel::toggleGrid()
{
    canvas_.setShowGrid(!canvas_.showGrid());
}

void UtilitiesBarModel::setTileMode(TileMode mode)
{
    // Choosing the mode already set leaves no empty step in the history.
    if (canvas_.tileMode() == mode) return;
    const TileMode old = canvas_.tileMode();
    canvas_.setTileMode(mode);
    if (!history_) return;
    std::string name = mode == TileMode::off ? "Tile Mode Off" : "Tile Mode: " + std::string(rawValue(mode));
    // The change is already made here. The step gets the undo action first and the redo action
    // second, and both write to the canvas directly: calling this setter instead would record a
    // further step.
    history_->record(std::move(name), tileStepIcon, HistoryActionCategory::general, std::nullopt, std::nullopt,
        whileAlive(canvas_, [old](CanvasViewModel& c) { c.setTileMode(old); }),
        whileAlive(canvas_, [mode](CanvasViewModel& c) { c.setTileMode(mode); }));
}

void UtilitiesBarModel::setTileRepeatLimit(int limit)
{
    if (canvas_.tileRepeatLimit() == limit) return;
    const int old = canvas_.tileRepeatLimit();
    canvas_.setTileRepeatLimit(limit);
    refreshCanvas();
    if (!history_) return;
    // Builds the action for one value, so undo and redo share a body. It calls the viewport
    // callback itself, as the direct change does through refreshCanvas.
    const auto write = [](int value) {
        return [value](CanvasViewModel& c) {
            c.setTileRepeatLimit(value);
            if (c.onViewportChanged) c.onViewportChanged();
        };
    };
    history_->record("Tiles per Side: " + tileCountText(limit), tileStepIcon, HistoryActionCategory::general,
        std::nullopt, std::nullopt, whileAlive(canvas_, write(old)), whileAlive(canvas_, write(limit)));
}

std::vector<StyledMenuRow> UtilitiesBarModel::rulersMenu()
{
    std::vector<StyledMenuRow> rows;
    // A copy of each value: older compilers cannot capture a structured binding.
    for (const auto& entry : rulerUnitTable) {
        const auto unit = entry.value;
        rows.push_back(
            item(std::string(entry.text), canvas_.rulerUnit() == unit, [this, unit] { canvas_.setRulerUnit(unit); }));
    }
    return rows;
}

std::vector<StyledMenuRow> UtilitiesBarModel::tileMenu()
{
    std::vector<StyledMenuRow> rows;
    for (const auto& entry : tileModeTable) {
        const auto mode = entry.value;
        rows.push_back(item(std::string(entry.text), canvas_.tileMode() == mode, [this, mode] { setTileMode(mode); }));
    }
    rows.push_back(styledMenuDivider());
    rows.push_back(item("Show Canvas Bounds", settings_.tileModeShowCanvasBounds(), [this] {
        // The setting is read again at the click, so the row flips the value of that moment rather
        // than the one its check mark showed.
        settings_.setTileModeShowCanvasBounds(!settings_.tileModeShowCanvasBounds());
        refreshCanvas();
    }));
    rows.push_back(styledMenuDivider());
    rows.push_back(styledMenuCaption("Tiles per Side"));
    for (const int count : tileCounts)
        rows.push_back(item(tileCountText(count), canvas_.tileRepeatLimit() == count,
            [this, count] { setTileRepeatLimit(count); }));
    rows.push_back(styledMenuDivider());
    rows.push_back(styledMenuCaption("Opacity"));
    for (const int level : tileOpacities)
        rows.push_back(item(decimalText(level), canvas_.tileOpacity() == level, [this, level] {
            canvas_.setTileOpacity(level);
            refreshCanvas();
        }));
    return rows;
}

std::vector<StyledMenuRow> UtilitiesBarModel::gridMenu()
{
    std::vector<StyledMenuRow> rows;
    for (const int size : gridSizes)
        rows.push_back(item(decimalText(size) + "px", canvas_.gridSize() == size, [this, size] {
            canvas_.setGridSize(size);
            // Picking a size also shows a hidden grid, so the choice is seen at once.
            canvas_.setShowGrid(true);
        }));
    rows.push_back(styledMenuDivider());
    rows.push_back(styledMenuCaption("Color"));
    for (const GridColorChoice& choice : gridColors)
        rows.push_back(item(choice.title, canvas_.gridColor() == choice.color,
            [this, color = choice.color] { canvas_.setGridColor(color); }));
    rows.push_back(styledMenuDivider());
    rows.push_back(styledMenuCaption("Opacity"));
    // Cut to whole percent before the comparison: an opacity of 0.756 ticks the 75% row, and 0.6
    // ticks none.
    const auto shownPercent = std::trunc(canvas_.gridOpacity() * 100);
    for (const int percent : gridOpacities)
        rows.push_back(item(decimalText(percent) + "%", shownPercent == percent,
            [this, percent] { canvas_.setGridOpacity(percent / 100.0); }));
    rows.push_back(styledMenuDivider());
    // This row carries no check mark, even while the grid has a size that is not among the
    // presets.
    StyledMenuRow custom = item("Custom Size...", false, [this] {
        // The text is set before the sheet is shown, so the sheet opens with the current size in
        // its field.
        customGridText.set(decimalText(canvas_.gridSize()));
        showCustomGridSheet.set(true);
    });
    custom.icon = "slider.horizontal.3";
    rows.push_back(std::move(custom));
    return rows;
}

void UtilitiesBarModel::applyCustomGridSize()
{
    // Text that does not parse leaves both the grid size and the grid's visibility as they were.
    if (const auto size = parseCustomGridSize(customGridText.get())) {
        canvas_.setGridSize(*size);
        canvas_.setShowGrid(true);
    }
    showCustomGridSheet.set(false);
}

} // namespace ferno
