/*
 * Holds a sheet's choices apart from the artwork until choice() hands them on. open() seeds the
 * pending mode and picked palette from the artwork's own, later picks change the pending side, and
 * hasChanges() compares only the modes.
 */
#include "commands/ColorModeSheetRules.h"

namespace ferno {

ColorModeSheetState ColorModeSheetState::open(ColorMode current, std::optional<Palette> palette)
{
    ColorModeSheetState s;
    s.currentMode = current;
    // Copied before the next line moves the parameter away.
    s.selectedPalette = palette;
    s.palette = std::move(palette);
    s.pendingMode = current;
    return s;
}

void ColorModeSheetState::pickPalette(Palette picked)
{
    selectedPalette = std::move(picked);
    pendingMode = ColorMode::indexed;
}

bool ColorModeSheetState::hasChanges() const
{
    return pendingMode != currentMode;
}

std::string ColorModeSheetState::description(ColorMode mode) const
{
    switch (mode) {
    case ColorMode::rgba:
        return "Full RGBA color (16.7 million colors + alpha)";
    case ColorMode::indexed: {
        const std::optional<Palette>& p = selectedPalette ? selectedPalette : palette;
        if (!p) return "Limited color palette (select a palette below)";
        return "Limited color palette \u2014 " + p->name + " (" + std::to_string(p->colors.size()) + " colors)";
    }
    case ColorMode::grayscale:
        return "8-bit grayscale (256 shades)";
    }
    return {};
}

ColorModeSheetState::Choice ColorModeSheetState::choice() const
{
    // A palette picked earlier is left out once another mode is marked, while the dither goes
    // along for every mode.
    return {pendingMode, pendingMode == ColorMode::indexed ? selectedPalette : std::nullopt, dither};
}

} // namespace ferno
