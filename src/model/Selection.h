#pragma once

// The current pixel selection: a bounding rectangle and, optionally, one
// strength byte per pixel of it.

#include "base/Geometry.h"
#include "base/Json.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

enum class SelectionType { rectangle, ellipse, freeform, magicWand };

inline constexpr EnumEntry<SelectionType> selectionTypeTable[] = {
    {SelectionType::rectangle, "rectangle"},
    {SelectionType::ellipse, "ellipse"},
    {SelectionType::freeform, "freeform"},
    {SelectionType::magicWand, "magicWand"},
};

struct Selection {
    Rect bounds;
    SelectionType type = SelectionType::rectangle;
    // Row-major over the integer bounds; 0 = not selected. None: all selected.
    std::optional<std::vector<std::uint8_t>> alphaMap;

    // Integer geometry: origin and size truncated toward zero. Values beyond
    // the 32-bit range are clamped so the queries stay defined.
    std::int64_t left() const;
    std::int64_t top() const;
    std::int64_t integerWidth() const;
    std::int64_t integerHeight() const;

    bool contains(std::int64_t x, std::int64_t y) const { return alphaAt(x, y) != 0; }
    // 0 outside; 255 inside without a map; else the map's byte (0 where a
    // short map has no byte for the pixel).
    std::uint8_t alphaAt(std::int64_t x, std::int64_t y) const;
    bool isEmpty() const;
    std::int64_t pixelCount() const;
};

template <> struct JsonCodec<Selection> {
    static Selection read(const Json& j, const std::string& path);
    static Json write(const Selection& s);
};

} // namespace ferno
