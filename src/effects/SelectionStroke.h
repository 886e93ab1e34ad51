#pragma once

// Paints a band of one colour along the selection's edge, inside or outside
// it, on the enabled sides only.

#include "base/Json.h"
#include "effects/EffectSupport.h"
#include "model/PixelBuffer.h"
#include "model/Selection.h"

#include <cstdint>
#include <set>

namespace ferno {

enum class StrokeLocation { outside, inside };
inline constexpr EnumEntry<StrokeLocation> strokeLocationTable[] = {
    {StrokeLocation::outside, "Outside"},
    {StrokeLocation::inside, "Inside"},
};

enum class StrokePixelStyle {
    staircase, // distance |dx| + |dy|: corners left open
    pixelPerfect, // distance max(|dx|, |dy|): square band
};
inline constexpr EnumEntry<StrokePixelStyle> strokePixelStyleTable[] = {
    {StrokePixelStyle::staircase, "Staircase"},
    {StrokePixelStyle::pixelPerfect, "Pixel Perfect"},
};

// Side codes 3 × row + column around the selection (row 0 above, 2 below;
// column 0 left, 2 right); 4 is the selection itself and never matches.
inline const std::set<int> strokeSidesPreset {1, 3, 5, 7};
inline const std::set<int> strokeCornersPreset {0, 2, 6, 8};

// The selection is in canvas coordinates; `selection`'s cel offset moves it
// onto the buffer. Painted pixels take the colour as it is, alpha included.
PixelBuffer strokeSelection(const PixelBuffer& pixels, const KernelSelection& selection, std::int64_t width,
    const std::set<int>& enabledSides, PixelColor color, StrokePixelStyle pixelStyle, StrokeLocation location);

} // namespace ferno
