/*
 * Turns an area into a count of columns and rows, and settings plus a theme into two colours;
 * drawing is left to the caller. The two entry points share no state, so they can be called in
 * either order.
 */
#include "kit/Checkerboard.h"

#include "model/PixelColor.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <limits>

namespace ferno {

namespace {

// A partly covered square counts: length 100 with side 16 gives 6.25, so 7. The negated test also
// turns NaN into 0, and the cap comes before the cast because converting a double outside int's
// range is undefined.
int squareCount(double length, double side)
{
    if (!(length > 0)) return 0;
    const double count = std::ceil(length / side);
    return count >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}

ThemeColor preferenceColor(const std::string& hex, double fallbackGrey)
{
    if (const auto color = PixelColor::fromHex(hex)) return ThemeColor::rgb(color->r / 255.0, color->g / 255.0, color->b / 255.0);
    return ThemeColor::rgb(fallbackGrey, fallbackGrey, fallbackGrey);
}

} // namespace

CheckerboardGrid CheckerboardGrid::forArea(double width, double height, double squareSize)
{
    CheckerboardGrid grid;
    grid.side = squareSize >= 1 ? squareSize : 1;
    grid.columns = squareCount(width, grid.side);
    grid.rows = squareCount(height, grid.side);
    return grid;
}

CheckerboardColors checkerboardColors(
    const AppSettings& settings, const AppTheme& theme, std::optional<ThemeColor> light, std::optional<ThemeColor> dark)
{
    const bool useTheme = settings.useThemeCheckerboard();
    CheckerboardColors colors;
    colors.light = light ? *light
        : useTheme       ? theme.checkerboardLight
                         : preferenceColor(settings.checkerboardLightColorHex(), 0.9);
    colors.dark = dark ? *dark
        : useTheme     ? theme.checkerboardDark
                       : preferenceColor(settings.checkerboardDarkColorHex(), 0.7);
    return colors;
}

} // namespace ferno
