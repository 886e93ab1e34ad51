/*
 * Checks how AppSettings keeps its properties, its store and its listeners in step. Each test but
 * the last builds settings over a fresh in-memory store, changes a property through its setter or
 * modify call, then reads the stored value back by key. Announcements listens to willChange and
 * changed and records which properties were named, in order. Construction already writes the
 * defaults into the store, so tests that look for later writes must allow for that.
 */
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ferno;
using P = AppSettings::Property;

namespace {

// Records every announcement of one settings object.
struct Announcements {
    explicit Announcements(AppSettings& settings)
        : will(settings.willChange, settings.willChange.connect([this](P p) { before.push_back(p); }))
        , did(settings.changed, settings.changed.connect([this](P p) { after.push_back(p); }))
    {
    }
    // The lists are declared before the connections, so they exist before a callback can run and
    // outlive the connections on destruction. The callbacks hold this, so an Announcements object
    // must not be copied or moved.
    std::vector<P> before;
    std::vector<P> after;
    ScopedConnection will;
    ScopedConnection did;
};

struct Fixture {
    // Declared before settings, whose initializer uses it. Sharing the pointer lets a test see
    // just what the settings wrote.
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
};

} // namespace

TEST(AppSettingsTest, EmptyStoreEndsWithEveryRegisteredKeyHoldingItsDefault)
{
    Fixture f;
    const auto& infos = AppSettings::stored();
    ASSERT_EQ(infos.size(), 71u);

    std::size_t registered = 0;
    for (const auto& info : infos) {
        SCOPED_TRACE(std::string(info.key));
        // The one stored property without a registered default: nothing is in the store for it,
        // yet the property still reads as left further down. This is why 71 entries give 70
        // registered keys.
        if (info.key == "toolbarSide") {
            EXPECT_FALSE(info.registered);
            EXPECT_FALSE(f.store->registeredDefault(info.key));
            EXPECT_FALSE(f.store->persistedValue(info.key));
            continue;
        }
        ++registered;
        EXPECT_TRUE(info.registered);
        EXPECT_EQ(f.store->registeredDefault(info.key), info.defaultValue);
        EXPECT_EQ(f.store->persistedValue(info.key), info.defaultValue);
    }
    EXPECT_EQ(registered, 70u);
    EXPECT_EQ(f.store->keys().size(), 70u);

    // Spot checks of the defaults as the properties hold them.
    const auto& s = f.settings;
    EXPECT_EQ(s.appThemePreset(), AppThemePreset::dark);
    EXPECT_FALSE(s.forceTheme());
    EXPECT_EQ(s.systemAppearanceTick(), 0);
    EXPECT_EQ(s.toolbarSide(), ToolbarSide::left);
    EXPECT_EQ(s.defaultForegroundColorHex(), "FF0000FF");
    EXPECT_DOUBLE_EQ(s.selectionOverlayOpacity(), 0.4);
    EXPECT_EQ(s.maxHistoryActions(), 50);
    EXPECT_EQ(s.textCaretBlinkMs(), 530);
    EXPECT_EQ(s.colorWheelHarmony(), "none");
    EXPECT_EQ(s.updateHost(), "ferno.invalid");
    EXPECT_TRUE(s.showToolInstructions());
    EXPECT_TRUE(s.historyRecordSwatches());
}

// The expected values name their types, so that a number is compared as an integer or a
// floating-point value and a choice as text.
TEST(AppSettingsTest, RegisteredDefaultsKeepTheirTypes)
{
    Fixture f;
    EXPECT_EQ(f.store->registeredDefault("forceTheme"), DefaultsValue(false));
    EXPECT_EQ(f.store->registeredDefault("historyMemoryBudgetMB"), DefaultsValue(std::int64_t {128}));
    EXPECT_EQ(f.store->registeredDefault("gridOpacity"), DefaultsValue(0.5));
    EXPECT_EQ(f.store->registeredDefault("checkerboardSize"), DefaultsValue(std::string("16x16")));
    EXPECT_EQ(f.store->registeredDefault("diskBudgetScope"), DefaultsValue(std::string("Global (All Documents)")));
}

