#pragma once

// The Ramps panel's rules over the palette library and the tool hub: ramp
// painting on and off, the tolerance slider, the header preview, the
// create buttons, the row edits and the geometry and drops of a ramp's
// colour strip. Every ramp edit goes through the palette library, which
// records it as one step; the tool hub's copy of the shade ramp follows the
// edited ramp while it is the active one. Main thread only.

#include "kit/MenuModels.h"
#include "libraries/PaletteSortOrder.h"
#include "model/Palette.h"
#include "model/PixelColor.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class PaletteManager;
class ToolManager;
struct Artwork;

namespace ramps {

inline constexpr int toleranceScale = 64;
inline constexpr std::size_t headerPreviewLimit = 32;
inline constexpr int minGenerateSteps = 3;
inline constexpr int maxGenerateSteps = 64;
inline constexpr int defaultGenerateSteps = 8;

// ---- Ramp painting -------------------------------------------------------------
// On exactly while the paint logic is "Shade Ramp".
bool rampPaintingOn(const ToolManager& tools);
// "Disable": paint logic Normal, the ink back to the blend mode.
void disableRampPainting(ToolManager& tools);
// The slider reads tolerance / 64; a write stores round(v × 64), only when
// that differs; the value text is trunc(v × 64).
double toleranceSliderValue(const ToolManager& tools);
void setToleranceFromSlider(ToolManager& tools, double value);
std::string toleranceText(double sliderValue);
// The first 32 entries of the tool hub's ramp that name a colour of the
// palette, as opaque colours.
std::vector<PixelColor> headerPreview(const std::vector<int>& rampIndices, const Palette* palette);

// ---- Creating ------------------------------------------------------------------
// The typed name as it stands, else "Ramp N" with N the ramp count + 1.
std::string resolvedNewRampName(const std::string& typed, const PaletteManager& palettes);
bool canCreateFromPalette(const PaletteManager& palettes);
bool canCreateFromCanvas(const Artwork* artwork);
bool canCreateFromSwatches(const ToolManager& tools);
// The interpolation row shows while exactly two swatches are selected.
bool showsInterpolation(const PaletteManager& palettes);
std::string generateTooltip(int steps);
// Each creates through the library and activates the ramp it made; true
// when one was made (the name field is then cleared).
bool createFromPaletteSelection(PaletteManager& palettes, const std::string& typed);
bool createFromCanvasSelection(PaletteManager& palettes, const Artwork* artwork, const std::string& typed);
bool createFromSwatchSamples(PaletteManager& palettes, const ToolManager& tools, const std::string& typed);
bool generateInterpolatedRamp(PaletteManager& palettes, int steps, const std::string& typed);

// ---- Row edits -----------------------------------------------------------------
// Each takes a copy of the ramp (the row's, which a change of the palettes
// never invalidates) and finds the live one by id.
bool isActiveRamp(const PaletteManager& palettes, const ColorRamp& ramp);
// The selection appended in ascending order, skipping what the ramp holds.
std::vector<int> withSelectionAdded(const std::vector<int>& indices, const std::set<int>& selection);
void addSelectedColors(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, bool isActive);
void reverseRamp(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, bool isActive);
void sortRamp(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, bool isActive, RampSortKey key);
// Nothing, and no step, when the name is unchanged.
void renameRamp(PaletteManager& palettes, ColorRamp ramp, const std::string& name);
void useForShading(PaletteManager& palettes, ColorRamp ramp);
void deleteRamp(PaletteManager& palettes, ColorRamp ramp);
// The palette's colour as foreground or background; nothing outside it.
void setColorFromRamp(ToolManager& tools, const Palette& palette, int index, bool background);
// The strip's edits test the live active ramp id.
void reorderColors(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, std::vector<int> indices);
// Refused for the last colour and for offsets outside the ramp.
void removeColor(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, int offset);
// At min(position, count), in the given order; nothing for an empty list.
void insertColors(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp, int position,
    const std::vector<int>& indices);

// The row's menu; `beginRename` opens the name field.
std::vector<StyledMenuRow> rowMenu(PaletteManager& palettes, ToolManager& tools, ColorRamp ramp,
    bool isActive, std::function<void()> beginRename);

// ---- The strip -----------------------------------------------------------------
namespace strip {
inline constexpr double cellSize = 16;
inline constexpr double gap = 1;
inline constexpr double padding = 2;
inline constexpr double outsideMargin = 20;
inline constexpr double dragThreshold = 4;
// Dropped text read at most: bytes and comma-separated pieces.
inline constexpr std::size_t maxDropBytes = 64 * 1024;
inline constexpr std::size_t maxDropPieces = 4096;

// From the first cell's top-left corner: whether a dragging pointer is
// within the cells enlarged by 20 on every side, and the offset it targets.
bool isInside(double x, double y, int count);
int dragTarget(double x, int count);
// From the strip's outer corner: the insert position 0…count.
int dropPosition(double x, int count);
// The list with the entry at `from` moved to `to`; unchanged when either
// lies outside.
std::vector<int> moved(const std::vector<int>& indices, int from, int to);
// The decimal integers of the dropped text in order, keeping only those
// that name one of `paletteCount` colours.
std::vector<int> parseDroppedIndices(std::string_view text, int paletteCount);
// The cell's menu: foreground, background, divider, "Remove from Ramp".
std::vector<StyledMenuRow> cellMenu(std::function<void()> setForeground, std::function<void()> setBackground,
    std::function<void()> remove, bool removable);
} // namespace strip

} // namespace ramps
} // namespace ferno
