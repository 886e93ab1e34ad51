/*
 * Holds the ink menus as constant tables and turns choices in them into tool settings. Paint logic
 * and blend mode are stored separately, and the ink is derived from the pair whenever either is
 * chosen, so a blend mode can hide the paint logic without losing it. The ramp functions read or
 * replace the tool manager's ramp indices, which are checked against a palette only when the
 * strip's colours are built.
 */
#include "tools/InkRowRules.h"

#include "libraries/PaletteManager.h"
#include "model/Palette.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

// The groups hold spans over these arrays, so the arrays need static storage; the spans handed out
// by the functions below then stay valid for the whole run.
constexpr InkType basicInks[] = {InkType::normal, InkType::alphaCompositing, InkType::copyAlpha, InkType::lockAlpha};
constexpr InkType rampInks[] = {InkType::rampShading};
constexpr InkMenuGroup paintGroups[] = {{"Basic", basicInks}, {"Ramps", rampInks}};

constexpr InkType normalBlend[] = {InkType::normal};
constexpr InkType darkenBlends[] = {InkType::darken, InkType::multiply, InkType::colorBurn};
constexpr InkType lightenBlends[] = {InkType::lighten, InkType::screen, InkType::colorDodge};
constexpr InkType contrastBlends[] = {InkType::overlay, InkType::hardLight, InkType::softLight};
constexpr InkType inversionBlends[] = {InkType::difference, InkType::exclusion};
constexpr InkType componentBlends[] = {InkType::hue, InkType::saturation, InkType::color, InkType::luminosity};
constexpr InkMenuGroup blendGroups[] = {{"Normal", normalBlend}, {"Darken", darkenBlends}, {"Lighten", lightenBlends},
    {"Contrast", contrastBlends}, {"Inversion", inversionBlends}, {"Component", componentBlends}};

} // namespace

std::span<const InkMenuGroup> paintLogicGroups()
{
    return paintGroups;
}

std::span<const InkMenuGroup> blendModeGroups()
{
    return blendGroups;
}

std::vector<InkType> flattenedOptions(std::span<const InkMenuGroup> groups)
{
    std::vector<InkType> options;
    for (const InkMenuGroup& group : groups) options.insert(options.end(), group.options.begin(), group.options.end());
    return options;
}

// The logic is remembered even while a blend mode hides it: with Multiply active, choosing Lock
// Alpha leaves the ink at Multiply, and going back to Normal brings Lock Alpha into force.
void selectPaintLogic(ToolManager& tools, InkType logic)
{
    tools.paintLogic.set(logic);
    if (tools.activeBlendMode() == InkType::normal) tools.inkType.set(logic);
}

void selectBlendMode(ToolManager& tools, InkType mode)
{
    tools.activeBlendMode.set(mode);
    tools.inkType.set(mode == InkType::normal ? tools.paintLogic() : mode);
}

std::string_view algorithmName(const ToolManager& tools)
{
    // Anti-Jag wins when both settings are on.
    if (tools.antiJagMode()) return "Anti-Jag";
    if (tools.brushSelectiveAAEnabled()) return "Selective AA";
    return "None";
}

bool showsShadeRamp(const ToolManager& tools)
{
    return tools.paintLogic() == InkType::rampShading;
}

// An index that can't be resolved keeps its place as an empty entry, so strip positions still
// match ramp positions: with 16 colours, ramp 2, 99, 5 gives a colour, a gap and a colour.
std::vector<std::optional<PixelColor>> rampStripColors(const std::vector<int>& ramp, const Palette* palette)
{
    std::vector<std::optional<PixelColor>> colors;
    const std::size_t shown = std::min(ramp.size(), rampStripLimit);
    colors.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const int index = ramp[i];
        // Checked here, not when the ramp was set: the palette may have
        // shrunk or changed since.
        if (!palette || index < 0 || std::size_t(index) >= palette->colors.size()) {
            colors.emplace_back();
            continue;
        }
        // The alpha is changed on a copy; the palette's own entry keeps its value.
        PixelColor color = palette->colors[std::size_t(index)];
        color.a = 255;
        colors.emplace_back(color);
    }
    return colors;
}

bool canSetRampFromSelection(const std::set<int>& selection)
{
    return selection.size() >= 2;
}

bool setRampFromSelection(ToolManager& tools, const std::set<int>& selection)
{
    if (!canSetRampFromSelection(selection)) return false;
    // A set iterates in ascending order already.
    tools.rampIndices.set(std::vector<int>(selection.begin(), selection.end()));
    return true;
}

// A ramp that already has entries is never overwritten, so switching the logic away and back keeps
// the user's ramp.
bool seedShadeRamp(ToolManager& tools, const PaletteManager& palettes, InkType newLogic)
{
    if (newLogic != InkType::rampShading || !tools.rampIndices().empty()) return false;
    std::vector<int> between = palettes.rampIndicesBetween(tools.foregroundColor(), tools.backgroundColor());
    if (between.size() < 2) return false;
    tools.rampIndices.set(std::move(between));
    return true;
}

std::optional<std::string> activeRampName(const PaletteManager& palettes)
{
    if (std::optional<ColorRamp> ramp = palettes.activeRamp()) return ramp->name;
    return std::nullopt;
}

void resetVisitedPixels(ToolManager& tools)
{
    tools.resetRampShiftTracking();
}

} // namespace ferno
