#pragma once

// Which channels the two-dimensional field of a colour picker spans, and which
// representation of the picker's colour changed last.

#include "base/Json.h"

#include <array>
#include <optional>
#include <string_view>

namespace ferno {

enum class ColorPickerMode {
    hue,
    saturation,
    brightness,
    red,
    green,
    blue,
    tintShade,
};

inline constexpr EnumEntry<ColorPickerMode> colorPickerModeTable[] = {
    {ColorPickerMode::hue, "H"},
    {ColorPickerMode::saturation, "S"},
    {ColorPickerMode::brightness, "B"},
    {ColorPickerMode::red, "R"},
    {ColorPickerMode::green, "G"},
    {ColorPickerMode::blue, "Bl"},
    {ColorPickerMode::tintShade, "T"},
};

inline constexpr std::array<ColorPickerMode, 7> allColorPickerModes = {
    ColorPickerMode::hue,
    ColorPickerMode::saturation,
    ColorPickerMode::brightness,
    ColorPickerMode::red,
    ColorPickerMode::green,
    ColorPickerMode::blue,
    ColorPickerMode::tintShade,
};

enum class ColorUpdateSource { none, hsb, rgb };

std::string_view storedValue(ColorPickerMode mode);
std::optional<ColorPickerMode> colorPickerModeFromStoredValue(std::string_view text);

struct FieldRGB {
    double r = 0, g = 0, b = 0;
    friend bool operator==(const FieldRGB&, const FieldRGB&) = default;
};

// The field colour of the red, green and blue modes at (x, y) in 0...1, x from
// left to right and y from top to bottom, channels 0...255 and not truncated.
// The other modes' fields are drawn by the picker views from HSB; for them the
// current colour is returned.
FieldRGB fieldColor(ColorPickerMode mode, double x, double y, double red, double green, double blue);

} // namespace ferno
