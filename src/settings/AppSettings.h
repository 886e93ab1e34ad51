#pragma once

#include "base/Json.h"
#include "base/Signal.h"
#include "settings/DefaultsStore.h"
#include "settings/WebServiceHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// Enumerations of the preferences. Each is stored as its raw value string,
// matched exactly (case and spacing included) when read back.
enum class AppThemePreset { system, light, dark, harbor };
enum class DocumentOpenBehavior { window, tab };
enum class CanvasBorderPreset { black, gray, white, custom };
enum class TiledAlphaBackground { checkerboard, editorBackground };
enum class ToolbarSide { left, right };
enum class SelectionDisplayStyle { marchingAnts, overlay };
enum class StructuralOpGranularity { fullDiff, surgicalDelta };
enum class DiskBudgetScope { perDocument, global };
enum class TimelapsePacing { realTimestamps, fixedInterval };
enum class PencilRightClickBehavior { contextMenu, paintBackground, erase, pickColor };
enum class CheckerboardSize { small, medium, large };
enum class CrosshairType { simple, onSprite, native };
enum class TextLinkState { linked, free };
enum class ColorPanelDisplay { swatches, wheel, sliders };

// Raw values (in case order) and the default case of each enumeration.
template <class E> struct SettingEnum;

#define FERNO_SETTING_ENUM(E, DefaultCase, ...)                                                                        \
    template <> struct SettingEnum<E> {                                                                                \
        static constexpr EnumEntry<E> cases[] = {__VA_ARGS__};                                                         \
        static constexpr E defaultCase = E::DefaultCase;                                                               \
    };

FERNO_SETTING_ENUM(AppThemePreset, dark, {AppThemePreset::system, "System Default"},
    {AppThemePreset::light, "Ferno Light"}, {AppThemePreset::dark, "Ferno Dark"},
    {AppThemePreset::harbor, "Ferno Harbor"})
FERNO_SETTING_ENUM(DocumentOpenBehavior, window, {DocumentOpenBehavior::window, "Open in New Window"},
    {DocumentOpenBehavior::tab, "Open in New Tab"})
FERNO_SETTING_ENUM(CanvasBorderPreset, gray, {CanvasBorderPreset::black, "Black"}, {CanvasBorderPreset::gray, "Gray"},
    {CanvasBorderPreset::white, "White"}, {CanvasBorderPreset::custom, "Custom"})
FERNO_SETTING_ENUM(TiledAlphaBackground, checkerboard, {TiledAlphaBackground::checkerboard, "Checkerboard"},
    {TiledAlphaBackground::editorBackground, "Editor Background"})
FERNO_SETTING_ENUM(ToolbarSide, left, {ToolbarSide::left, "left"}, {ToolbarSide::right, "right"})
FERNO_SETTING_ENUM(SelectionDisplayStyle, marchingAnts, {SelectionDisplayStyle::marchingAnts, "Marching Ants"},
    {SelectionDisplayStyle::overlay, "Color Overlay"})
FERNO_SETTING_ENUM(StructuralOpGranularity, fullDiff, {StructuralOpGranularity::fullDiff, "Full Artwork Diff"},
    {StructuralOpGranularity::surgicalDelta, "Surgical Delta"})
FERNO_SETTING_ENUM(DiskBudgetScope, global, {DiskBudgetScope::perDocument, "Per Document"},
    {DiskBudgetScope::global, "Global (All Documents)"})
FERNO_SETTING_ENUM(TimelapsePacing, fixedInterval, {TimelapsePacing::realTimestamps, "Real Timestamps"},
    {TimelapsePacing::fixedInterval, "Fixed Interval"})
FERNO_SETTING_ENUM(PencilRightClickBehavior, paintBackground, {PencilRightClickBehavior::contextMenu, "Context Menu"},
    {PencilRightClickBehavior::paintBackground, "Paint BG Color"}, {PencilRightClickBehavior::erase, "Erase"},
    {PencilRightClickBehavior::pickColor, "Pick Color"})
FERNO_SETTING_ENUM(CheckerboardSize, medium, {CheckerboardSize::small, "8x8"}, {CheckerboardSize::medium, "16x16"},
    {CheckerboardSize::large, "32x32"})
FERNO_SETTING_ENUM(CrosshairType, onSprite, {CrosshairType::simple, "Simple Crosshair"},
    {CrosshairType::onSprite, "Outline on Sprite"}, {CrosshairType::native, "Native Arrow"})
