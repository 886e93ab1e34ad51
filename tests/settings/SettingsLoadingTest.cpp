/*
 * Checks how stored values, many of them malformed, turn into settings, and what the store holds
 * once they are loaded. Most tests plant a value with storeHolding() and then build an
 * AppSettings, whose constructor does the loading and writes mended values back. Zoom lists go
 * through one shared table of cases, run once under the usual locale and once under one with a
 * decimal comma. The last test leaves the settings aside and pins the typed reads of the store
 * itself.
 */
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace ferno;
using P = AppSettings::Property;

namespace {

// The value is set as a persisted one, not registered as a default, so a load treats it like
// something saved by an earlier run. The store is returned shared, so a test can hand it to
// AppSettings and still look inside it afterwards.
std::shared_ptr<InMemoryDefaultsStore> storeHolding(const std::string& key, const DefaultsValue& value)
{
    auto store = std::make_shared<InMemoryDefaultsStore>();
    store->setObject(key, value);
    return store;
}

// One stored value and what a load makes of it.
struct LoadCase {
    const char* name;
    const char* key;
    DefaultsValue stored;
    // Returns whether the loaded property has the expected value. It is a function because each
    // property has its own getter and type.
    std::function<bool(const AppSettings&)> holds;
    // What the key holds afterwards; nothing: the stored value stays as it was.
    std::optional<DefaultsValue> persistedAfter;
};

// The explicit std::string selects the text alternative. A bare const char* can also convert to
// bool, which DefaultsValue holds as well.
DefaultsValue text(const char* s)
{
    return std::string(s);
}
// The parameter type lets rows write plain literals and still store a 64-bit integer, the only
// integer kind the expected values are compared with.
DefaultsValue integer(std::int64_t i)
{
    return i;
}

// Sets the C library's locale for one scope.
class ScopedLocale {
public:
    // A null name only asks for the current locale. The answer must be copied before the next
    // setlocale() call, which may overwrite the returned string; the initializer runs ahead of the
    // body, so the order holds.
    explicit ScopedLocale(const char* name)
        : previous_(std::setlocale(LC_ALL, nullptr))
    {
        // setlocale() returns null and changes nothing when the locale is not installed.
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    // The locale belongs to the whole process, so without this it would leak into later tests.
    // After a failed switch it just sets the same locale again.
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

} // namespace

// Numbers are taken from whatever type is stored: the text "12abc" gives its leading 12, 7.9 is
// cut to 7, and 1e300 ends at the upper limit 4096 instead of overflowing. Enumerations are
// stricter, as one extra space in "8x8 " already leads to the default.
TEST(SettingsLoadingTest, FallbackRowsHold)
{
    // The two opacities treat NaN differently: gridOpacity falls back to 0.5 and writes that,
    // while selectionOverlayOpacity uses 0.4 and leaves the NaN in the store.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Bad numbers are handled in two ways. A guarded key ignores the value, uses its default and
    // leaves the store alone: paletteSwatchSize 0 gives 24 and the 0 stays. A value outside the
    // range is moved to the nearest limit and written back: gridHeight 0 gives 1. One key can do
    // both, since paletteSwatchSize 3 passes the guard and then becomes 16. Zero is a proper value
    // for gridOpacity but is ignored for selectionOverlayOpacity.
    const LoadCase cases[] = {
        // Enumerations: exact raw values only, else the default case (written back).
        {"unknown theme", "appThemePreset", text("Nonsense"),
            [](auto& s) { return s.appThemePreset() == AppThemePreset::dark; }, text("Ferno Dark")},
        {"theme in other case", "appThemePreset", text("ferno light"),
            [](auto& s) { return s.appThemePreset() == AppThemePreset::dark; }, text("Ferno Dark")},
        {"known theme", "appThemePreset", text("Ferno Harbor"),
            [](auto& s) { return s.appThemePreset() == AppThemePreset::harbor; }, text("Ferno Harbor")},
        {"enumeration stored as a number", "documentOpenBehavior", integer(1),
            [](auto& s) { return s.documentOpenBehavior() == DocumentOpenBehavior::window; },
            text("Open in New Window")},
        {"raw value with extra space", "checkerboardSize", text("8x8 "),
            [](auto& s) { return s.checkerboardSize() == CheckerboardSize::medium; }, text("16x16")},
        // toolbarSide keeps its value and writes nothing for an unknown side.
        {"toolbar side in other case", "toolbarSide", text("Right"),
            [](auto& s) { return s.toolbarSide() == ToolbarSide::left; }, std::nullopt},
        {"toolbar side", "toolbarSide", text("right"), [](auto& s) { return s.toolbarSide() == ToolbarSide::right; },
            text("right")},
        // Guarded integers: below 1 is ignored.
        {"font size 0", "text_default_font_size", integer(0), [](auto& s) { return s.textDefaultFontSize() == 1; },
            std::nullopt},
        {"font size negative", "text_default_font_size", integer(-3),
            [](auto& s) { return s.textDefaultFontSize() == 1; }, std::nullopt},
        {"font size 7", "text_default_font_size", integer(7), [](auto& s) { return s.textDefaultFontSize() == 7; },
            integer(7)},
        {"swatch size 0", "paletteSwatchSize", integer(0), [](auto& s) { return s.paletteSwatchSize() == 24; },
            std::nullopt},
        {"caret blink as text", "text_caret_blink_ms", text("250ms"),
            [](auto& s) { return s.textCaretBlinkMs() == 250; }, integer(250)},
        // Every number ends inside its control's range, and the mended
        // value is written back.
        {"history actions 0", "maxHistoryActions", integer(0), [](auto& s) { return s.maxHistoryActions() == 1; },
            integer(1)},
        {"history actions negative", "maxHistoryActions", integer(-5),
            [](auto& s) { return s.maxHistoryActions() == 1; }, integer(1)},
        {"history actions huge", "maxHistoryActions", integer(std::numeric_limits<std::int64_t>::max()),
            [](auto& s) { return s.maxHistoryActions() == 9999; }, integer(9999)},
        {"history actions as double", "maxHistoryActions", DefaultsValue(7.9),
            [](auto& s) { return s.maxHistoryActions() == 7; }, integer(7)},
        {"history actions as text", "maxHistoryActions", text("12abc"),
            [](auto& s) { return s.maxHistoryActions() == 12; }, integer(12)},
        {"huge double", "gridWidth", DefaultsValue(1e300), [](auto& s) { return s.gridWidth() == 4096; },
            integer(4096)},
        {"grid height 0", "gridHeight", integer(0), [](auto& s) { return s.gridHeight() == 1; }, integer(1)},
        {"swatch size huge", "paletteSwatchSize", integer(100000), [](auto& s) { return s.paletteSwatchSize() == 48; },
            integer(48)},
        {"swatch size 3", "paletteSwatchSize", integer(3), [](auto& s) { return s.paletteSwatchSize() == 16; },
            integer(16)},
        {"caret blink 5", "text_caret_blink_ms", integer(5), [](auto& s) { return s.textCaretBlinkMs() == 200; },
            integer(200)},
        {"tab width huge", "text_tab_width_px", integer(1000), [](auto& s) { return s.textTabWidthPx() == 64; },
            integer(64)},
        {"font size huge", "text_default_font_size", integer(99), [](auto& s) { return s.textDefaultFontSize() == 8; },
            integer(8)},
        {"letter spacing", "text_default_letter_spacing", integer(-100),
            [](auto& s) { return s.textDefaultLetterSpacing() == -4; }, integer(-4)},
        {"line spacing", "text_default_line_spacing", integer(500),
            [](auto& s) { return s.textDefaultLineSpacing() == 16; }, integer(16)},
        {"memory budget negative", "historyMemoryBudgetMB", integer(-1),
            [](auto& s) { return s.historyMemoryBudgetMB() == 0; }, integer(0)},
        {"disk budget huge", "maxHistoryDiskMB", integer(1LL << 40),
            [](auto& s) { return s.maxHistoryDiskMB() == 1048576; }, integer(1048576)},
        {"cleanup days", "historyCleanupDays", integer(100000), [](auto& s) { return s.historyCleanupDays() == 3650; },
            integer(3650)},
        {"base snapshots negative", "baseSnapshotFrequency", integer(-7),
            [](auto& s) { return s.baseSnapshotFrequency() == 0; }, integer(0)},
        {"grid opacity 5", "gridOpacity", DefaultsValue(5.0), [](auto& s) { return s.gridOpacity() == 1.0; },
            DefaultsValue(1.0)},
        {"grid opacity NaN", "gridOpacity", DefaultsValue(nan), [](auto& s) { return s.gridOpacity() == 0.5; },
            DefaultsValue(0.5)},
        {"overlay opacity 3", "selectionOverlayOpacity", DefaultsValue(3.0),
            [](auto& s) { return s.selectionOverlayOpacity() == 1.0; }, DefaultsValue(1.0)},
        // Opacities.
        {"grid opacity 0", "gridOpacity", DefaultsValue(0.0), [](auto& s) { return s.gridOpacity() == 0.0; },
            DefaultsValue(0.0)},
        {"grid opacity as text", "gridOpacity", text("0.25"), [](auto& s) { return s.gridOpacity() == 0.25; },
            DefaultsValue(0.25)},
        {"overlay opacity 0", "selectionOverlayOpacity", DefaultsValue(0.0),
            [](auto& s) { return s.selectionOverlayOpacity() == 0.4; }, std::nullopt},
        {"overlay opacity negative", "selectionOverlayOpacity", DefaultsValue(-1.0),
            [](auto& s) { return s.selectionOverlayOpacity() == 0.4; }, std::nullopt},
        {"overlay opacity NaN", "selectionOverlayOpacity", DefaultsValue(nan),
            [](auto& s) { return s.selectionOverlayOpacity() == 0.4; }, std::nullopt},
        {"overlay opacity 0.7", "selectionOverlayOpacity", DefaultsValue(0.7),
            [](auto& s) { return s.selectionOverlayOpacity() == 0.7; }, DefaultsValue(0.7)},
        // Booleans read as objects: a wrong type falls back.
        {"force theme as text", "forceTheme", text("YES"), [](auto& s) { return !s.forceTheme(); },
            DefaultsValue(false)},
        {"force theme as number", "forceTheme", integer(1), [](auto& s) { return !s.forceTheme(); },
            DefaultsValue(false)},
        {"force theme", "forceTheme", DefaultsValue(true), [](auto& s) { return s.forceTheme(); }, DefaultsValue(true)},
        {"tool instructions as text", "showToolInstructions", text("NO"),
            [](auto& s) { return s.showToolInstructions(); }, DefaultsValue(true)},
        {"recent path off", "showRecentFilePath", DefaultsValue(false), [](auto& s) { return !s.showRecentFilePath(); },
            DefaultsValue(false)},
        // Other booleans take the store's coerced answer.
        {"tablet notice as text", "hasShownTabletNotice", text("YES"), [](auto& s) { return s.hasShownTabletNotice(); },
            DefaultsValue(true)},
        {"pruning as number 0", "historyPruningEnabled", integer(0), [](auto& s) { return !s.historyPruningEnabled(); },
            DefaultsValue(false)},
        {"record swatches as text false", "historyRecordSwatches", text("false"),
            [](auto& s) { return !s.historyRecordSwatches(); }, DefaultsValue(false)},
        // Strings: any string verbatim; a number gives its text.
        {"colour as number", "defaultForegroundColor", integer(5),
            [](auto& s) { return s.defaultForegroundColorHex() == "5"; }, text("5")},
        {"empty font name", "text_default_font_name", text(""), [](auto& s) { return s.textDefaultFontName().empty(); },
            text("")},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a store and settings of its own, so no repair carries over to the next
        // row.
        auto store = storeHolding(c.key, c.stored);
        AppSettings settings(store);
        EXPECT_TRUE(c.holds(settings));
        // persistedValue() leaves registered defaults out, so a key that the load had removed
        // would show up as missing here and not as its default.
        const auto after = store->persistedValue(c.key);
        ASSERT_TRUE(after.has_value());
        const DefaultsValue expected = c.persistedAfter ? *c.persistedAfter : c.stored;
        // NaN is unequal to itself, so EXPECT_EQ would fail on the row whose NaN stays stored,
        // although nothing touched it.
        if (const auto* d = std::get_if<double>(&expected); d && std::isnan(*d))
            EXPECT_TRUE(std::isnan(std::get<double>(*after)));
        else
            EXPECT_EQ(*after, expected);
    }
}

TEST(SettingsLoadingTest, EveryEnumerationFallsBackToItsDefaultCase)
{
    // Goes through the settings' own table, so a new setting with the enumeration rule is covered
    // without a change here. toolbarSide leaves an unknown side in the store, as its row above
    // shows, so it cannot be under this rule.
    for (const auto& info : AppSettings::stored()) {
        if (info.rule != SettingLoadRule::enumeration) continue;
        SCOPED_TRACE(std::string(info.key));
        auto store = storeHolding(std::string(info.key), text("no such case"));
        AppSettings settings(store);
        // The default must have replaced the unknown text in the store, not just in the property.
        EXPECT_EQ(store->persistedValue(info.key), info.defaultValue);
    }
}

TEST(SettingsLoadingTest, ReloadAnnouncesExactlyThePropertiesThatChange)
{
    auto store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings(store);
    std::vector<P> changed;
    // Connected after construction, so the first load is not recorded.
    ScopedConnection c(settings.changed, settings.changed.connect([&](P p) { changed.push_back(p); }));

    // A revert writes its snapshot back into the store, then reloads.
    store->set("gridVisible", true);
    store->set("appThemePreset", "Ferno Light");
    store->set("gridWidth", std::int64_t {16}); // unchanged
    settings.loadFromDefaults();
    // The order is that of the load, not of the writes: gridVisible was written first but is
    // announced second. gridWidth was given the 16 it already had and is absent.
    EXPECT_EQ(changed, (std::vector<P> {P::appThemePreset, P::gridVisible}));
    EXPECT_EQ(settings.appThemePreset(), AppThemePreset::light);
    EXPECT_TRUE(settings.gridVisible());
}

TEST(SettingsLoadingTest, EarlierDefaultZoomStepsMigrate)
{
    const std::string current = "8.3333,16.667,33.33,50,66.667,100,200,400,800,1600,3200,6400,12800";
    // A stored text equal to the earlier default is replaced, both in the property and in the
    // store.
    auto store = storeHolding("canvasZoomLevelsCSV", std::string(AppSettings::previousZoomLevelsDefault));
    AppSettings settings(store);
    EXPECT_EQ(settings.canvasZoomLevelsCSV(), current);
    EXPECT_EQ(store->persistedValue("canvasZoomLevelsCSV"), DefaultsValue(current));

    // This text is not the earlier default character for character, so it counts as the user's own
    // list and is kept with its spaces.
    const std::string spaced = "6.25, 12.5, 16.66, 25, 33.33, 50, 66.66, 100, 200, 400, 800, 1600, 3200, 6400, 12800";
    auto spacedStore = storeHolding("canvasZoomLevelsCSV", spaced);
    AppSettings spacedSettings(spacedStore);
    EXPECT_EQ(spacedSettings.canvasZoomLevelsCSV(), spaced);
    EXPECT_EQ(spacedStore->persistedValue("canvasZoomLevelsCSV"), DefaultsValue(spaced));
}

namespace {

// Shared by two tests, so that both locales face exactly the same cases.
void expectZoomParsing()
{
    struct Case {
        const char* csv;
        // Factors, not percentages: 1 stands for 100 in the text.
        std::vector<double> levels;
    };
    // Entries are percentages from 1 to 12800 and come back as factors in ascending order. The
    // second row keeps 50, 100 and 12800 and drops abc, the empty entry, 25%, 0.5 and 12801.
    // Unlike the stored integers, an entry with trailing text is rejected whole, which is why 25%
    // is gone. Duplicates stay: 100,100,50 gives 0.5, 1, 1.
    const Case cases[] = {
        {"8.3333,16.667,33.33,50,66.667,100,200,400,800,1600,3200,6400,12800",
            {0.083333, 0.16667, 0.3333, 0.5, 0.66667, 1, 2, 4, 8, 16, 32, 64, 128}},
        {" 50 ,\t100\t,abc,,25%,0.5,12800.0,12801", {0.5, 1, 128}},
        {"100,100,50", {0.5, 1, 1}},
        {"", {}},
        {",,,", {}},
        {"1e3", {10}},
        {"+200,0x64", {1, 2}},
        {"50\n,\n100,1,0.99999", {0.01}},
        {"inf,nan,-50,1e999", {}},
        {"1,5", {0.01, 0.05}},
        {"1.5", {0.015}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        // Spaces and tabs around an entry are trimmed but newlines are not, so "50\n" and "\n100"
        // are dropped and only the 1 remains, as 0.01. Exponents and hexadecimal are read: 1e3
        // gives 10 and 0x64 gives 1. "1,5" is two entries in every locale, not one and a half.
        const auto levels = AppSettings::parseZoomLevels(c.csv);
        // Must stop the test on a mismatch, since the loop indexes both lists by the size of one.
        ASSERT_EQ(levels.size(), c.levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_DOUBLE_EQ(levels[i], c.levels[i]);
    }
}

} // namespace

TEST(SettingsLoadingTest, ZoomStepsParse)
{
    expectZoomParsing();
    auto store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings(store);
    EXPECT_EQ(settings.canvasZoomLevels().size(), 13u);
    // The setter takes the text in any order; the levels are sorted when read, so 400 comes
    // second, as 4.
    settings.setCanvasZoomLevelsCSV("400, 100");
    EXPECT_EQ(settings.canvasZoomLevels(), (std::vector<double> {1, 4}));
}

// Numbers are parsed the same whatever the process locale (Qt sets the C
// locale from the environment, and German uses a decimal comma).
TEST(SettingsLoadingTest, ParsingIgnoresACommaDecimalLocale)
{
    ScopedLocale german("de_DE.UTF-8");
    // A missing locale would leave the decimal point in place, and the test would pass without
    // having tried a comma.
    ASSERT_TRUE(german.active()) << "the de_DE.UTF-8 locale is not installed (scripts/install-deps adds locales-all)";
    // The std::string on the right makes this a comparison of text; two char pointers would be
    // compared by address.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));

    expectZoomParsing();

    auto store = storeHolding("gridOpacity", text("0.25"));
    store->set("selectionOverlayOpacity", "0,5"); // read as its leading number: 0, ignored
    AppSettings settings(store);
    // A read that follows the locale, such as strtod(), would stop at the point here and return 0.
    EXPECT_DOUBLE_EQ(settings.gridOpacity(), 0.25);
    EXPECT_DOUBLE_EQ(settings.selectionOverlayOpacity(), 0.4);
    // Writing has to ignore the locale too: a value written as 0,25 would be read back as 0.
    EXPECT_EQ(defaults::numberText(0.25), "0.25");
    // The load replaced the stored text with a double, so this text is formatted anew under the
    // comma locale.
    EXPECT_EQ(store->string("gridOpacity"), "0.25");
}

TEST(DefaultsStoreTest, TypedReadsCoerceLikeAUserDefaultsStore)
{
    InMemoryDefaultsStore store;
    // Registered defaults lie beneath the stored values: typed reads and object() find them,
    // persistedValue() does not.
    store.registerDefaults({{"registered", std::int64_t {3}}});
    store.set("yes", "  yes");
    store.set("zeroes", "-007");
    store.set("no", "NO");
    store.set("number", 2.75);
    store.set("flag", true);
    store.set("big", "99999999999999999999");

    EXPECT_EQ(store.integer("registered"), 3);
    EXPECT_EQ(store.object("registered"), DefaultsValue(std::int64_t {3}));
    EXPECT_FALSE(store.persistedValue("registered"));
    EXPECT_TRUE(store.boolean("yes"));
    // The sign and the zeros are passed over, and the 7 after them makes the text true.
    EXPECT_TRUE(store.boolean("zeroes"));
    EXPECT_FALSE(store.boolean("no"));
    EXPECT_TRUE(store.boolean("number"));
    // An absent key reads as false, so boolean() alone cannot tell it from a stored false;
    // string() below can, as it returns nothing.
    EXPECT_FALSE(store.boolean("absent"));
    EXPECT_EQ(store.integer("zeroes"), -7);
    // The fraction is cut off, not rounded: 2.75 would round to 3.
    EXPECT_EQ(store.integer("number"), 2);
    EXPECT_EQ(store.integer("flag"), 1);
    // Twenty nines do not fit in 64 bits; the read stops at the largest value and does not wrap
    // round.
    EXPECT_EQ(store.integer("big"), std::numeric_limits<std::int64_t>::max());
    // Text without a leading number counts as 0.
    EXPECT_EQ(store.integer("no"), 0);
    EXPECT_DOUBLE_EQ(store.real("zeroes"), -7.0);
    EXPECT_EQ(store.string("number"), "2.75");
    EXPECT_EQ(store.string("flag"), "1");
    EXPECT_EQ(store.string("absent"), std::nullopt);

    store.remove("number");
    // The key has no registered default, so nothing is left once its stored value is removed.
    EXPECT_FALSE(store.object("number"));
}
