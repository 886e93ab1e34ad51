#pragma once

// How a layer, or the result of a layer effect, is composited on what lies
// below. Stored in keyed forms as the case name, letter case included.

#include "base/Json.h"

#include <array>
#include <optional>
#include <string_view>

namespace ferno {

enum class BlendMode {
    normal,
    multiply,
    screen,
    overlay,
    add,
    subtract,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    difference,
    exclusion,
};

// Declaration order, with the stored strings.
inline constexpr EnumEntry<BlendMode> blendModeTable[] = {
    {BlendMode::normal, "normal"},
    {BlendMode::multiply, "multiply"},
    {BlendMode::screen, "screen"},
    {BlendMode::overlay, "overlay"},
    {BlendMode::add, "add"},
    {BlendMode::subtract, "subtract"},
    {BlendMode::darken, "darken"},
    {BlendMode::lighten, "lighten"},
    {BlendMode::colorDodge, "colorDodge"},
    {BlendMode::colorBurn, "colorBurn"},
    {BlendMode::difference, "difference"},
    {BlendMode::exclusion, "exclusion"},
};

// The order in which the effect settings offer the modes (not the declaration order).
inline constexpr std::array<BlendMode, 12> allBlendModes = {
    BlendMode::normal,
    BlendMode::multiply,
    BlendMode::screen,
    BlendMode::overlay,
    BlendMode::darken,
    BlendMode::lighten,
    BlendMode::colorDodge,
    BlendMode::colorBurn,
    BlendMode::add,
    BlendMode::subtract,
    BlendMode::difference,
    BlendMode::exclusion,
};

std::string_view rawValue(BlendMode mode);
std::optional<BlendMode> blendModeFromRawValue(std::string_view text);
std::string_view displayName(BlendMode mode);
// The numeric value of the platform graphics blend mode a layer is drawn with;
// subtract draws as normal (the canvas code subtracts itself).
int cgBlendMode(BlendMode mode);

template <> struct JsonCodec<BlendMode> {
    static BlendMode read(const Json& j, const std::string& path) { return readEnum(j, blendModeTable, path); }
    static Json write(BlendMode v) { return Json(std::string(rawValue(v))); }
};

} // namespace ferno
