#pragma once

// The stamp shape the pencil and the brush share, stored by raw value.

#include "base/Json.h"

#include <array>
#include <optional>
#include <string_view>

namespace ferno {

enum class BrushShape { square, circle, diamond, custom };

inline constexpr EnumEntry<BrushShape> brushShapeTable[] = {
    {BrushShape::square, "Square"},
    {BrushShape::circle, "Circle"},
    {BrushShape::diamond, "Diamond"},
    {BrushShape::custom, "Custom"},
};

inline constexpr std::array<BrushShape, 4> allBrushShapes
    = {BrushShape::square, BrushShape::circle, BrushShape::diamond, BrushShape::custom};

inline std::string_view rawValue(BrushShape shape)
{
    return enumText(shape, brushShapeTable);
}
// Exactly the four raw values, letter case included.
inline std::optional<BrushShape> brushShapeFromRawValue(std::string_view text)
{
    return enumFromText(text, brushShapeTable);
}

template <> struct JsonCodec<BrushShape> {
    static BrushShape read(const Json& j, const std::string& path) { return readEnum(j, brushShapeTable, path); }
    static Json write(BrushShape v) { return Json(std::string(rawValue(v))); }
};

} // namespace ferno
