#pragma once

// What the swatch tool's settings row does with the collected colours: its
// choices, the count it shows, merging similar colours, a shading ramp of
// the active palette, a new palette, adding to the active palette and
// clearing. The palette actions record their steps in the palette library;
// merging and clearing are in-memory settings and record none. Main thread
// only.

#include "model/Palette.h"
#include "model/PixelColor.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class PaletteManager;
class ToolManager;

namespace swatchRow {

// The sample areas are written with the multiplication sign.
inline constexpr std::array<std::string_view, 4> areaSizes {"1\xC3\x97"
                                                            "1",
    "2\xC3\x97"
    "2",
    "3\xC3\x97"
    "3",
    "4\xC3\x97"
    "4"};
inline constexpr std::array<std::string_view, 3> sampleModes {"This Layer", "Selected", "All"};
inline constexpr std::array<std::string_view, 6> sortKeys {"Red", "Green", "Blue", "Hue", "Saturation", "Value"};
// The palette actions take at most this many of the collected colours.
inline constexpr std::size_t maxColors = 256;
inline constexpr const char* paletteName = "From Swatches";

} // namespace swatchRow

// min(collected, visible count), right-aligned in two characters.
std::string swatchCountText(const ToolManager& tools);

// Groups each colour, in order, with every later free colour within
// `tolerance` of it (both the RGB distance and the difference of the
// largest channel), always measured from the group's first colour; each
// group becomes the truncated average of its members with alpha 255. Fewer
// than two colours come back unchanged.
std::vector<PixelColor> mergeSimilarSwatches(const std::vector<PixelColor>& colors, int tolerance);
void mergeSwatches(ToolManager& tools);
void clearSwatches(ToolManager& tools);

// "Ramp N": N is one more than the active palette's ramps (1 without one).
std::string nextSwatchRampName(const PaletteManager& palettes);
// A ramp of the active palette from the collected colours found in it, in
// collection order; when one is made it becomes the shade ramp (the ink
// switches to "Shade Ramp"). None, and nothing changed, otherwise.
std::optional<ColorRamp> createRampFromSwatches(ToolManager& tools, PaletteManager& palettes);

// The palette "From Swatches" of the first 256 colours, made active; false
// with no colours.
bool paletteFromSwatches(const ToolManager& tools, PaletteManager& palettes);
// The first 256 colours appended to the active palette as one step.
void addSwatchesToPalette(const ToolManager& tools, PaletteManager& palettes);

} // namespace ferno
