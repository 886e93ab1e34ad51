/*
 * Checks how a choice on a settings page travels through AppSettings into the store, and how
 * stored colour text becomes a colour again. The tests watch the text that lands in the store, the
 * store's count of writes, and the signals or notifications sent along the way. These are checked
 * apart because they can differ: choosing the same value again may write without telling anyone.
 * Reading is the forgiving direction, where text that is no colour gives a fallback and leaves the
 * store alone.
 */
#include "base/NotificationCenter.h"
#include "documents/CommandNames.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/SettingsWrites.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// watch comes last, so it is built after the signal and the counter it uses and destroyed before
// them. Its lambda captures this, so a fixture must stay where it was built.
struct Fixture {
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
    NotificationCenter center;
    int told = 0;
    ScopedConnection watch {
        settings.changed, settings.changed.connect([this](AppSettings::Property) { ++told; })};
};

// Reads the store itself and not the settings, so a test sees what was really written. A missing
// value or another type comes back as a marker text, which makes a failed comparison readable.
std::string stored(const DefaultsStore& store, std::string_view key)
{
    const auto value = store.persistedValue(key);
    if (!value) return "(none)";
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    if (const auto* b = std::get_if<bool>(&*value)) return *b ? "true" : "false";
    return "(other)";
}

} // namespace

TEST(SettingsWritesTest, ReChoosingTheSelectedOptionRewritesTheStoreAndTellsNobody)
{
    Fixture f;
    applySettingChoice(f.settings, &AppSettings::setDocumentOpenBehavior, DocumentOpenBehavior::tab);
    EXPECT_EQ(stored(*f.store, "documentOpenBehavior"), "Open in New Tab");
    EXPECT_EQ(f.told, 1);
    // Counted after the first choice, so the repeat has to add exactly one write while told stays
    // at 1.
    const auto writes = f.store->writeCount();
    applySettingChoice(f.settings, &AppSettings::setDocumentOpenBehavior, DocumentOpenBehavior::tab);
    EXPECT_EQ(f.store->writeCount(), writes + 1);
    EXPECT_EQ(f.told, 1);
    applySettingChoice(f.settings, &AppSettings::setCheckerboardSize, CheckerboardSize::small);
    // Choices are stored as texts and not as enum numbers, so changing one of these texts changes
    // the stored format.
    EXPECT_EQ(stored(*f.store, "checkerboardSize"), "8x8");
    applySettingChoice(f.settings, &AppSettings::setCrosshairType, CrosshairType::native);
    EXPECT_EQ(stored(*f.store, "crosshairType"), "Native Arrow");
}

TEST(SettingsWritesTest, AThemeChoiceForcesThePresetAndAlwaysAnnouncesIt)
{
    Fixture f;
    int posts = 0;
    ScopedConnection heard
        = f.center.observe(std::string(command::appThemeDidChange), [&](const Notification&) { ++posts; });
    chooseTheme(f.settings, f.center, AppThemePreset::harbor);
    EXPECT_EQ(stored(*f.store, "appThemePreset"), "Ferno Harbor");
    EXPECT_EQ(stored(*f.store, "forceTheme"), "true");
    EXPECT_EQ(posts, 1);
    // The preset and the switch already have these values, yet the notification goes out again. An
    // observer therefore cannot take it as proof that the theme is a different one.
    chooseTheme(f.settings, f.center, AppThemePreset::harbor);
    EXPECT_EQ(posts, 2);
}

TEST(SettingsWritesTest, ColourTextIsEightUpperCaseDigits)
{
    // Each channel gives two hex digits in the order red, green, blue, alpha: 18 is 12, 52 is 34,
    // 86 is 56 and 120 is 78. Small values are padded, so 1 becomes 01.
    EXPECT_EQ(colorText({18, 52, 86, 120}), "12345678");
    EXPECT_EQ(colorText({255, 32, 32, 255}), "FF2020FF");
    EXPECT_EQ(colorText({0, 0, 0, 0}), "00000000");
    EXPECT_EQ(colorText({171, 205, 239, 1}), "ABCDEF01");
}

