#pragma once

// The dynamic light: point lights that cast long shadows away from
// themselves, shade a layer's shape in a few flat colour bands from a
// pillow-shaped height field, and add soft radial glows. A run of
// consecutive lights renders in one pass so they shade the shape together.

#include "model/LayerEffect.h"
#include "model/Palette.h"
#include "model/PixelBuffer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno::DynamicLight {

struct ResolvedLight {
    double ox = 0; // light position in buffer coordinates
    double oy = 0;
    double reach = 0; // radius of the diffuse glow
    const LayerEffect* effect = nullptr;
};

// originX/Y: the cel's position on the canvas; anchor and light position are canvas coordinates.
ResolvedLight resolve(const LayerEffect& effect, int width, int height, double originX, double originY);

// The lights of one run, in list order.
PixelBuffer render(const PixelBuffer& image, const std::vector<const LayerEffect*>& lights,
    const std::vector<PixelColor>* palette, double originX, double originY);

// Shades of a colour from dark to light (count at least 2), or the palette
// ramp that holds the colour when there is one.
std::vector<PixelColor> makeBandRamp(PixelColor color, const Palette* palette, int count);

// A palette named "fx" of the first 4096 colours.
Palette makeEffectPalette(const std::vector<PixelColor>& colors);

// The colour the default bands are shades of.
inline constexpr PixelColor defaultBandColor {200, 120, 90, 255};

// The bands a light shades with: its own, or, when it has none, five shades
// of the default colour matched to the palette the render is given. The
// effect editor shows the same bands, so what it previews is what is painted.
std::vector<PixelColor> shadingBands(const LayerEffect& effect, const std::vector<PixelColor>* palette);

// The cast-shadow march of one light at (lightX, lightY), in buffer
// coordinates: for every pixel outside the shape (mask 0), the fewest steps
// (1...length) at which a ray from a shape pixel, running away from the
// light, lands on it; 0 where none does. A ray stops where it leaves the
// picture, and runs over the shape in strides as long as the shape around
// it is deep, since only pixels outside the shape take a shadow. `marched`,
// when given, receives the number of ray positions looked at.
std::vector<std::uint32_t> castShadowSteps(const std::vector<std::uint8_t>& mask, int width, int height, double lightX,
    double lightY, std::int64_t length, std::int64_t* marched = nullptr);

// 3-4 chamfer distance (thirds of a pixel) of every mask pixel to the
// nearest non-mask pixel or the picture's border; 0 outside the mask.
std::vector<std::int32_t> chamferDistance(const std::vector<std::uint8_t>& mask, int width, int height);

} // namespace ferno::DynamicLight
