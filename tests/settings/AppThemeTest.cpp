/*
 * Checks how the theme is chosen from the settings and the system's dark mode, and which values
 * the presets hold. AppTheme::current, isDark and forcedColorScheme work out their answers from
 * the arguments on each call, so the tests set the properties first and ask afterwards.
 * AppTheme::observe tells a listener when one of the theme's inputs is announced, even if the
 * resulting theme is the same.
 */
#include "settings/AppTheme.h"
#include "settings/InMemoryDefaultsStore.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

enum class Expect { light, dark, harbor };

AppTheme themeOf(Expect e)
{
    switch (e) {
    case Expect::light:
        return AppTheme::lightPreset();
    case Expect::dark:
        return AppTheme::darkPreset();
    case Expect::harbor:
        return AppTheme::harborPreset();
    }
    // Reached only if e holds a value outside the three enumerators; without it the function could
    // end with no return value.
    return {};
}

} // namespace

TEST(AppThemeTest, ResolutionMatrix)
{
    using CS = std::optional<ColorScheme>;
    struct Row {
        bool force;
        AppThemePreset preset;
        bool systemDark;
        Expect theme;
        bool isDark;
        CS scheme;
    };
    const auto sys = AppThemePreset::system, light = AppThemePreset::light, dark = AppThemePreset::dark,
               harbor = AppThemePreset::harbor;
    const CS none, forcedDark = ColorScheme::dark, forcedLight = ColorScheme::light;
    // All 2 x 4 x 2 = 16 combinations are listed. An empty scheme means that the system's own
    // appearance is left in charge, which also holds for a forced system preset.
    const Row rows[] = {
        // Not forced: the preset has no effect, harbor included.
        {false, sys, false, Expect::light, false, none},
        {false, sys, true, Expect::dark, true, none},
        {false, light, false, Expect::light, false, none},
        {false, light, true, Expect::dark, true, none},
        {false, dark, false, Expect::light, false, none},
        {false, dark, true, Expect::dark, true, none},
        {false, harbor, false, Expect::light, false, none},
        {false, harbor, true, Expect::dark, true, none},
        // Forced: the preset wins; a forced system default follows the system.
        {true, sys, false, Expect::light, false, none},
        {true, sys, true, Expect::dark, true, none},
        {true, light, false, Expect::light, false, forcedLight},
        {true, light, true, Expect::light, false, forcedLight},
        {true, dark, false, Expect::dark, true, forcedDark},
        {true, dark, true, Expect::dark, true, forcedDark},
        {true, harbor, false, Expect::harbor, true, forcedDark},
        {true, harbor, true, Expect::harbor, true, forcedDark},
    };
    AppSettings settings(std::make_shared<InMemoryDefaultsStore>());
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "force " << r.force << " preset " << rawValue(r.preset) << " system dark "
                                        << r.systemDark);
        // One settings object serves all rows, so both inputs are set each time and no row depends
        // on the one before.
        settings.setForceTheme(r.force);
        settings.setAppThemePreset(r.preset);
        EXPECT_TRUE(AppTheme::current(settings, r.systemDark) == themeOf(r.theme));
        EXPECT_EQ(AppTheme::isDark(settings, r.systemDark), r.isDark);
        EXPECT_EQ(AppTheme::forcedColorScheme(settings), r.scheme);
    }
}

TEST(AppThemeTest, PresetsAreDistinctCompleteValues)
{
    const AppTheme themes[]
        = {AppTheme::systemColorsTheme(), AppTheme::darkPreset(), AppTheme::lightPreset(), AppTheme::harborPreset()};
    // Starting j at i + 1 compares each of the 6 pairs once and never a theme with itself.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j) EXPECT_FALSE(themes[i] == themes[j]) << i << " " << j;

    // Every value has the same fonts and sizes.
    for (const auto& t : themes) {
        EXPECT_EQ(t.labelFont, (ThemeFont {11}));
        EXPECT_EQ(t.valueFont, (ThemeFont {11, ThemeFontWeight::regular, ThemeFontDesign::monospaced}));
        EXPECT_EQ(t.stickerFont, (ThemeFont {12}));
        EXPECT_EQ(t.headingFont, (ThemeFont {12, ThemeFontWeight::bold}));
        EXPECT_EQ(t.captionFont, (ThemeFont {10}));
        // The two arrays are matched by position, so a size added to one needs its value at the
        // same place in the other. A failure prints only the index: 3 is controlCornerRadius,
        // expected to be 4.
        const double sizes[] = {t.panelPadding, t.controlSpacing, t.containerCornerRadius, t.controlCornerRadius,
            t.minorIconSize, t.standardIconSize, t.toolbarIconSize, t.panelIconSize, t.historyIconSize,
            t.cursorIconSize, t.controlIconSize, t.iconPadding};
        const double expected[] = {10, 6, 6, 4, 10, 16, 20, 14, 12, 20, 16, 8};
        for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(sizes[k], expected[k]) << k;
    }
}