TEST(SettingsWritesTest, ColourCopiesStoreOverlayAlphaAndOpaqueCheckerboards)
{
    Fixture f;
    storeSelectionOverlayColor(f.settings, {18, 52, 86, 120});
    EXPECT_EQ(f.settings.selectionOverlayColorHex(), "12345678");
    storeBorderCustomColor(f.settings, {0, 255, 0, 128});
    EXPECT_EQ(f.settings.canvasBorderCustomColorHex(), "00FF0080");
    // The same colour as for the overlay, but a checkerboard has no transparency: the alpha of 120
    // is replaced by FF.
    storeCheckerboardLight(f.settings, {18, 52, 86, 120});
    EXPECT_EQ(f.settings.checkerboardLightColorHex(), "123456FF");
    // Every channel value survives the division by 255 and back.
    for (int v = 0; v < 256; ++v) {
        // The loop counts in int because a std::uint8_t is always below 256 and would never end
        // it.
        const auto c = static_cast<std::uint8_t>(v);
        storeCheckerboardDark(f.settings, {c, c, c, 0});
        EXPECT_EQ(loadCheckerboardDark(f.settings), (PixelColor {c, c, c, 255})) << v;
    }
    resetCheckerboardColors(f.settings);
    EXPECT_EQ(f.settings.checkerboardLightColorHex(), "E6E6E6FF");
    EXPECT_EQ(f.settings.checkerboardDarkColorHex(), "B3B3B3FF");
    EXPECT_EQ(loadCheckerboardLight(f.settings), defaultCheckerboardLight);
    EXPECT_EQ(loadCheckerboardDark(f.settings), defaultCheckerboardDark);
}

TEST(SettingsWritesTest, ColourCopiesLoadWithTheirFallbacks)
{
    Fixture f;
    // A leading #, lower-case digits and a missing alpha are all accepted; six digits give an
    // opaque colour.
    f.settings.setCheckerboardLightColorHex("#e6e6e6");
    EXPECT_EQ(loadCheckerboardLight(f.settings), (PixelColor {230, 230, 230, 255}));
    f.settings.setCheckerboardLightColorHex("D0D0D080");
    EXPECT_EQ(loadCheckerboardLight(f.settings), (PixelColor {208, 208, 208, 255}));
    // Three digits are not read as a short form but count as unreadable.
    f.settings.setSelectionOverlayColorHex("abc");
    EXPECT_EQ(loadSelectionOverlayColor(f.settings), (PixelColor {255, 32, 32, 255}));
    f.settings.setCheckerboardLightColorHex("abc");
    // The fallback for unreadable text is not the reset colour: it is 229 here, while E6E6E6FF is
    // 230. The dark square differs in the same way, 178 against 179.
    EXPECT_EQ(loadCheckerboardLight(f.settings), (PixelColor {229, 229, 229, 255}));
    f.settings.setCheckerboardDarkColorHex("abc");
    EXPECT_EQ(loadCheckerboardDark(f.settings), (PixelColor {178, 178, 178, 255}));

    // The custom text is set in every row but counts only with the custom preset, so black, gray
    // and white ignore it. Unreadable custom text falls back to the gray of the gray preset.
    const struct {
        CanvasBorderPreset preset;
        const char* custom;
        PixelColor color;
    } borders[] = {
        {CanvasBorderPreset::black, "00ff00ff", {0, 0, 0, 255}},
        {CanvasBorderPreset::gray, "00ff00ff", {128, 128, 128, 255}},
        {CanvasBorderPreset::white, "00ff00ff", {255, 255, 255, 255}},
        {CanvasBorderPreset::custom, "00ff00ff", {0, 255, 0, 255}},
        {CanvasBorderPreset::custom, "nope", {128, 128, 128, 255}},
    };
    for (const auto& b : borders) {
        f.settings.setCanvasBorderPreset(b.preset);
        f.settings.setCanvasBorderCustomColorHex(b.custom);
        EXPECT_EQ(loadBorderColor(f.settings), b.color) << int(b.preset) << b.custom;
    }
    // Loading writes nothing.
    const auto writes = f.store->writeCount();
    // The border, the light square and the overlay all still hold unreadable text here, so these
    // loads take their fallbacks, and none of those may be written back.
    loadBorderColor(f.settings);
    loadCheckerboardLight(f.settings);
    loadSelectionOverlayColor(f.settings);
    EXPECT_EQ(f.store->writeCount(), writes);
}
