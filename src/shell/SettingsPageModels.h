#pragma once

#include "settings/AppSettings.h"
#include "settings/AppTheme.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// ---- Appearance -----------------------------------------------------------

// The presets with a theme card, in card order.
inline constexpr std::array<AppThemePreset, 3> themeCardPresets {
    AppThemePreset::light, AppThemePreset::dark, AppThemePreset::harbor};

struct ThemeCardState {
    // The card's preset is the forced one.
    bool isSelected = false;
    // The card's preset is in use while the theme follows the desktop.
    bool autoActive = false;
    bool highlighted() const { return isSelected || autoActive; }
    // "Currently active (auto)", "Forced" or nothing.
    std::string_view status() const;
};
ThemeCardState themeCardState(const AppSettings& settings, AppThemePreset preset, bool systemAppearanceDark);
// The theme a card's miniature is painted with (light for System Default).
AppTheme themeForPreset(AppThemePreset preset);
// The raw value without its leading "Ferno " ("Harbor").
std::string_view shortPresetName(AppThemePreset preset);
// The line under the forcing switch.
std::string_view themeExplanation(bool forced);

// ---- Tools ----------------------------------------------------------------

struct RawChoice {
    std::string_view raw;
    std::string_view label;
};
inline constexpr std::array<RawChoice, 3> hAlignChoices {{{"left", "Left"}, {"center", "Center"}, {"right", "Right"}}};
inline constexpr std::array<RawChoice, 3> vAlignChoices {{{"top", "Top"}, {"middle", "Middle"}, {"bottom", "Bottom"}}};
inline constexpr std::array<RawChoice, 2> linkStateChoices {
    {{"linked", "Linked across frames"}, {"free", "Per-frame (free)"}}};
// The choice a stored text shows: its own, else the first (Left, Top,
// Linked across frames); matched exactly.
template <std::size_t N> std::size_t shownChoice(const std::array<RawChoice, N>& choices, std::string_view stored)
{
    for (std::size_t i = 0; i < N; ++i)
        if (choices[i].raw == stored) return i;
    return 0;
}

// ---- Canvas & Editor ------------------------------------------------------

// Rows that come and go with other settings.
struct CanvasRowVisibility {
    bool checkerboardColors = false; // while the theme's colours are not used
    bool selectionOverlay = false; // while the selection shows as a colour overlay
    bool borderSwatch = false; // while the border preset is Custom
};
CanvasRowVisibility canvasRowVisibility(const AppSettings& settings);

// ---- Panels ---------------------------------------------------------------

enum class SettingsPanelKind { palette, color, layers, timeline, preview };
inline constexpr std::array<SettingsPanelKind, 5> settingsPanelKinds {SettingsPanelKind::palette,
    SettingsPanelKind::color, SettingsPanelKind::layers, SettingsPanelKind::timeline, SettingsPanelKind::preview};
std::string_view panelKindName(SettingsPanelKind kind);
std::optional<SettingsPanelKind> panelKindFromName(std::string_view name);
// Layers, Timeline and Preview have no settings yet.
bool panelKindComingSoon(SettingsPanelKind kind);

inline constexpr std::int64_t minSwatchSize = settingRanges::paletteSwatchSize.lower;
inline constexpr std::int64_t maxSwatchSize = settingRanges::paletteSwatchSize.upper;
// The slider's fraction for a size, and the size for a fraction (halves
// away from zero; every whole size of the range is reachable).
double swatchSizeFraction(std::int64_t size);
std::int64_t swatchSizeForFraction(double fraction);
// Swatches per row of the preview: all eight up to 31 pixels, else four.
int previewSwatchesPerRow(std::int64_t size);
int previewRows(std::int64_t size);

// ---- History --------------------------------------------------------------

inline constexpr std::int64_t maxUndoLimit = settingRanges::undoLimit.upper;
// The digits of a typed undo limit, and the limit they give (1...9999),
// nothing when there are none, they read 0, or they overflow 64 bits.
std::string undoLimitDigits(std::string_view typed);
std::optional<std::int64_t> undoLimitFromDigits(std::string_view digits);

// The history page's number fields and the values they accept: those the
// settings read stored values into.
using NumberFieldRange = IntegerRange;
inline constexpr NumberFieldRange historyCleanupDaysRange = settingRanges::historyCleanupDays;
inline constexpr NumberFieldRange historyMemoryBudgetRange = settingRanges::historyMemoryBudgetMB;
inline constexpr NumberFieldRange historyDiskBudgetRange = settingRanges::historyDiskBudgetMB;
inline constexpr NumberFieldRange baseSnapshotFrequencyRange = settingRanges::baseSnapshotFrequency;

// "0 B on disk", "1023 KB on disk", "1.5 MB on disk" (a point whatever the
// locale).
std::string historyUsageText(std::int64_t bytes);

} // namespace ferno