TEST(AppSettingsTest, WritingTheSameValueAnnouncesNothingButPersists)
{
    Fixture f;
    // Construction has already stored the default of 16. Without removing it, a setter that
    // skipped the write would go unnoticed. The property itself still holds 16, so setting 16 is
    // no change.
    f.store->remove("gridWidth");
    ASSERT_FALSE(f.store->persistedValue("gridWidth"));
    Announcements a(f.settings);
    f.settings.setGridWidth(16);
    EXPECT_TRUE(a.before.empty());
    EXPECT_TRUE(a.after.empty());
    EXPECT_EQ(f.store->persistedValue("gridWidth"), DefaultsValue(std::int64_t {16}));
}

TEST(AppSettingsTest, WritingANewValueAnnouncesOnlyThatProperty)
{
    Fixture f;
    Announcements a(f.settings);
    f.settings.setGridVisible(true);
    EXPECT_EQ(a.before, std::vector<P> {P::gridVisible});
    EXPECT_EQ(a.after, std::vector<P> {P::gridVisible});
    EXPECT_TRUE(f.settings.gridVisible());
    EXPECT_EQ(f.store->persistedValue("gridVisible"), DefaultsValue(true));

    f.settings.setAppThemePreset(AppThemePreset::harbor);
    // The recorder is not cleared between steps, so the list holds the earlier property as well.
    EXPECT_EQ(a.after, (std::vector<P> {P::gridVisible, P::appThemePreset}));
    EXPECT_EQ(f.store->persistedValue("appThemePreset"), DefaultsValue(std::string("Ferno Harbor")));
}

TEST(AppSettingsTest, ModifyingInPlaceAlwaysAnnouncesAndPersists)
{
    Fixture f;
    Announcements a(f.settings);
    f.settings.modifyZoomFromCenter([](bool& v) { v = !v; });
    EXPECT_TRUE(f.settings.zoomFromCenter());
    EXPECT_EQ(f.store->persistedValue("zoomFromCenter"), DefaultsValue(true));
    // Unlike a setter, modify does not compare the old and new values, so listeners must expect
    // announcements without a change.
    f.settings.modifyGridHeight([](std::int64_t&) {}); // no change, still announced
    EXPECT_EQ(a.before, (std::vector<P> {P::zoomFromCenter, P::gridHeight}));
    EXPECT_EQ(a.after, (std::vector<P> {P::zoomFromCenter, P::gridHeight}));
}

TEST(AppSettingsTest, SystemAppearanceTickIsAnnouncedButNeverStored)
{
    Fixture f;
    Announcements a(f.settings);
    // Read after construction, so the writes of the defaults are not counted against the tick.
    const std::size_t writes = f.store->writeCount();
    f.settings.setSystemAppearanceTick(0);
    EXPECT_TRUE(a.after.empty());
    f.settings.bumpSystemAppearanceTick();
    EXPECT_EQ(f.settings.systemAppearanceTick(), 1);
    EXPECT_EQ(a.after, std::vector<P> {P::systemAppearanceTick});
    EXPECT_EQ(f.store->writeCount(), writes);
    // The first letter is left off so that both "Appearance" and "appearance" would be found in a
    // key.
    for (const auto& key : f.store->keys()) EXPECT_EQ(key.find("ppearance"), std::string::npos) << key;
}

