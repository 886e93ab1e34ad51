#pragma once

// The enumerations and small records of a canvas's display options.

#include "base/Json.h"
#include "base/Uuid.h"
#include "tools/TileMode.h"

#include <optional>
#include <string_view>

namespace ferno {

enum class OnionSkinType { merge, tint, silhouette };
inline constexpr EnumEntry<OnionSkinType> onionSkinTypeTable[] = {
    {OnionSkinType::merge, "Merge"},
    {OnionSkinType::tint, "Tint"},
    {OnionSkinType::silhouette, "Silhouette"},
};

enum class OnionSkinPosition { behind, infront };
inline constexpr EnumEntry<OnionSkinPosition> onionSkinPositionTable[] = {
    {OnionSkinPosition::behind, "Behind"},
    {OnionSkinPosition::infront, "In Front"},
};

enum class RulerUnit { pixels, percent };
inline constexpr EnumEntry<RulerUnit> rulerUnitTable[] = {
    {RulerUnit::pixels, "Pixels"},
    {RulerUnit::percent, "Percent"},
};

enum class GuideOrientation { horizontal, vertical };
inline constexpr EnumEntry<GuideOrientation> guideOrientationTable[] = {
    {GuideOrientation::horizontal, "horizontal"},
    {GuideOrientation::vertical, "vertical"},
};

template <> struct JsonCodec<GuideOrientation> {
    static GuideOrientation read(const Json& j, const std::string& path)
    {
        return readEnum(j, guideOrientationTable, path);
    }
    static Json write(GuideOrientation v) { return Json(std::string(enumText(v, guideOrientationTable))); }
};

// A ruler guide: a horizontal guide is a line at a y position, a vertical
// one at an x position, in artwork pixels (fractions allowed).
struct CanvasGuide {
    Uuid id = Uuid::random();
    GuideOrientation orientation = GuideOrientation::horizontal;
    double position = 0;
    friend bool operator==(const CanvasGuide&, const CanvasGuide&) = default;
};

// A display colour, components 0...1 in sRGB.
struct DisplayColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    static constexpr DisplayColor white(double w, double a = 1) { return {w, w, w, a}; }
    friend bool operator==(const DisplayColor&, const DisplayColor&) = default;
};

} // namespace ferno