FERNO_SETTING_ENUM(TextLinkState, linked, {TextLinkState::linked, "linked"}, {TextLinkState::free, "free"})
FERNO_SETTING_ENUM(ColorPanelDisplay, swatches, {ColorPanelDisplay::swatches, "Swatches"},
    {ColorPanelDisplay::wheel, "Color Wheel"}, {ColorPanelDisplay::sliders, "Sliders"})

#undef FERNO_SETTING_ENUM

template <class E> std::string_view rawValue(E value)
{
    return enumText(value, SettingEnum<E>::cases);
}

template <class E> std::optional<E> fromRawValue(std::string_view text)
{
    return enumFromText(text, SettingEnum<E>::cases);
}

// How a stored value is read back at load; see AppSettings::loadFromDefaults.
enum class SettingLoadRule {
    enumeration, // a raw value of the enumeration, else its default case
    enumerationKeep, // a raw value of the enumeration, else unchanged (never registered)
    string, // any string, verbatim; absent leaves it unchanged
    boolObjectFalse, // a stored boolean, else false
    boolObjectTrue, // a stored boolean, else true
    boolean, // the store's boolean answer, whatever it holds
    integer, // the store's integer answer, whatever it holds
    positiveInteger, // the store's integer answer when 1 or more, else unchanged
    real, // the store's double answer, whatever it holds
    positiveReal, // the store's double answer when above 0, else unchanged
};

