#pragma once

// The canvas's tile preview: which axes repeat the artwork. Tools wrap their
// pixels into the canvas along those axes.

#include "base/Json.h"

#include <optional>
#include <string_view>

namespace ferno {

enum class TileMode { off, horizontal, vertical, both };

inline constexpr EnumEntry<TileMode> tileModeTable[] = {
    {TileMode::off, "Off"},
    {TileMode::horizontal, "Horizontal"},
    {TileMode::vertical, "Vertical"},
    {TileMode::both, "Both"},
};

inline std::string_view rawValue(TileMode mode)
{
    return enumText(mode, tileModeTable);
}
inline std::optional<TileMode> tileModeFromRawValue(std::string_view text)
{
    return enumFromText(text, tileModeTable);
}
inline bool wrapsHorizontally(TileMode mode)
{
    return mode == TileMode::horizontal || mode == TileMode::both;
}
inline bool wrapsVertically(TileMode mode)
{
    return mode == TileMode::vertical || mode == TileMode::both;
}

} // namespace ferno