TEST(AppThemeTest, SpotValues)
{
    const auto system = AppTheme::systemColorsTheme();
    const auto dark = AppTheme::darkPreset();
    const auto light = AppTheme::lightPreset();
    const auto harbor = AppTheme::harborPreset();

    // Harbor's accent is its own amber, shared by the selected row at 0.2.
    EXPECT_EQ(harbor.accent, ThemeColor::rgb(0.808, 0.659, 0.196));
    EXPECT_EQ(harbor.rowSelectedFill, ThemeColor::rgb(0.808, 0.659, 0.196, 0.2));
    for (const auto* t : {&system, &dark, &light}) EXPECT_EQ(t->accent, ThemeColor::adaptive(SystemColor::accent));

    // Only the dark preset's accent shadow is plain black.
    EXPECT_EQ(dark.accentShadow, ThemeColor::black(0.5));
    EXPECT_EQ(light.accentShadow, ThemeColor::adaptive(SystemColor::accent, 0.45));
    EXPECT_EQ(system.accentShadow, ThemeColor::adaptive(SystemColor::accent, 0.55));
    EXPECT_EQ(harbor.accentShadow, ThemeColor::rgb(0.475, 0.376, 0.094));

    EXPECT_EQ(dark.windowBackground, ThemeColor::rgb(0.114, 0.114, 0.118));
    EXPECT_EQ(dark.windowNSColor, ThemeColor::rgb(0.13, 0.13, 0.134));
    EXPECT_EQ(light.elevatedSurface, ThemeColor::white());
    EXPECT_EQ(light.bevelHighlight, ThemeColor::white(0.85));
    EXPECT_EQ(harbor.tabBarFill, ThemeColor::rgb(0.125, 0.157, 0.188));
    EXPECT_EQ(harbor.secondaryText, ThemeColor::rgb(0.706, 0.749, 0.776));
    EXPECT_EQ(system.tabInactiveFill, ThemeColor::adaptive(SystemColor::quaternaryLabel, 0.5));
    EXPECT_EQ(system.windowNSColor, ThemeColor::adaptive(SystemColor::windowBackground));
    EXPECT_EQ(system.bevelShadow, ThemeColor::black(0.32));
    for (const auto* t : {&system, &dark, &light}) EXPECT_EQ(t->onAccent, ThemeColor::white());
    // Text on Harbor's amber is its deep blue, at least 4.5:1 against it.
    EXPECT_EQ(harbor.onAccent, ThemeColor::rgb(0.125, 0.157, 0.188));
    // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted, with
    // green counting most.
    const auto luminance = [](double r, double g, double b) {
        const auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    // The lighter colour goes on top of the fraction. Amber comes to about 0.41 and blue to about
    // 0.02, a ratio near 6.6. The numbers are typed in, not read from the theme, so change them
    // together with the preset.
    const double amber = luminance(0.808, 0.659, 0.196), blue = luminance(0.125, 0.157, 0.188);
    EXPECT_GE((amber + 0.05) / (blue + 0.05), 4.5);
}

TEST(AppThemeTest, TickBumpNotifiesAgainWithTheSameResult)
{
    AppSettings settings(std::make_shared<InMemoryDefaultsStore>());
    int notified = 0;
    // The listener stays connected only as long as watch holds the connection. The counter it
    // captures by reference is declared earlier, so it outlives the connection.
    ScopedConnection watch = AppTheme::observe(settings, [&] { ++notified; });

    const AppTheme before = AppTheme::current(settings, true);
    settings.bumpSystemAppearanceTick();
    EXPECT_EQ(notified, 1);
    // The notice comes without a change in the result, so a listener must not take it as proof of
    // a new theme.
    EXPECT_TRUE(AppTheme::current(settings, true) == before);
    settings.bumpSystemAppearanceTick();
    EXPECT_EQ(notified, 2);

    settings.setGridVisible(true); // not a theme input
    settings.setForceTheme(false); // unchanged
    // Forcing was already off, so that setter announced nothing, and the grid is not among the
    // inputs that observe follows.
    EXPECT_EQ(notified, 2);
    settings.setForceTheme(true);
    settings.setAppThemePreset(AppThemePreset::harbor);
    // Two real changes bring two notices, 2 + 2 = 4; they are not merged into one.
    EXPECT_EQ(notified, 4);

    // Ends the connection early, so the next bump must leave the count at 4.
    watch.reset();
    settings.bumpSystemAppearanceTick();
    EXPECT_EQ(notified, 4);
}
