#pragma once

// The ink row's rules: the paint-logic and blend menus, how a choice in
// either sets the ink the painting tools apply, the algorithm text and the
// shade-ramp section (strip, "Set from Selection", seeding, "Reset"). These
// are in-memory tool settings: nothing here records a step, posts a notice
// or stores a default. Main thread only.

#include "model/Ink.h"
#include "model/PixelColor.h"

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class PaletteManager;
class ToolManager;
struct Palette;

struct InkMenuGroup {
    std::string_view title;
    std::span<const InkType> options;
};

// The menus in their shown order (not the enumeration's).
std::span<const InkMenuGroup> paintLogicGroups();
std::span<const InkMenuGroup> blendModeGroups();
// The options of the groups, numbered across groups as the menu rows are.
std::vector<InkType> flattenedOptions(std::span<const InkMenuGroup> groups);

// The ink follows the blend mode unless it is Normal, else the paint logic.
void selectPaintLogic(ToolManager& tools, InkType logic);
void selectBlendMode(ToolManager& tools, InkType mode);

// "Anti-Jag", else "Selective AA", else "None".
std::string_view algorithmName(const ToolManager& tools);

// Whether the row shows its shade-ramp section (the paint logic, not the ink).
bool showsShadeRamp(const ToolManager& tools);

inline constexpr std::size_t rampStripLimit = 24;
// The swatches of the strip: the first 24 ramp entries, each the opaque
// colour of its palette index, or none for an index outside the palette (or
// without a palette), which draws nothing.
std::vector<std::optional<PixelColor>> rampStripColors(const std::vector<int>& ramp, const Palette* palette);

// "Set from Selection": enabled from two selected indices; the selection
// sorted ascending becomes the ramp. False, and nothing changed, below two.
bool canSetRampFromSelection(const std::set<int>& selection);
bool setRampFromSelection(ToolManager& tools, const std::set<int>& selection);

// After the paint logic changed to `newLogic`: an empty ramp is seeded from
// the indices between the foreground's and background's nearest palette
// colours, when that gives two or more. False when nothing was set.
bool seedShadeRamp(ToolManager& tools, const PaletteManager& palettes, InkType newLogic);

// The name of the palette's active ramp, shown beside the strip.
std::optional<std::string> activeRampName(const PaletteManager& palettes);

// "Reset": the pencil's or brush's visited pixels; nothing for other tools.
void resetVisitedPixels(ToolManager& tools);

} // namespace ferno
