#pragma once

// The colour mode of a whole artwork. The stored strings are display texts,
// not the case names.

#include "base/Json.h"

#include <array>
#include <optional>
#include <string_view>

namespace ferno {

enum class ColorMode { rgba, indexed, grayscale };

inline constexpr EnumEntry<ColorMode> colorModeTable[] = {
    {ColorMode::rgba, "RGBA Color"},
    {ColorMode::indexed, "Indexed"},
    {ColorMode::grayscale, "Grayscale"},
};

inline constexpr std::array<ColorMode, 3> allColorModes = {ColorMode::rgba, ColorMode::indexed, ColorMode::grayscale};

inline std::string_view rawValue(ColorMode mode)
{
    return enumText(mode, colorModeTable);
}
inline std::optional<ColorMode> colorModeFromRawValue(std::string_view text)
{
    return enumFromText(text, colorModeTable);
}

template <> struct JsonCodec<ColorMode> {
    static ColorMode read(const Json& j, const std::string& path) { return readEnum(j, colorModeTable, path); }
    static Json write(ColorMode v) { return Json(std::string(rawValue(v))); }
};

} // namespace ferno
