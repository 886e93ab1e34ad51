/*
 * Checks the functions that turn settings, texts and numbers into what the settings pages show,
 * without building a page. Tests that depend on settings create an AppSettings over an in-memory
 * store, change it through its setters and ask the function again, since an earlier result does
 * not update itself. The font test also writes to the store directly and then has the settings
 * reload. The remaining tests map plain values and concentrate on the edges: unknown texts,
 * numbers out of range and input that gives no value.
 */
#include "settings/InMemoryDefaultsStore.h"
#include "shell/SettingsPageModels.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// The store is declared first because members are initialised in that order and the settings are
// built from it. Keeping the shared pointer lets a test write to the store without going through
// the setters.
struct Fixture {
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
};

} // namespace

TEST(SettingsPageModelsTest, ThemeCardsFollowTheForcingSwitchAndTheDesktop)
{
    Fixture f;
    // With forcing off, the desktop's mode alone picks the card: light or dark is highlighted as
    // automatic, and no card counts as selected.
    for (const bool dark : {false, true}) {
        int highlighted = 0;
        for (const auto preset : themeCardPresets) {
            const ThemeCardState state = themeCardState(f.settings, preset, dark);
            EXPECT_FALSE(state.isSelected);
            if (state.highlighted()) {
                ++highlighted;
                EXPECT_EQ(state.status(), "Currently active (auto)");
                EXPECT_EQ(preset, dark ? AppThemePreset::dark : AppThemePreset::light);
            }
        }
        EXPECT_EQ(highlighted, 1);
    }
    // With forcing on, the desktop no longer matters: harbor is highlighted although the desktop
    // is dark, and the dark card is not.
    f.settings.setForceTheme(true);
    f.settings.setAppThemePreset(AppThemePreset::harbor);
    EXPECT_EQ(themeCardState(f.settings, AppThemePreset::harbor, true).status(), "Forced");
    EXPECT_FALSE(themeCardState(f.settings, AppThemePreset::dark, true).highlighted());
    EXPECT_EQ(themeExplanation(true), "Ferno will stay on the selected theme.");
    // Forcing is still on, so the desktop picks no card, and the system preset matches none of
    // them either.
    f.settings.setAppThemePreset(AppThemePreset::system);
    for (const auto preset : themeCardPresets) EXPECT_FALSE(themeCardState(f.settings, preset, false).highlighted());

    EXPECT_EQ(shortPresetName(AppThemePreset::harbor), "Harbor");
    EXPECT_EQ(shortPresetName(AppThemePreset::system), "System Default");
    // themeForPreset is not told the desktop's mode, so the system preset resolves to the light
    // theme.
    EXPECT_EQ(themeForPreset(AppThemePreset::system), AppTheme::lightPreset());
    EXPECT_EQ(themeForPreset(AppThemePreset::harbor), AppTheme::harborPreset());
}

TEST(SettingsPageModelsTest, ToolChoicesShowUnknownTextsAsTheFirstChoice)
{
    EXPECT_EQ(shownChoice(hAlignChoices, "bogus"), 0u);
    EXPECT_EQ(shownChoice(hAlignChoices, "right"), 2u);
    EXPECT_EQ(shownChoice(vAlignChoices, "Middle"), 0u); // matched exactly
    EXPECT_EQ(shownChoice(vAlignChoices, "bottom"), 2u);
    // Choices are compared by their stored text and not by their label. The capital in "Free" is
    // enough to miss the match and fall back to index 0.
    EXPECT_EQ(linkStateChoices[shownChoice(linkStateChoices, "free")].label, "Per-frame (free)");
    EXPECT_EQ(linkStateChoices[shownChoice(linkStateChoices, "Free")].label, "Linked across frames");
}

TEST(SettingsPageModelsTest, TheDefaultFontNamesTheBuiltInFont)
{
    Fixture f;
    EXPECT_EQ(f.settings.textDefaultFontName(), PixelFont::builtinName);
    // The name earlier releases stored reads as the built-in font.
    f.store->set("text_default_font_name", std::string(AppSettings::previousDefaultFontName));
    // A value written straight to the store reaches the settings only by this reload, which also
    // replaces the old name.
    f.settings.loadFromDefaults();
    EXPECT_EQ(f.settings.textDefaultFontName(), PixelFont::builtinName);
    f.store->set("text_default_font_name", "Removed Font");
    f.settings.loadFromDefaults();
    // Only the earlier built-in name is translated; another unknown font name is kept as it was
    // stored.
    EXPECT_EQ(f.settings.textDefaultFontName(), "Removed Font");
}