// Every stored preference in declaration order:
// X(type, property, Property, key, default, load rule).
#define FERNO_APP_SETTINGS(X)                                                                                          \
    X(AppThemePreset, appThemePreset, AppThemePreset, "appThemePreset", AppThemePreset::dark, enumeration)             \
    X(bool, forceTheme, ForceTheme, "forceTheme", false, boolObjectFalse)                                              \
    X(DocumentOpenBehavior, documentOpenBehavior, DocumentOpenBehavior, "documentOpenBehavior",                        \
        DocumentOpenBehavior::window, enumeration)                                                                     \
    X(bool, confirmBeforeClosingDirtyDocument, ConfirmBeforeClosingDirtyDocument, "confirmBeforeClosingDirtyDocument", \
        true, boolean)                                                                                                 \
    X(bool, maximizeWindowsOnOpen, MaximizeWindowsOnOpen, "maximizeWindowsOnOpen", true, boolean)                      \
    X(bool, hasShownTabletNotice, HasShownTabletNotice, "hasShownTabletNotice", false, boolean)                        \
    X(std::string, defaultForegroundColorHex, DefaultForegroundColorHex, "defaultForegroundColor", "FF0000FF", string) \
    X(std::string, defaultBackgroundColorHex, DefaultBackgroundColorHex, "defaultBackgroundColor", "FFFFFFFF", string) \
    X(CanvasBorderPreset, canvasBorderPreset, CanvasBorderPreset, "canvasBorderPreset", CanvasBorderPreset::gray,      \
        enumeration)                                                                                                   \
    X(std::string, canvasBorderCustomColorHex, CanvasBorderCustomColorHex, "canvasBorderCustomColorHex", "808080FF",   \
        string)                                                                                                        \
    X(TiledAlphaBackground, tiledAlphaBackground, TiledAlphaBackground, "tiledAlphaBackground",                        \
        TiledAlphaBackground::checkerboard, enumeration)                                                               \
    X(bool, tileModeShowCanvasBounds, TileModeShowCanvasBounds, "tileModeShowCanvasBounds", false, boolean)            \
    X(bool, showToolInstructions, ShowToolInstructions, "showToolInstructions", true, boolObjectTrue)                  \
    X(bool, showPanelInstructions, ShowPanelInstructions, "showPanelInstructions", true, boolObjectTrue)               \
    X(ToolbarSide, toolbarSide, ToolbarSide, "toolbarSide", ToolbarSide::left, enumerationKeep)                        \
    X(bool, showRecentFilePath, ShowRecentFilePath, "showRecentFilePath", true, boolObjectTrue)                        \
    X(SelectionDisplayStyle, selectionDisplayStyle, SelectionDisplayStyle, "selectionDisplayStyle",                    \
        SelectionDisplayStyle::marchingAnts, enumeration)                                                              \
    X(std::string, selectionOverlayColorHex, SelectionOverlayColorHex, "selectionOverlayColorHex", "FF2020FF", string) \
    X(double, selectionOverlayOpacity, SelectionOverlayOpacity, "selectionOverlayOpacity", 0.4, positiveReal)          \
    X(std::int64_t, maxHistoryActions, MaxHistoryActions, "maxHistoryActions", 50, integer)                            \
    X(bool, historyPruningEnabled, HistoryPruningEnabled, "historyPruningEnabled", false, boolean)                     \
    X(bool, showHistoryStorageUsageInPanel, ShowHistoryStorageUsageInPanel, "showHistoryStorageUsageInPanel", false,   \
        boolean)                                                                                                       \
    X(std::int64_t, historyMemoryBudgetMB, HistoryMemoryBudgetMB, "historyMemoryBudgetMB", 128, integer)               \
    X(bool, persistSessionHistory, PersistSessionHistory, "persistSessionHistory", false, boolean)                     \
    X(std::int64_t, maxHistoryDiskMB, MaxHistoryDiskMB, "maxHistoryDiskMB", 1024, integer)                             \
    X(std::int64_t, historyCleanupDays, HistoryCleanupDays, "historyCleanupDays", 7, integer)                          \
    X(std::int64_t, baseSnapshotFrequency, BaseSnapshotFrequency, "baseSnapshotFrequency", 100, integer)               \
    X(StructuralOpGranularity, structuralOpGranularity, StructuralOpGranularity, "structuralOpGranularity",            \
        StructuralOpGranularity::fullDiff, enumeration)                                                                \
    X(DiskBudgetScope, diskBudgetScope, DiskBudgetScope, "diskBudgetScope", DiskBudgetScope::global, enumeration)      \
    X(TimelapsePacing, timelapsePacing, TimelapsePacing, "timelapsePacing", TimelapsePacing::fixedInterval,            \
        enumeration)                                                                                                   \
    X(bool, historyRecordPixelChanges, HistoryRecordPixelChanges, "historyRecordPixelChanges", true, boolean)          \
    X(bool, historyRecordSelections, HistoryRecordSelections, "historyRecordSelections", true, boolean)                \
    X(bool, historyRecordLayerOps, HistoryRecordLayerOps, "historyRecordLayerOps", true, boolean)                      \
    X(bool, historyRecordTransforms, HistoryRecordTransforms, "historyRecordTransforms", true, boolean)                \
    X(bool, historyRecordColorMode, HistoryRecordColorMode, "historyRecordColorMode", true, boolean)                   \
    X(bool, historyRecordSwatches, HistoryRecordSwatches, "historyRecordSwatches", true, boolean)                      \
    X(bool, artworkColorsAutoRemove, ArtworkColorsAutoRemove, "artworkColorsAutoRemove", true, boolean)                \
    X(bool, skipColorModeWarning, SkipColorModeWarning, "skipColorModeWarning", false, boolean)                        \
    X(bool, skipUnsavedChangesWarning, SkipUnsavedChangesWarning, "skipUnsavedChangesWarning", false, boolean)         \
    X(bool, eyedropperSampleAlpha, EyedropperSampleAlpha, "eyedropperSampleAlpha", true, boolean)                      \
    X(PencilRightClickBehavior, pencilRightClickBehavior, PencilRightClickBehavior, "pencilRightClickBehavior",        \
        PencilRightClickBehavior::paintBackground, enumeration)                                                        \
    X(std::string, canvasZoomLevelsCSV, CanvasZoomLevelsCSV, "canvasZoomLevelsCSV",                                    \
        "8.3333,16.667,33.33,50,66.667,100,200,400,800,1600,3200,6400,12800", string)                                  \
    X(bool, useThemeCheckerboard, UseThemeCheckerboard, "useThemeCheckerboard", false, boolean)                        \
    X(std::string, checkerboardLightColorHex, CheckerboardLightColorHex, "checkerboardLightColorHex", "E6E6E6FF",      \
        string)                                                                                                        \
    X(std::string, checkerboardDarkColorHex, CheckerboardDarkColorHex, "checkerboardDarkColorHex", "B3B3B3FF", string) \
    X(CheckerboardSize, checkerboardSize, CheckerboardSize, "checkerboardSize", CheckerboardSize::medium, enumeration) \
    X(bool, livePreviewPanelUpdates, LivePreviewPanelUpdates, "livePreviewPanelUpdates", true, boolean)                \
    X(bool, zoomWithScrollWheel, ZoomWithScrollWheel, "zoomWithScrollWheel", true, boolean)                            \
    X(bool, zoomFromCenter, ZoomFromCenter, "zoomFromCenter", false, boolean)                                          \
    X(bool, zoomAnimationEnabled, ZoomAnimationEnabled, "zoomAnimationEnabled", false, boolean)                        \
    X(CrosshairType, crosshairType, CrosshairType, "crosshairType", CrosshairType::onSprite, enumeration)              \
    X(bool, snapCursorToGrid, SnapCursorToGrid, "snapCursorToGrid", false, boolean)                                    \
    X(bool, gridVisible, GridVisible, "gridVisible", false, boolean)                                                   \
    X(std::int64_t, gridWidth, GridWidth, "gridWidth", 16, integer)                                                    \
    X(std::int64_t, gridHeight, GridHeight, "gridHeight", 16, integer)                                                 \
    X(double, gridOpacity, GridOpacity, "gridOpacity", 0.5, real)                                                      \
    X(bool, pixelGridVisible, PixelGridVisible, "pixelGridVisible", false, boolean)                                    \
    X(std::string, textDefaultFontName, TextDefaultFontName, "text_default_font_name", "Ferno5x7", string)             \
    X(std::int64_t, textDefaultFontSize, TextDefaultFontSize, "text_default_font_size", 1, positiveInteger)            \
    X(std::int64_t, textDefaultLetterSpacing, TextDefaultLetterSpacing, "text_default_letter_spacing", 0, integer)     \
    X(std::int64_t, textDefaultLineSpacing, TextDefaultLineSpacing, "text_default_line_spacing", 0, integer)           \
    X(std::string, textDefaultHAlignRaw, TextDefaultHAlignRaw, "text_default_h_align", "left", string)                 \
    X(std::string, textDefaultVAlignRaw, TextDefaultVAlignRaw, "text_default_v_align", "top", string)                  \
    X(std::string, textDefaultLinkStateRaw, TextDefaultLinkStateRaw, "text_default_link_state", "linked", string)      \
    X(std::int64_t, textTabWidthPx, TextTabWidthPx, "text_tab_width_px", 16, positiveInteger)                          \
    X(std::int64_t, textCaretBlinkMs, TextCaretBlinkMs, "text_caret_blink_ms", 530, positiveInteger)                   \
    X(std::int64_t, paletteSwatchSize, PaletteSwatchSize, "paletteSwatchSize", 24, positiveInteger)                    \
    X(ColorPanelDisplay, colorPanelDisplay, ColorPanelDisplay, "colorPanelDisplay", ColorPanelDisplay::swatches,       \
        enumeration)                                                                                                   \
    X(std::string, colorPickerAreaStyle, ColorPickerAreaStyle, "colorPickerAreaStyle", "square", string)               \
    X(std::string, colorWheelHarmony, ColorWheelHarmony, "colorWheelHarmony", "none", string)                          \
    X(std::string, updateHost, UpdateHost, "updateHost", defaultWebServiceHost, string)

