/*
 * Holds the preferences in memory and mirrors them into a defaults store, with the per-property
 * code generated from the FERNO_APP_SETTINGS table. A load walks loadOrder, finds each key's row,
 * picks the typed member in loadProperty and lets loadValue apply the row's rule and range. Loads
 * and plain setters both end in write, which stores the value and signals a change, while the
 * modify functions go through modifyInPlace. Defaults must be registered before a load, since an
 * absent key is meant to read as its registered default.
 */
#include "settings/AppSettings.h"

#include "settings/InMemoryDefaultsStore.h"
#include "settings/SettingsKeys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <type_traits>

namespace ferno {

namespace {

// Enumerations are stored as their raw text, and bool, 64-bit integer and double keep their type.
// Any other type must convert to a string.
template <class T> DefaultsValue toDefaultsValue(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return DefaultsValue(std::string(rawValue(value)));
    else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>)
        return DefaultsValue(value);
    else
        return DefaultsValue(std::string(value));
}

// The order in which a load reads the keys (and so announces changes).
constexpr std::array loadOrder = {
    "appThemePreset",
    "forceTheme",
    "documentOpenBehavior",
    "confirmBeforeClosingDirtyDocument",
    "maximizeWindowsOnOpen",
    "hasShownTabletNotice",
    "defaultForegroundColor",
    "defaultBackgroundColor",
    "canvasBorderPreset",
    "canvasBorderCustomColorHex",
    "tiledAlphaBackground",
    "tileModeShowCanvasBounds",
    "showToolInstructions",
    "showRecentFilePath",
    "toolbarSide",
    "showPanelInstructions",
    "maxHistoryActions",
    "historyPruningEnabled",
    "showHistoryStorageUsageInPanel",
    "historyMemoryBudgetMB",
    "persistSessionHistory",
    "maxHistoryDiskMB",
    "historyCleanupDays",
    "baseSnapshotFrequency",
    "structuralOpGranularity",
    "diskBudgetScope",
    "timelapsePacing",
    "historyRecordPixelChanges",
    "historyRecordSelections",
    "historyRecordLayerOps",
    "historyRecordTransforms",
    "historyRecordColorMode",
    "historyRecordSwatches",
    "artworkColorsAutoRemove",
    "skipColorModeWarning",
    "skipUnsavedChangesWarning",
    "eyedropperSampleAlpha",
    "pencilRightClickBehavior",
    "canvasZoomLevelsCSV",
    "useThemeCheckerboard",
    "checkerboardLightColorHex",
    "checkerboardDarkColorHex",
    "checkerboardSize",
    "livePreviewPanelUpdates",
    "zoomWithScrollWheel",
    "zoomFromCenter",
    "zoomAnimationEnabled",
    "crosshairType",
    "snapCursorToGrid",
    "gridVisible",
    "gridWidth",
    "gridHeight",
    "gridOpacity",
    "pixelGridVisible",
    "selectionDisplayStyle",
    "selectionOverlayColorHex",
    "selectionOverlayOpacity",
    "text_default_font_name",
    "text_default_font_size",
    "text_default_letter_spacing",
    "text_default_line_spacing",
    "text_default_h_align",
    "text_default_v_align",
    "text_default_link_state",
    "text_tab_width_px",
    "text_caret_blink_ms",
    "paletteSwatchSize",
    "colorPanelDisplay",
    "colorPickerAreaStyle",
    "colorWheelHarmony",
    "updateHost",
};

// Strips only these two characters; a line break stays in the piece and makes parseWholeNumber
// reject it.
std::string_view trimSpacesAndTabs(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// One whole piece as a C-locale floating-point number (an optional sign,
// decimal or 0x-hexadecimal digits, an optional exponent, inf and nan).
std::optional<double> parseWholeNumber(std::string_view piece)
{
    // The sign is taken off by hand because from_chars accepts no leading plus, and a minus would
    // stand before the 0x prefix, which from_chars does not read either.
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    // A second sign is refused here, as from_chars takes a minus itself and would read "+-5" as
    // -5.
    if (piece.empty() || piece.front() == '+' || piece.front() == '-') return std::nullopt;
    auto format = std::chars_format::general;
    // A bare "0x" is too short for this branch; it is parsed as decimal, stops at the x and fails
    // the whole-piece test.
    if (piece.size() > 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X')) {
        piece.remove_prefix(2);
        if (piece.empty() || piece.front() == '+' || piece.front() == '-') return std::nullopt;
        format = std::chars_format::hex;
    }
    double value = 0;
    const char* end = piece.data() + piece.size();
    const auto r = std::from_chars(piece.data(), end, value, format);
    // Out of range parses to infinity or zero like the C library; the range
    // test below drops those.
    if (r.ptr != end) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) return std::nullopt;
    if (r.ec != std::errc()) return std::nullopt;
    return negative ? -value : value;
}

// The component must not be NaN: clamp passes it through, and converting it to an integer is
// undefined. opaqueHexText checks this first.
std::uint8_t componentByte(double component)
{
    // Truncates toward zero after clamping to 0...1.
    return static_cast<std::uint8_t>(std::clamp(component, 0.0, 1.0) * 255.0);
}

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const char* const> storedSettingKeys() { return loadOrder; }

// Built once, on the first call, and unchanged afterwards, so references to its rows, such as
// those info returns, stay valid.
const std::vector<AppSettings::Info>& AppSettings::stored()
{
    static const std::vector<Info> infos = [] {
        std::vector<Info> result;
// Type(def) turns the table's literal into the property's own type before it is wrapped, so 50
// becomes a 64-bit integer and a quoted text a std::string. The last field is false for
// enumerationKeep alone, which keeps such a row out of registerDefaults.
#define FERNO_SETTING_INFO(Type, name, Name, key, def, rule)                                                           \
    result.push_back(Info {Property::name, key, SettingLoadRule::rule, toDefaultsValue<Type>(Type(def)),               \
        SettingLoadRule::rule != SettingLoadRule::enumerationKeep});
        FERNO_APP_SETTINGS(FERNO_SETTING_INFO)
#undef FERNO_SETTING_INFO
        return result;
    }();
    return infos;
}

// Searches the table row by row. Only systemAppearanceTick has no row, so passing it throws;
// persist and loadValue rely on this lookup and cannot serve that property.
const AppSettings::Info& AppSettings::info(Property property)
{
    for (const auto& i : stored())
        if (i.property == property) return i;
    throw std::logic_error("systemAppearanceTick is not stored");
}

// Within this class only loadValue applies these ranges; a setter stores its argument as given, so
// its caller brings the value into range.
std::optional<IntegerRange> AppSettings::integerRange(Property property)
{
    switch (property) {
    case Property::maxHistoryActions:
        return settingRanges::undoLimit;
    case Property::historyMemoryBudgetMB:
        return settingRanges::historyMemoryBudgetMB;
    case Property::maxHistoryDiskMB:
        return settingRanges::historyDiskBudgetMB;
    case Property::historyCleanupDays:
        return settingRanges::historyCleanupDays;
    case Property::baseSnapshotFrequency:
        return settingRanges::baseSnapshotFrequency;
    case Property::gridWidth:
    case Property::gridHeight:
        return settingRanges::gridSize;
    case Property::textDefaultFontSize:
        return settingRanges::textFontSize;
    case Property::textDefaultLetterSpacing:
        return settingRanges::textLetterSpacing;
    case Property::textDefaultLineSpacing:
        return settingRanges::textLineSpacing;
    case Property::textTabWidthPx:
        return settingRanges::textTabWidthPx;
    case Property::textCaretBlinkMs:
        return settingRanges::textCaretBlinkMs;
    case Property::paletteSwatchSize:
        return settingRanges::paletteSwatchSize;
    // An integer setting added to the table without a case here is loaded unclamped.
    default:
        return std::nullopt;
    }
}

std::optional<RealRange> AppSettings::realRange(Property property)
{
    switch (property) {
    case Property::gridOpacity:
    case Property::selectionOverlayOpacity:
        return settingRanges::opacity;
    default:
        return std::nullopt;
    }
}

// The members already hold the table's defaults from their initializers when this body runs. The
// store must not be null, as it is used at once.
AppSettings::AppSettings(std::shared_ptr<DefaultsStore> store)
    : store_(std::move(store))
{
    registerDefaults();
    loadFromDefaults();
}

AppSettings& AppSettings::shared()
{
    static AppSettings instance(std::make_shared<InMemoryDefaultsStore>());
    return instance;
}

// Values in memory are not copied to the new store; the load replaces them and signals those that
// differ. A property whose rule ignores what the new store holds keeps its present value, as
// toolbarSide does when its key is absent.
void AppSettings::installStore(std::shared_ptr<DefaultsStore> store)
{
    store_ = std::move(store);
    registerDefaults();
    loadFromDefaults();
}

void AppSettings::registerDefaults()
{
    // toolbarSide stays unregistered: an absent value must leave it as it is.
    std::map<std::string, DefaultsValue> table;
    for (const auto& i : stored())
        if (i.registered) table.emplace(std::string(i.key), i.defaultValue);
    store_->registerDefaults(table);
}

// A new setting needs both a table row and an entry in loadOrder: a row missing from the order is
// never read, and a key without a row is passed over silently. Signals go out during the walk, so
// a listener can see earlier keys loaded and later ones still old.
void AppSettings::loadFromDefaults()
{
    for (std::string_view key : loadOrder) {
        for (const auto& i : stored()) {
            if (i.key != key) continue;
            loadProperty(i.property);
            break;
        }
    }
}

// Turns the runtime property into its typed member, from which loadValue deduces how to read the
// store.
void AppSettings::loadProperty(Property property)
{
    switch (property) {
#define FERNO_SETTING_LOAD(Type, name, Name, key, def, rule)                                                           \
    case Property::name:                                                                                               \
        loadValue(property, name##_);                                                                                  \
        break;
        FERNO_APP_SETTINGS(FERNO_SETTING_LOAD)
#undef FERNO_SETTING_LOAD
    case Property::systemAppearanceTick:
        break;
    }
}

template <class T> void AppSettings::loadValue(Property property, T& storage)
{
    const Info& i = info(property);
    const std::string_view key = i.key;
    if constexpr (std::is_enum_v<T>) {
        const auto text = store_->string(key);
        if (!text) return;
        // Unknown text becomes the default case under the enumeration rule, and the write replaces
        // it in the store. Under enumerationKeep both the member and the stored text stay as they
        // are.
        if (const auto value = fromRawValue<T>(*text))
            write(property, storage, *value);
        else if (i.rule == SettingLoadRule::enumeration)
            write(property, storage, SettingEnum<T>::defaultCase);
    } else if constexpr (std::is_same_v<T, std::string>) {
        auto text = store_->string(key);
        if (!text) return;
        // An earlier release's default zoom steps move to the current ones.
        if (property == Property::canvasZoomLevelsCSV && *text == previousZoomLevelsDefault)
            text = std::get<std::string>(i.defaultValue);
        if (property == Property::textDefaultFontName && *text == previousDefaultFontName)
            text = std::get<std::string>(i.defaultValue);
        write(property, storage, std::move(*text));
    } else if constexpr (std::is_same_v<T, bool>) {
        if (i.rule == SettingLoadRule::boolean) {
            write(property, storage, store_->boolean(key));
        } else {
            // These two rules accept only a value held as a real boolean. A number or text counts
            // as absent and gives false for boolObjectFalse and true for boolObjectTrue.
            const auto object = store_->object(key);
            const bool* stored = object ? std::get_if<bool>(&*object) : nullptr;
            write(property, storage, stored ? *stored : i.rule == SettingLoadRule::boolObjectTrue);
        }
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        // A guarded value below 1 is ignored; any value ends inside the
        // control's range, and the write stores the mended value.
        const std::int64_t stored = store_->integer(key);
        // For textTabWidthPx at 16, a stored 0 is ignored and nothing is written, while a stored
        // 100 is clamped to 64 and written back. Under the plain integer rule a 0 is not ignored:
        // maxHistoryActions clamps it to 1.
        const bool ignored = i.rule == SettingLoadRule::positiveInteger && stored < 1;
        std::int64_t value = ignored ? storage : stored;
        if (const auto range = integerRange(property)) value = std::clamp(value, range->lower, range->upper);
        // An ignored value still gets past this line when the member itself lay outside the range
        // and was just clamped.
        if (ignored && value == storage) return;
        write(property, storage, value);
    } else {
        // A setting of a type not handled above fails to compile here.
        static_assert(std::is_same_v<T, double>);
        const double stored = store_->real(key);
        // Written as a negated test so that NaN is ignored too; "stored <= 0.0" would let it
        // through.
        const bool ignored = i.rule == SettingLoadRule::positiveReal && !(stored > 0.0);
        double value = ignored ? storage : stored;
        // A gridOpacity of -0.2 becomes 0 here, but the same selectionOverlayOpacity was ignored
        // above and keeps the member's value.
        if (const auto range = realRange(property)) {
            // Not a number reads as the default.
            value
                = std::isnan(value) ? std::get<double>(i.defaultValue) : std::clamp(value, range->lower, range->upper);
        }
        if (ignored && value == storage) return;
        write(property, storage, value);
    }
}

// Listeners of willChange still read the old value; those of changed find the new one in both the
// member and the store. The order of the steps below keeps that promise.
template <class T> void AppSettings::write(Property property, T& storage, T value)
{
    // NaN never equals the stored value, so it is always announced.
    if (storage == value) {
        // Equal values need not be identical: 0.0 and -0.0 compare equal, so the new one is still
        // taken over.
        storage = std::move(value);
        // Stored even without a change, because the store may hold something else. When the old
        // default zoom steps are read while the member already has the current ones, this line
        // alone replaces the old text.
        persist(property, storage);
        return;
    }
    willChange(property);
    storage = std::move(value);
    persist(property, storage);
    changed(property);
}

// Sends both signals even if the callback leaves the value as it was, since no earlier copy is
// kept to compare with. The callback's result is stored without a range check.
template <class T> void AppSettings::modifyInPlace(Property property, T& storage, const std::function<void(T&)>& change)
{
    willChange(property);
    change(storage);
    persist(property, storage);
    changed(property);
}

template <class T> void AppSettings::persist(Property property, const T& value)
{
    store_->setObject(info(property).key, toDefaultsValue(value));
}

// Defines the setter and the modify function of each table row. They stand in this source file
// because the templates they call are defined only here.
#define FERNO_SETTING_DEFINE(Type, name, Name, key, def, rule)                                                         \
    void AppSettings::set##Name(Type value)                                                                            \
    {                                                                                                                  \
        write(Property::name, name##_, std::move(value));                                                              \
    }                                                                                                                  \
    void AppSettings::modify##Name(const std::function<void(Type&)>& change)                                           \
    {                                                                                                                  \
        modifyInPlace(Property::name, name##_, change);                                                                \
    }
FERNO_APP_SETTINGS(FERNO_SETTING_DEFINE)
#undef FERNO_SETTING_DEFINE

void AppSettings::setSystemAppearanceTick(std::int64_t value)
{
    // Does not go through write, whose persist step would throw for a property without a key.
    if (value == systemAppearanceTick_) return;
    willChange(Property::systemAppearanceTick);
    systemAppearanceTick_ = value;
    changed(Property::systemAppearanceTick);
}

// "200, 50,,abc,0.5" gives 0.5 and 2.0: the empty piece, the word and the half percent are
// dropped. Duplicates stay, and a text with no usable piece gives an empty list, which callers
// must expect.
std::vector<double> AppSettings::parseZoomLevels(std::string_view csv)
{
    std::vector<double> percents;
    std::size_t start = 0;
    // The last piece sets start to one past the size, which ends the loop. A trailing comma only
    // adds an empty piece, skipped below.
    while (start <= csv.size()) {
        std::size_t comma = csv.find(',', start);
        if (comma == std::string_view::npos) comma = csv.size();
        const std::string_view piece = trimSpacesAndTabs(csv.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        const auto value = parseWholeNumber(piece);
        // Also drops NaN and infinities.
        if (value && *value >= 1.0 && *value <= 12800.0) percents.push_back(*value);
    }
    std::sort(percents.begin(), percents.end());
    // The limits above are in percent, so the division to factors comes after them: 200 becomes
    // 2.0.
    for (double& p : percents) p /= 100.0;
    return percents;
}

// Components 1.0, 0.5 and 0.0 give "FF7F00FF": 0.5 makes 127.5, cut to 127, and the last byte is a
// constant 255 for full opacity.
std::optional<std::string> AppSettings::opaqueHexText(double red, double green, double blue)
{
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue)) return std::nullopt;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte :
        {componentByte(red), componentByte(green), componentByte(blue), std::uint8_t {255}}) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xF]);
    }
    return text;
}

void AppSettings::setCheckerboardLightColor(double red, double green, double blue, double /*alpha*/)
{
    // Goes through the ordinary setter, so a colour that comes out as the same bytes is stored
    // again but not announced.
    if (auto text = opaqueHexText(red, green, blue)) setCheckerboardLightColorHex(std::move(*text));
}

void AppSettings::setCheckerboardDarkColor(double red, double green, double blue, double /*alpha*/)
{
    if (auto text = opaqueHexText(red, green, blue)) setCheckerboardDarkColorHex(std::move(*text));
}

} // namespace ferno
