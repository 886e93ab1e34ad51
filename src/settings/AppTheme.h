#pragma once

#include "base/Signal.h"
#include "settings/AppSettings.h"

#include <functional>
#include <optional>

namespace ferno {

// Adaptive colours of the desktop that the UI resolves for the appearance in
// force each time it draws (from the widget palette).
enum class SystemColor {
    windowBackground,
    controlBackground,
    quaternaryLabel,
    tertiaryLabel,
    separator,
    primaryText,
    secondaryText,
    accent,
    green,
    orange,
    red,
    yellow,
};

// A theme colour as a plain value: a fixed sRGB colour, or an adaptive system
// colour; either with an opacity.
struct ThemeColor {
    std::optional<SystemColor> system;
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    static constexpr ThemeColor rgb(double r, double g, double b, double opacity = 1)
    {
        return ThemeColor {std::nullopt, r, g, b, opacity};
    }
    static constexpr ThemeColor adaptive(SystemColor color, double opacity = 1)
    {
        return ThemeColor {color, 0, 0, 0, opacity};
    }
    static constexpr ThemeColor white(double opacity = 1) { return rgb(1, 1, 1, opacity); }
    static constexpr ThemeColor black(double opacity = 1) { return rgb(0, 0, 0, opacity); }

    bool operator==(const ThemeColor&) const = default;
};

enum class ThemeFontWeight { regular, bold };
enum class ThemeFontDesign { standard, monospaced };

// The system font at a size in points.
struct ThemeFont {
    double size = 11;
    ThemeFontWeight weight = ThemeFontWeight::regular;
    ThemeFontDesign design = ThemeFontDesign::standard;

    bool operator==(const ThemeFont&) const = default;
};

enum class ColorScheme { light, dark };

// The colours, fonts and sizes every view draws with. Four complete values
// exist; AppTheme::current chooses among them.
struct AppTheme {
    ThemeColor windowBackground;
    ThemeColor panelBackground;
    ThemeColor contentBackground;
    ThemeColor elevatedSurface;
    ThemeColor controlFill;
    ThemeColor controlHoverFill;
    ThemeColor separator;
    ThemeColor border;
    ThemeColor bevelHighlight;
    ThemeColor bevelShadow;
    ThemeColor primaryText;
    ThemeColor secondaryText;
    ThemeColor rowHoverFill;
    ThemeColor rowSelectedFill;
    ThemeColor rulerBackground;
    ThemeColor accent;
    ThemeColor onAccent;
    ThemeColor accentShadow;
    ThemeColor success;
    ThemeColor warning;
    ThemeColor danger;
    ThemeColor tabActiveFill;
    ThemeColor tabInactiveFill;
    ThemeColor tabHoverFill;
    ThemeColor tabActiveText;
    ThemeColor tabInactiveText;
    ThemeColor tabCloseHover;
    ThemeColor tabBarFill;
    ThemeColor tabDirtyDot;
    ThemeColor checkerboardLight;
    ThemeColor checkerboardDark;
    // Background of the top-level window itself.
    ThemeColor windowNSColor;

    ThemeFont labelFont {11};
    ThemeFont valueFont {11, ThemeFontWeight::regular, ThemeFontDesign::monospaced};
    ThemeFont stickerFont {12};
    ThemeFont headingFont {12, ThemeFontWeight::bold};
    ThemeFont captionFont {10};

    double panelPadding = 10;
    double controlSpacing = 6;
    double containerCornerRadius = 6;
    double controlCornerRadius = 4;
    double minorIconSize = 10;
    double standardIconSize = 16;
    double toolbarIconSize = 20;
    double panelIconSize = 14;
    double historyIconSize = 12;
    double cursorIconSize = 20;
    double controlIconSize = 16;
    double iconPadding = 8;

    bool operator==(const AppTheme&) const = default;

    // The four values, built once; each read returns a copy.
    static AppTheme systemColorsTheme();
    static AppTheme darkPreset();
    static AppTheme lightPreset();
    static AppTheme harborPreset();

    // The theme in force: a forced light, dark or harbor preset, else the dark
    // or light preset after the system appearance (a forced "System Default"
    // follows the system too).
    static AppTheme current(const AppSettings& settings, bool systemAppearanceDark);
    static bool isDark(const AppSettings& settings, bool systemAppearanceDark);
    // The scheme to force on the windows; nothing means follow the system.
    static std::optional<ColorScheme> forcedColorScheme(const AppSettings& settings);

    // Calls back whenever something the current theme depends on changes,
    // including a raise of systemAppearanceTick (which announces a possible
    // change of the system appearance even when the result stays the same).
    static ScopedConnection observe(AppSettings& settings, std::function<void()> callback);
};

} // namespace ferno