// The range the control of each numeric preference offers. A stored value is
// brought into it when read, so a damaged or hand-edited store never reaches
// a view as a size or count that no control could have made.
struct IntegerRange {
    std::int64_t lower;
    std::int64_t upper;
};
struct RealRange {
    double lower;
    double upper;
};
namespace settingRanges {
inline constexpr IntegerRange undoLimit {1, 9999};
// Multiplied by 1 048 576: the bound keeps the bytes in 64 bits.
inline constexpr IntegerRange historyMemoryBudgetMB {0, 65536};
inline constexpr IntegerRange historyDiskBudgetMB {0, 1048576};
inline constexpr IntegerRange historyCleanupDays {0, 3650};
// 0 means never.
inline constexpr IntegerRange baseSnapshotFrequency {0, 1000000};
// A grid cell is at most the largest canvas.
inline constexpr IntegerRange gridSize {1, 4096};
inline constexpr IntegerRange textFontSize {1, 8};
inline constexpr IntegerRange textLetterSpacing {-4, 8};
inline constexpr IntegerRange textLineSpacing {-4, 16};
inline constexpr IntegerRange textTabWidthPx {4, 64};
inline constexpr IntegerRange textCaretBlinkMs {200, 1200};
inline constexpr IntegerRange paletteSwatchSize {16, 48};
inline constexpr RealRange opacity {0.0, 1.0};
} // namespace settingRanges