TEST(AppSettingsTest, ValuesPersistUnderTheirKeysAsTheirStoredForms)
{
    Fixture f;
    auto& s = f.settings;
    s.setDefaultForegroundColorHex("00FF00FF");
    s.setDefaultBackgroundColorHex("000000FF");
    s.setTextDefaultFontName("Tiny");
    s.setTextDefaultLetterSpacing(2);
    s.setTextDefaultHAlignRaw("center");
    s.setPencilRightClickBehavior(PencilRightClickBehavior::paintBackground);
    s.setCheckerboardSize(CheckerboardSize::small);
    s.setSelectionOverlayOpacity(0.75);
    s.setHistoryPruningEnabled(true);

    // Some keys differ from the property names, such as text_default_font_name for
    // textDefaultFontName. Changing a key would cut users off from values already saved under it.
    const std::pair<const char*, DefaultsValue> expected[] = {
        {"defaultForegroundColor", std::string("00FF00FF")},
        {"defaultBackgroundColor", std::string("000000FF")},
        {"text_default_font_name", std::string("Tiny")},
        {"text_default_letter_spacing", std::int64_t {2}},
        {"text_default_h_align", std::string("center")},
        {"pencilRightClickBehavior", std::string("Paint BG Color")},
        {"checkerboardSize", std::string("8x8")},
        {"selectionOverlayOpacity", 0.75},
        {"historyPruningEnabled", true},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(f.store->persistedValue(key), value) << key;
    EXPECT_FALSE(f.store->persistedValue("defaultForegroundColorHex"));
    EXPECT_FALSE(f.store->persistedValue("textDefaultFontName"));
}

TEST(AppSettingsTest, NotANumberIsNeverEqualToTheStoredValue)
{
    Fixture f;
    Announcements a(f.settings);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    f.settings.setGridOpacity(nan);
    // NaN compares unequal even to itself, so the second, identical write also counts as a change
    // and is announced again.
    f.settings.setGridOpacity(nan);
    EXPECT_EQ(a.after, (std::vector<P> {P::gridOpacity, P::gridOpacity}));
    EXPECT_TRUE(std::isnan(f.settings.gridOpacity()));
}

TEST(AppSettingsTest, EnumerationsRoundTripThroughTheirRawValuesInCaseOrder)
{
    const std::vector<std::string_view> themes = {"System Default", "Ferno Light", "Ferno Dark", "Ferno Harbor"};
    std::vector<std::string_view> listed;
    for (const auto& e : SettingEnum<AppThemePreset>::cases) listed.push_back(e.text);
    EXPECT_EQ(listed, themes);

    EXPECT_EQ(rawValue(DiskBudgetScope::perDocument), "Per Document");
    EXPECT_EQ(rawValue(CrosshairType::native), "Native Arrow");
    EXPECT_EQ(rawValue(ColorPanelDisplay::wheel), "Color Wheel");
    EXPECT_EQ(rawValue(TextLinkState::free), "free");
    EXPECT_EQ(fromRawValue<SelectionDisplayStyle>("Color Overlay"), SelectionDisplayStyle::overlay);
    // Matching is case-sensitive, and text that fits no case gives nullopt, not a default.
    EXPECT_EQ(fromRawValue<SelectionDisplayStyle>("color overlay"), std::nullopt);
    EXPECT_EQ(fromRawValue<TimelapsePacing>("Real Timestamps"), TimelapsePacing::realTimestamps);
}

TEST(AppSettingsTest, CheckerboardColoursAreWrittenAsOpaqueHexText)
{
    Fixture f;
    Announcements a(f.settings);
    // Components are scaled by 255 and cut, not rounded: 0.5 gives 127.5, so 127 or 7F, and 0.25
    // gives 63.75, so 63 or 3F. The alpha of 0.3 is ignored and FF is written.
    f.settings.setCheckerboardLightColor(0.5, 0.25, 1.0, 0.3);
    EXPECT_EQ(f.settings.checkerboardLightColorHex(), "7F3FFFFF");
    EXPECT_EQ(f.store->persistedValue("checkerboardLightColorHex"), DefaultsValue(std::string("7F3FFFFF")));
    EXPECT_EQ(a.after, std::vector<P> {P::checkerboardLightColorHex});

    // Out-of-range components are clamped; a non-finite one changes nothing.
    f.settings.setCheckerboardDarkColor(1.5, -0.2, 0.999);
    // 1.5 is held to 1 and gives FF, -0.2 is held to 0 and gives 00, and 0.999 gives 254.745, cut
    // to 254 or FE.
    EXPECT_EQ(f.settings.checkerboardDarkColorHex(), "FF00FEFF");
    f.settings.setCheckerboardDarkColor(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_EQ(f.settings.checkerboardDarkColorHex(), "FF00FEFF");
    // One announcement for the light colour and one for the dark; the NaN call added none.
    EXPECT_EQ(a.after.size(), 2u);
}

TEST(AppSettingsTest, SharedIsOneInstance)
{
    // With two instances, a change made through one would not reach listeners on the other.
    EXPECT_EQ(&AppSettings::shared(), &AppSettings::shared());
}
