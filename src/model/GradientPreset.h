#pragma once

// Named lists of colour stops for the gradient tool, kept in the gradient
// library and inside palettes. Three built-in presets are dynamic: their stops
// are worked out at use from the current colours or the active palette.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/PixelColor.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

struct Palette;

enum class DynamicGradientType {
    fgToBg,
    fgToTransparent,
    lowestToHighest,
};

inline constexpr EnumEntry<DynamicGradientType> dynamicGradientTypeTable[] = {
    {DynamicGradientType::fgToBg, "fgToBg"},
    {DynamicGradientType::fgToTransparent, "fgToTransparent"},
    {DynamicGradientType::lowestToHighest, "lowestToHighest"},
};

struct GradientPreset {
    Uuid id = Uuid::random();
    std::string name;
    std::vector<PixelColor> colors;
    bool isLocked = false;
    std::optional<DynamicGradientType> dynamicType;

    friend bool operator==(const GradientPreset&, const GradientPreset&) = default;

    // Made once per run; ids are derived from the names, the same on every run.
    static const std::vector<GradientPreset>& builtInGradients();

    // The stops to paint with. indexPaintingEnabled is the palette library's
    // index-painting switch; without it "lowest to highest" is black to white.
    std::vector<PixelColor> resolvedColors(
        PixelColor foreground, PixelColor background, const Palette* palette, bool indexPaintingEnabled) const;
};

template <> struct JsonCodec<GradientPreset> {
    static GradientPreset read(const Json& j, const std::string& path);
    static Json write(const GradientPreset& preset);
};

} // namespace ferno