// The application's preferences. Each stored property lives under a key of
// its own in a defaults store, is written there at once on every write, and is
// announced (willChange before, changed after) only when its value really
// changes. systemAppearanceTick is a change counter that is never stored.
// Main thread only.
class AppSettings {
public:
    enum class Property {
#define FERNO_SETTING_PROPERTY(Type, name, Name, key, def, rule) name,
        FERNO_APP_SETTINGS(FERNO_SETTING_PROPERTY)
#undef FERNO_SETTING_PROPERTY
            systemAppearanceTick,
    };

    // The key, load rule and registered default of one stored property.
    struct Info {
        Property property;
        std::string_view key;
        SettingLoadRule rule;
        DefaultsValue defaultValue;
        bool registered;
    };
    // Every stored property, in declaration order.
    static const std::vector<Info>& stored();
    static const Info& info(Property property);
    // The range a numeric property is read into; none for the others.
    static std::optional<IntegerRange> integerRange(Property property);
    static std::optional<RealRange> realRange(Property property);

    // Sets every property to its default, registers the defaults with the
    // store and loads what the store holds.
    explicit AppSettings(std::shared_ptr<DefaultsStore> store);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The program's one instance. It starts over an in-memory store; the
    // program installs its persistent store at start.
    static AppSettings& shared();
    // Registers the defaults with a new store and loads from it.
    void installStore(std::shared_ptr<DefaultsStore> store);
    DefaultsStore& store()
    {
        return *store_;
    }

    // Reads every stored key back (at start and after a revert), applying the
    // fallbacks of each property's load rule.
    void loadFromDefaults();

#define FERNO_SETTING_ACCESSORS(Type, name, Name, key, def, rule)                                                      \
    const Type& name() const                                                                                           \
    {                                                                                                                  \
        return name##_;                                                                                                \
    }                                                                                                                  \
    void set##Name(Type value);                                                                                        \
    void modify##Name(const std::function<void(Type&)>& change);
    FERNO_APP_SETTINGS(FERNO_SETTING_ACCESSORS)
#undef FERNO_SETTING_ACCESSORS

    std::int64_t systemAppearanceTick() const
    {
        return systemAppearanceTick_;
    }
    void setSystemAppearanceTick(std::int64_t value);
    void bumpSystemAppearanceTick()
    {
        setSystemAppearanceTick(systemAppearanceTick_ + 1);
    }

    // Zoom steps of the canvas from canvasZoomLevelsCSV: 1.0 is 100 percent,
    // ascending; pieces that do not parse or lie outside 1...12800 percent
    // are left out.
    std::vector<double> canvasZoomLevels() const
    {
        return parseZoomLevels(canvasZoomLevelsCSV_);
    }
    static std::vector<double> parseZoomLevels(std::string_view csv);

    // Write the checkerboard colours from colour components (device RGB,
    // 0...1, clamped); the alpha is not stored. A non-finite component
    // leaves the colour unchanged.
    void setCheckerboardLightColor(double red, double green, double blue, double alpha = 1.0);
    void setCheckerboardDarkColor(double red, double green, double blue, double alpha = 1.0);
    // "RRGGBBFF" for components in 0...1, or nothing for a non-finite one.
    static std::optional<std::string> opaqueHexText(double red, double green, double blue);

    Signal<Property> willChange;
    Signal<Property> changed;

    // The default font name of earlier releases, which no font has; read
    // as the built-in font's own name.
    static constexpr std::string_view previousDefaultFontName = "PixelMono5x7";
    static constexpr std::string_view previousZoomLevelsDefault
        = "6.25,12.5,16.66,25,33.33,50,66.66,100,200,400,800,1600,3200,6400,12800";

private:
    template <class T> void write(Property property, T& storage, T value);
    template <class T> void modifyInPlace(Property property, T& storage, const std::function<void(T&)>& change);
    template <class T> void persist(Property property, const T& value);
    template <class T> void loadValue(Property property, T& storage);
    void loadProperty(Property property);
    void registerDefaults();

    std::shared_ptr<DefaultsStore> store_;

#define FERNO_SETTING_STORAGE(Type, name, Name, key, def, rule) Type name##_ = def;
    FERNO_APP_SETTINGS(FERNO_SETTING_STORAGE)
#undef FERNO_SETTING_STORAGE
    std::int64_t systemAppearanceTick_ = 0;
};

} // namespace ferno
