/*
 * Supplies the settings pages with texts, visibility flags and number conversions, as free
 * functions that keep no state between calls. Callers pass in the settings or the raw value and
 * get a result to show or store. Several functions work in pairs: size and slider fraction, panel
 * kind and name, and the two undo limit steps, where typed text is first reduced to digits and
 * then turned into a limit.
 */
#include "shell/SettingsPageModels.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

std::string decimal(std::int64_t value)
{
    // 24 characters hold every 64-bit value, at most 19 digits and a sign, so to_chars cannot run
    // out of room here.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string_view ThemeCardState::status() const
{
    if (autoActive) return "Currently active (auto)";
    if (isSelected) return "Forced";
    return {};
}

ThemeCardState themeCardState(const AppSettings& settings, AppThemePreset preset, bool systemAppearanceDark)
{
    ThemeCardState state;
    state.isSelected = settings.forceTheme() && settings.appThemePreset() == preset;
    // Only Light and Dark can be active automatically; Harbor shows as active only when forced.
    // With forcing off and a dark desktop, the Dark card has autoActive set and the other cards
    // have neither flag.
    state.autoActive = !settings.forceTheme()
        && ((preset == AppThemePreset::dark && systemAppearanceDark)
            || (preset == AppThemePreset::light && !systemAppearanceDark));
    return state;
}

AppTheme themeForPreset(AppThemePreset preset)
{
    switch (preset) {
    case AppThemePreset::dark: return AppTheme::darkPreset();
    case AppThemePreset::harbor: return AppTheme::harborPreset();
    case AppThemePreset::system:
    case AppThemePreset::light: break;
    }
    return AppTheme::lightPreset();
}

std::string_view shortPresetName(AppThemePreset preset)
{
    std::string_view name = rawValue(preset);
    constexpr std::string_view prefix = "Ferno ";
    if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
    return name;
}

std::string_view themeExplanation(bool forced)
{
    return forced ? "Ferno will stay on the selected theme."
                  : "Ferno auto-switches between Ferno Light and Ferno Dark based on system appearance.";
}

CanvasRowVisibility canvasRowVisibility(const AppSettings& settings)
{
    CanvasRowVisibility rows;
    rows.checkerboardColors = !settings.useThemeCheckerboard();
    rows.selectionOverlay = settings.selectionDisplayStyle() == SelectionDisplayStyle::overlay;
    rows.borderSwatch = settings.canvasBorderPreset() == CanvasBorderPreset::custom;
    return rows;
}

std::string_view panelKindName(SettingsPanelKind kind)
{
    switch (kind) {
    case SettingsPanelKind::palette: return "Palette";
    case SettingsPanelKind::color: return "Color";
    case SettingsPanelKind::layers: return "Layers";
    case SettingsPanelKind::timeline: return "Timeline";
    case SettingsPanelKind::preview: return "Preview";
    }
    return {};
}

std::optional<SettingsPanelKind> panelKindFromName(std::string_view name)
{
    // Searching through panelKindName() keeps both directions in step. The match is exact, so
    // "palette" in lower case gives nothing.
    for (const auto kind : settingsPanelKinds)
        if (panelKindName(kind) == name) return kind;
    return std::nullopt;
}

bool panelKindComingSoon(SettingsPanelKind kind)
{
    return kind != SettingsPanelKind::palette && kind != SettingsPanelKind::color;
}

double swatchSizeFraction(std::int64_t size)
{
    // The result is not clamped: a size below the minimum gives a negative fraction, one above the
    // maximum more than 1.
    return static_cast<double>(size - minSwatchSize) / static_cast<double>(maxSwatchSize - minSwatchSize);
}

std::int64_t swatchSizeForFraction(double fraction)
{
    // clamp would let NaN through, and converting NaN to an integer is undefined. Infinities are
    // caught here too, so even a positive one gives the smallest size, not the largest.
    if (!std::isfinite(fraction)) fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return minSwatchSize + static_cast<std::int64_t>(std::round(fraction * double(maxSwatchSize - minSwatchSize)));
}

int previewSwatchesPerRow(std::int64_t size)
{
    return size <= 31 ? 8 : 4;
}

int previewRows(std::int64_t size)
{
    const int perRow = previewSwatchesPerRow(size);
    // Rounds the division up, so a part-filled row counts: 8 per row gives (8 + 7) / 8 = 1 row, 4
    // per row gives (8 + 3) / 4 = 2.
    return (8 + perRow - 1) / perRow;
}

std::string undoLimitDigits(std::string_view typed)
{
    std::string digits;
    // Signs, points and spaces are dropped rather than ending the number: "-1.5k" becomes "15".
    for (const char c : typed)
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
}

std::optional<std::int64_t> undoLimitFromDigits(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    // from_chars stops at the first character that is no digit, so the end test is what rejects
    // "12a" instead of reading 12. A number too big for 64 bits gives nothing, while one that fits
    // but exceeds the maximum is lowered to it.
    if (result.ec != std::errc() || result.ptr != end || value < 1) return std::nullopt;
    return std::min(value, maxUndoLimit);
}

std::string historyUsageText(std::int64_t bytes)
{
    if (bytes < 0) bytes = 0;
    constexpr std::int64_t megabyte = 1048576;
    // The unit is chosen before any rounding, and kilobytes are cut down: 1048575 bytes show as
    // 1023 KB, 1572864 as 1.5 MB.
    if (bytes >= megabyte) {
        // One decimal, rounded to nearest as "%.1f" does.
        const double megabytes = static_cast<double>(bytes) / static_cast<double>(megabyte);
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, megabytes, std::chars_format::fixed, 1);
        return std::string(buffer, result.ptr) + " MB on disk";
    }
    if (bytes >= 1024) return decimal(bytes / 1024) + " KB on disk";
    return decimal(bytes) + " B on disk";
}

} // namespace ferno