TEST(SettingsPageModelsTest, CanvasRowsComeAndGoWithTheirSettings)
{
    Fixture f;
    CanvasRowVisibility rows = canvasRowVisibility(f.settings);
    EXPECT_TRUE(rows.checkerboardColors);
    EXPECT_FALSE(rows.selectionOverlay);
    EXPECT_FALSE(rows.borderSwatch);
    f.settings.setUseThemeCheckerboard(true);
    f.settings.setSelectionDisplayStyle(SelectionDisplayStyle::overlay);
    f.settings.setCanvasBorderPreset(CanvasBorderPreset::custom);
    rows = canvasRowVisibility(f.settings);
    EXPECT_FALSE(rows.checkerboardColors);
    EXPECT_TRUE(rows.selectionOverlay);
    EXPECT_TRUE(rows.borderSwatch);
}

TEST(SettingsPageModelsTest, SwatchSizesMapOntoTheSliderAndThePreview)
{
    EXPECT_EQ(swatchSizeForFraction(0), 16);
    EXPECT_EQ(swatchSizeForFraction(1), 48);
    // The slider is linear from 16 to 48: 16 + 0.5 * 32 = 32. Fractions outside 0 to 1 end at the
    // nearer bound.
    EXPECT_EQ(swatchSizeForFraction(0.5), 32);
    EXPECT_EQ(swatchSizeForFraction(-3), 16);
    EXPECT_EQ(swatchSizeForFraction(7), 48);
    // Comparisons with NaN are false, so range checks alone can let it through; it has to end at
    // the smallest size.
    EXPECT_EQ(swatchSizeForFraction(std::nan("")), 16);
    // Every whole size is reachable and comes back from its own fraction.
    for (std::int64_t size = 16; size <= 48; ++size) EXPECT_EQ(swatchSizeForFraction(swatchSizeFraction(size)), size);
    EXPECT_EQ(previewSwatchesPerRow(31), 8);
    EXPECT_EQ(previewRows(31), 1);
    // The layout changes at 32, but the preview shows eight swatches on both sides: 8 in 1 row at
    // 31, 4 in each of 2 rows at 32.
    EXPECT_EQ(previewSwatchesPerRow(32), 4);
    EXPECT_EQ(previewRows(32), 2);
    EXPECT_EQ(panelKindFromName("Timeline"), SettingsPanelKind::timeline);
    EXPECT_EQ(panelKindFromName("timeline"), std::nullopt);
    EXPECT_FALSE(panelKindComingSoon(SettingsPanelKind::color));
    EXPECT_TRUE(panelKindComingSoon(SettingsPanelKind::layers));
}

TEST(SettingsPageModelsTest, UndoLimitKeepsDigitsWithinItsRange)
{
    EXPECT_EQ(undoLimitDigits("a1b2"), "12");
    EXPECT_EQ(undoLimitFromDigits("12"), 12);
    EXPECT_EQ(undoLimitFromDigits("0"), std::nullopt);
    EXPECT_EQ(undoLimitFromDigits(""), std::nullopt);
    // Too many digits for a 64-bit integer give no value, whereas 12000 can be read and is lowered
    // to the upper limit of 9999.
    EXPECT_EQ(undoLimitFromDigits("1234567890123456789012345"), std::nullopt);
    EXPECT_EQ(undoLimitFromDigits("12000"), 9999);
    // Only ASCII digits are kept, so both leading bytes go. The literal is split because a hex
    // escape takes in every hex digit after it, and the 5 would become part of it.
    EXPECT_EQ(undoLimitDigits("\xd9\xa3" "5"), "5");
    // The memory budget's bound keeps its bytes in 64 bits.
    EXPECT_LT(historyMemoryBudgetRange.upper, INT64_MAX / 1048576);
    EXPECT_LT(historyDiskBudgetRange.upper, INT64_MAX / 1048576);
}

TEST(SettingsPageModelsTest, UsageTextSteps)
{
    // Kilobytes are cut and not rounded: 1048575 / 1024 is just under 1024 and shows as 1023.
    // Megabytes have one decimal, so 1572864 / 1048576 gives 1.5. Negative counts show as zero.
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B on disk"},
        {1023, "1023 B on disk"},
        {1024, "1 KB on disk"},
        {1048575, "1023 KB on disk"},
        {1048576, "1.0 MB on disk"},
        {1572864, "1.5 MB on disk"},
        {-5, "0 B on disk"},
    };
    for (const auto& c : cases) EXPECT_EQ(historyUsageText(c.bytes), c.text) << c.bytes;
}
