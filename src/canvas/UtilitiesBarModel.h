#pragma once

// What the utilities bar under the canvas reads out and switches: the
// artwork's size and colour mode, and the view aids of the document's
// canvas (rulers, tile preview, cursor snap, pixel grid) with their help
// texts, right-click menus and the custom grid size entry.
//
// Only the tile preview's direction and count are undo steps. They are view
// changes: their steps post no document mutation, so the document's dirty
// flag is left alone by the step, its undo and its redo. Main thread only.

#include "base/ObservableValue.h"
#include "kit/MenuModels.h"
#include "model/ColorMode.h"
#include "tools/TileMode.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

struct Artwork;
class AppSettings;
class CanvasViewModel;
class HistoryManager;

// The artwork facts the bar shows. Read again on every document change, so a
// colour-mode conversion reaches the readout.
struct UtilityFacts {
    int width = 0;
    int height = 0;
    ColorMode colorMode = ColorMode::rgba;

    static UtilityFacts of(const Artwork& artwork);
    friend bool operator==(const UtilityFacts&, const UtilityFacts&) = default;
};

namespace utilityText {
// "64 x 32".
std::string size(const UtilityFacts& facts);
// "RGBA Color", "Indexed" or "Grayscale".
std::string colorMode(ColorMode mode);
inline constexpr std::string_view separator = "|";
inline constexpr std::string_view rulersHelp = "Toggle Rulers";
inline constexpr std::string_view mirrorHelp = "Mirror View Active";
std::string tileHelp(TileMode mode);
std::string snapHelp(bool on);
std::string gridHelp(int gridSize);
} // namespace utilityText

// Accepted custom grid sizes: an optional sign and decimal digits only, the
// value from 1 to 256.
std::optional<int> parseCustomGridSize(std::string_view text);

class UtilitiesBarModel {
public:
    static constexpr const char* tileStepIcon = "square.grid.3x3.square";
    static constexpr int maximumGridSize = 256;

    // Without a history the tile changes apply without a step.
    UtilitiesBarModel(CanvasViewModel& canvas, AppSettings& settings, HistoryManager* history);

    CanvasViewModel& canvas() const { return canvas_; }

    // ---- Switches (a click) -------------------------------------------------
    void toggleRulers();
    // Off turns to both; any direction turns off.
    void toggleTileMode();
    void toggleCursorSnap();
    void toggleGrid();

    // ---- Undoable tile changes ----------------------------------------------
    // Nothing when the value is already set; else one step "Tile Mode Off",
    // "Tile Mode: Both", ... / "Tiles per Side: 3", "Tiles per Side: Infinite".
    void setTileMode(TileMode mode);
    void setTileRepeatLimit(int limit);

    // ---- Right-click menus ----------------------------------------------------
    std::vector<StyledMenuRow> rulersMenu();
    std::vector<StyledMenuRow> tileMenu();
    std::vector<StyledMenuRow> gridMenu();

    // ---- Custom grid size popover ------------------------------------------
    ObservableValue<bool> showCustomGridSheet {false};
    ObservableValue<std::string> customGridText;
    // OK: a valid size becomes the grid size and shows the grid; the popover
    // closes whatever was typed.
    void applyCustomGridSize();
    void cancelCustomGridSize() { showCustomGridSheet.set(false); }

private:
    void refreshCanvas() const;

    CanvasViewModel& canvas_;
    AppSettings& settings_;
    HistoryManager* history_;
};

} // namespace ferno
