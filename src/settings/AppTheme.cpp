/*
 * Builds four complete colour themes and picks the one in force from the settings and the system
 * appearance. Each builder fills an AppTheme colour by colour, and the matching static accessor
 * keeps the result in a function-local constant and hands out copies. current(), isDark() and
 * forcedColorScheme() read the same two settings and have to agree on which presets count as dark,
 * while observe() tells a listener when to ask them again. systemColorsTheme() is not among the
 * results of current().
 */
#include "settings/AppTheme.h"

namespace ferno {

namespace {

using S = SystemColor;
constexpr ThemeColor rgb(double r, double g, double b, double opacity = 1)
{
    return ThemeColor::rgb(r, g, b, opacity);
}
// Leaves red, green and blue at 0, so code that draws the colour has to look at the system member
// before it uses the channels.
constexpr ThemeColor adaptive(SystemColor c, double opacity = 1)
{
    return ThemeColor::adaptive(c, opacity);
}
constexpr ThemeColor white(double opacity = 1)
{
    return ThemeColor::white(opacity);
}
constexpr ThemeColor black(double opacity = 1)
{
    return ThemeColor::black(opacity);
}

// Fonts, paddings and icon sizes are not assigned here or in the other builders, so they keep the
// member initialisers of AppTheme and are the same in all four themes. A colour that a builder
// left out would stay opaque black, the ThemeColor default, without any error, so a new colour
// field needs a line in each builder.
AppTheme makeSystemColorsTheme()
{
    AppTheme t;
    t.windowBackground = adaptive(S::windowBackground);
    t.panelBackground = adaptive(S::controlBackground);
    t.contentBackground = adaptive(S::windowBackground);
    t.elevatedSurface = adaptive(S::controlBackground);
    t.controlFill = adaptive(S::quaternaryLabel);
    t.controlHoverFill = adaptive(S::tertiaryLabel);
    t.separator = adaptive(S::separator);
    t.border = adaptive(S::separator);
    t.bevelHighlight = white(0.08);
    t.bevelShadow = black(0.32);
    t.primaryText = adaptive(S::primaryText);
    t.secondaryText = adaptive(S::secondaryText);
    t.rowHoverFill = adaptive(S::quaternaryLabel);
    t.rowSelectedFill = adaptive(S::accent, 0.15);
    t.rulerBackground = adaptive(S::controlBackground);
    t.accent = adaptive(S::accent);
    t.onAccent = white();
    t.accentShadow = adaptive(S::accent, 0.55);
    t.success = adaptive(S::green);
    t.warning = adaptive(S::orange);
    t.danger = adaptive(S::red);
    t.tabActiveFill = adaptive(S::windowBackground);
    // The hover colour at half opacity, so pointing at an inactive tab strengthens the same colour
    // instead of switching to another.
    t.tabInactiveFill = adaptive(S::quaternaryLabel, 0.5);
    t.tabHoverFill = adaptive(S::quaternaryLabel);
    t.tabActiveText = adaptive(S::primaryText);
    t.tabInactiveText = adaptive(S::secondaryText);
    t.tabCloseHover = adaptive(S::tertiaryLabel);
    t.tabBarFill = adaptive(S::windowBackground);
    t.tabDirtyDot = adaptive(S::yellow);
    t.checkerboardLight = adaptive(S::windowBackground);
    t.checkerboardDark = adaptive(S::quaternaryLabel);
    t.windowNSColor = adaptive(S::windowBackground);
    return t;
}

// Surfaces get lighter as they rise: window 0.114, panel 0.157, elevated 0.18, control 0.2,
// hovered control 0.23.
AppTheme makeDarkPreset()
{
    AppTheme t;
    t.windowBackground = rgb(0.114, 0.114, 0.118);
    t.panelBackground = rgb(0.157, 0.157, 0.161);
    t.contentBackground = rgb(0.114, 0.114, 0.118);
    t.elevatedSurface = rgb(0.18, 0.18, 0.184);
    t.controlFill = rgb(0.2, 0.2, 0.204);
    t.controlHoverFill = rgb(0.23, 0.23, 0.234);
    t.separator = rgb(0.22, 0.22, 0.224);
    t.border = rgb(0.235, 0.235, 0.239);
    t.bevelHighlight = white(0.08);
    t.bevelShadow = black(0.55);
    t.primaryText = white();
    t.secondaryText = rgb(0.75, 0.75, 0.75);
    t.rowHoverFill = rgb(0.19, 0.19, 0.194);
    // The accent stays adaptive even in this otherwise fixed palette, so selections follow the
    // desktop accent; the low opacity keeps what lies beneath visible.
    t.rowSelectedFill = adaptive(S::accent, 0.2);
    t.rulerBackground = rgb(0.157, 0.157, 0.161);
    t.accent = adaptive(S::accent);
    t.onAccent = white();
    t.accentShadow = black(0.5);
    t.success = rgb(0.2, 0.8, 0.2);
    t.warning = rgb(0.95, 0.58, 0.2);
    t.danger = rgb(0.9, 0.2, 0.2);
    t.tabActiveFill = rgb(0.18, 0.18, 0.184);
    t.tabInactiveFill = rgb(0.145, 0.145, 0.149);
    t.tabHoverFill = rgb(0.19, 0.19, 0.194);
    t.tabActiveText = white();
    t.tabInactiveText = rgb(0.7, 0.7, 0.7);
    t.tabCloseHover = rgb(0.25, 0.25, 0.254);
    t.tabBarFill = rgb(0.13, 0.13, 0.134);
    t.tabDirtyDot = rgb(0.95, 0.85, 0.35);
    t.checkerboardLight = rgb(0.157, 0.157, 0.161);
    t.checkerboardDark = rgb(0.22, 0.22, 0.224);
    // Equals tabBarFill here, whereas the other three themes repeat windowBackground, which is
    // 0.114 in this one.
    t.windowNSColor = rgb(0.13, 0.13, 0.134);
    return t;
}

AppTheme makeLightPreset()
{
    AppTheme t;
    t.windowBackground = rgb(0.945, 0.945, 0.949);
    t.panelBackground = rgb(0.984, 0.984, 0.988);
    t.contentBackground = rgb(0.965, 0.965, 0.969);
    t.elevatedSurface = white();
    t.controlFill = rgb(0.91, 0.91, 0.918);
    // Hovering darkens in this preset, from 0.91 to 0.875 in red, where the dark and harbor
    // presets lighten.
    t.controlHoverFill = rgb(0.875, 0.875, 0.886);
    t.separator = rgb(0.835, 0.835, 0.847);
    t.border = rgb(0.788, 0.788, 0.8);
    t.bevelHighlight = white(0.85);
    t.bevelShadow = black(0.1);
    t.primaryText = rgb(0.114, 0.114, 0.118);
    t.secondaryText = rgb(0.38, 0.38, 0.388);
    t.rowHoverFill = rgb(0.925, 0.925, 0.933);
    t.rowSelectedFill = adaptive(S::accent, 0.18);
    t.rulerBackground = rgb(0.984, 0.984, 0.988);
    t.accent = adaptive(S::accent);
    t.onAccent = white();
    t.accentShadow = adaptive(S::accent, 0.45);
    t.success = rgb(0.18, 0.62, 0.27);
    t.warning = rgb(0.85, 0.5, 0.1);
    t.danger = rgb(0.8, 0.16, 0.16);
    t.tabActiveFill = white();
    t.tabInactiveFill = rgb(0.91, 0.91, 0.918);
    t.tabHoverFill = rgb(0.925, 0.925, 0.933);
    t.tabActiveText = rgb(0.114, 0.114, 0.118);
    t.tabInactiveText = rgb(0.435, 0.435, 0.443);
    t.tabCloseHover = rgb(0.835, 0.835, 0.847);
    t.tabBarFill = rgb(0.925, 0.925, 0.933);
    t.tabDirtyDot = rgb(0.85, 0.65, 0.2);
    t.checkerboardLight = white();
    t.checkerboardDark = rgb(0.89, 0.89, 0.898);
    t.windowNSColor = rgb(0.945, 0.945, 0.949);
    return t;
}

// No adaptive colour appears in this palette, so it does not change with the desktop accent or
// appearance.
AppTheme makeHarborPreset()
{
    AppTheme t;
    t.windowBackground = rgb(0.149, 0.184, 0.22);
    t.panelBackground = rgb(0.196, 0.235, 0.275);
    t.contentBackground = rgb(0.169, 0.204, 0.243);
    t.elevatedSurface = rgb(0.235, 0.278, 0.318);
    t.controlFill = rgb(0.275, 0.322, 0.365);
    t.controlHoverFill = rgb(0.318, 0.369, 0.412);
    t.separator = rgb(0.255, 0.298, 0.337);
    t.border = rgb(0.349, 0.396, 0.439);
    t.bevelHighlight = white(0.1);
    t.bevelShadow = black(0.45);
    t.primaryText = rgb(0.98, 0.976, 0.957);
    t.secondaryText = rgb(0.706, 0.749, 0.776);
    t.rowHoverFill = rgb(0.247, 0.29, 0.333);
    // The accent amber at opacity 0.2. Plain blending over panelBackground would give about (0.32,
    // 0.32, 0.26), since red is 0.2 * 0.808 + 0.8 * 0.196.
    t.rowSelectedFill = rgb(0.808, 0.659, 0.196, 0.2);
    t.rulerBackground = rgb(0.196, 0.235, 0.275);
    t.accent = rgb(0.808, 0.659, 0.196);
    // White reads at about 2.3:1 on the amber; the deep blue of the tab bar
    // at 6.6:1.
    t.onAccent = rgb(0.125, 0.157, 0.188);
    t.accentShadow = rgb(0.475, 0.376, 0.094);
    t.success = rgb(0.38, 0.722, 0.42);
    t.warning = rgb(0.875, 0.557, 0.231);
    t.danger = rgb(0.835, 0.29, 0.29);
    t.tabActiveFill = rgb(0.235, 0.278, 0.318);
    t.tabInactiveFill = rgb(0.173, 0.212, 0.247);
    t.tabHoverFill = rgb(0.275, 0.322, 0.365);
    t.tabActiveText = rgb(0.98, 0.976, 0.957);
    t.tabInactiveText = rgb(0.659, 0.706, 0.737);
    t.tabCloseHover = rgb(0.349, 0.396, 0.439);
    t.tabBarFill = rgb(0.125, 0.157, 0.188);
    t.tabDirtyDot = rgb(0.906, 0.788, 0.294);
    t.checkerboardLight = rgb(0.349, 0.396, 0.439);
    t.checkerboardDark = rgb(0.235, 0.278, 0.318);
    t.windowNSColor = rgb(0.149, 0.184, 0.22);
    return t;
}

} // namespace

AppTheme AppTheme::systemColorsTheme()
{
    // Built on the first call, with the thread-safe initialisation C++ gives local statics. The
    // caller gets a copy, so altering it leaves later calls unaffected; the three presets below
    // work the same way.
    static const AppTheme value = makeSystemColorsTheme();
    return value;
}

AppTheme AppTheme::darkPreset()
{
    static const AppTheme value = makeDarkPreset();
    return value;
}

AppTheme AppTheme::lightPreset()
{
    static const AppTheme value = makeLightPreset();
    return value;
}

AppTheme AppTheme::harborPreset()
{
    static const AppTheme value = makeHarborPreset();
    return value;
}

AppTheme AppTheme::current(const AppSettings& settings, bool systemAppearanceDark)
{
    // The stored preset counts only while forceTheme is on: with harbor stored, forceTheme off and
    // a light system, the result is lightPreset().
    if (settings.forceTheme()) {
        switch (settings.appThemePreset()) {
        case AppThemePreset::light:
            return lightPreset();
        case AppThemePreset::dark:
            return darkPreset();
        case AppThemePreset::harbor:
            return harborPreset();
        // Leaves the switch for the choice by system appearance, the same path as when nothing is
        // forced. There is no default label, so compilers can warn about a preset added without a
        // case.
        case AppThemePreset::system:
            break;
        }
    }
    return systemAppearanceDark ? darkPreset() : lightPreset();
}

// Classes the presets by name and does not inspect colours, so its cases have to be kept in step
// with current(): a forced harbor is dark even on a light system.
bool AppTheme::isDark(const AppSettings& settings, bool systemAppearanceDark)
{
    if (settings.forceTheme()) {
        switch (settings.appThemePreset()) {
        case AppThemePreset::dark:
        case AppThemePreset::harbor:
            return true;
        case AppThemePreset::light:
            return false;
        case AppThemePreset::system:
            break;
        }
    }
    return systemAppearanceDark;
}

std::optional<ColorScheme> AppTheme::forcedColorScheme(const AppSettings& settings)
{
    // An unforced theme and a forced system preset both end in nullopt, matching the two ways
    // current() falls back to the system appearance.
    if (!settings.forceTheme()) return std::nullopt;
    switch (settings.appThemePreset()) {
    case AppThemePreset::dark:
    case AppThemePreset::harbor:
        return ColorScheme::dark;
    case AppThemePreset::light:
        return ColorScheme::light;
    case AppThemePreset::system:
        break;
    }
    return std::nullopt;
}

ScopedConnection AppTheme::observe(AppSettings& settings, std::function<void()> callback)
{
    using P = AppSettings::Property;
    // The callback is moved into the connected lambda, so it lives as long as the connection's
    // slot. It runs once for each matching notice and gets no argument: changing both forceTheme
    // and appThemePreset can call it twice, and the listener has to fetch the theme again itself.
    const auto id = settings.changed.connect([callback = std::move(callback)](P property) {
        if (property == P::forceTheme || property == P::appThemePreset || property == P::systemAppearanceTick)
            callback();
    });
    return ScopedConnection(settings.changed, id);
}

} // namespace ferno
