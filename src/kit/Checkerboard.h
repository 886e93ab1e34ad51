#pragma once

#include "settings/AppTheme.h"

#include <optional>

namespace ferno {

class AppSettings;

// The squares of a checkerboard over a W x H area: the top-left square is
// light, a square is dark when its column plus row is odd; squares of the
// last row and column are cut at the area's edge.
struct CheckerboardGrid {
    double side = 1;
    int columns = 0;
    int rows = 0;

    // A side below 1 (or not a number) is taken as 1.
    static CheckerboardGrid forArea(double width, double height, double squareSize);
    static bool isDark(int column, int row) { return (column + row) % 2 != 0; }
};

struct CheckerboardColors {
    ThemeColor light;
    ThemeColor dark;
};

// The two colours, each chosen on its own: the caller's colour when given;
// else the theme's when useThemeCheckerboard is on; else the preference's
// hex colour, made opaque (its alpha byte is not used); else grey 0.9 (light)
// or 0.7 (dark) when the preference does not parse.
CheckerboardColors checkerboardColors(const AppSettings& settings, const AppTheme& theme,
    std::optional<ThemeColor> light = std::nullopt, std::optional<ThemeColor> dark = std::nullopt);

} // namespace ferno
