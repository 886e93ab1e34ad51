#pragma once

// The colour wheels and the HSL spectrum: their kinds and harmony guides,
// the RYB hue circle, the 256 x 256 pictures, marker points and what a drag
// writes. Sizes are the view's in points.

#include "kit/ColorSquareModel.h"
#include "kit/GradientPicture.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ferno {

enum class ColorWheelKind { spectrum, rgb, ryb, normalMap };

inline constexpr ColorWheelKind allColorWheelKinds[] = {
    ColorWheelKind::spectrum, ColorWheelKind::rgb, ColorWheelKind::ryb, ColorWheelKind::normalMap};

std::string_view storedValue(ColorWheelKind kind);
std::string_view menuLabel(ColorWheelKind kind);
// Absent for any text that is not one of the four stored values.
std::optional<ColorWheelKind> colorWheelKindFromStoredValue(std::string_view text);

enum class ColorHarmony { none, complementary, analogous, triadic, splitComplementary, tetradic };

inline constexpr ColorHarmony allColorHarmonies[] = {ColorHarmony::none, ColorHarmony::complementary,
    ColorHarmony::analogous, ColorHarmony::triadic, ColorHarmony::splitComplementary, ColorHarmony::tetradic};

std::string_view storedValue(ColorHarmony harmony);
std::string_view menuLabel(ColorHarmony harmony);
// Any other text is no harmony.
ColorHarmony colorHarmonyFromStoredValue(std::string_view text);

// Degrees added to the current hue for each guide, in drawing order.
std::span<const double> harmonyOffsets(ColorHarmony harmony);

// The RYB circle against RGB hue, linear between eight breakpoints, both in
// degrees; each is the other's inverse at the breakpoints.
double rybToRGBHue(double angle);
double rgbToRYBHue(double hue);

inline constexpr int wheelPictureSide = 256;

// The 256 x 256 picture of a kind: the spectrum opaque, the discs opaque
// within radius sqrt(1.04) of the centre and transparent outside. A kind's
// picture never changes: it is drawn once a run and copied after that, so
// switching wheels in a drag costs a copy.
PickerPicture renderWheelImage(ColorWheelKind kind);
// Which rows a picture is drawn with: the widest lanes this processor runs,
// or plain doubles, which every processor runs. The bytes are the same.
enum class PictureLanes { widest, plain };

// The same picture drawn afresh.
PickerPicture drawWheelImage(ColorWheelKind kind, PictureLanes lanes = PictureLanes::widest);

// Where the current colour (first) and the harmony guides sit in a W x H
// view; the discs are drawn S x S at the top left with S = min(W, H).
std::vector<PickerPoint> markerPoints(
    ColorWheelKind kind, ColorHarmony harmony, const ColorChannels& c, double width, double height);

// A hue (degrees) and saturation on a disc of radius r.
PickerPoint wheelPoint(ColorWheelKind kind, double hueDegrees, double saturation, double radius);

// Writes the bindings for a drag at (px, py) in a W x H view: the spectrum
// sets hue, saturation and brightness; the RGB and RYB discs hue and
// saturation; the normal map red, green and blue. A view without area
// writes nothing.
void applyWheelDrag(ColorWheelKind kind, ColorChannels& c, double px, double py, double width, double height);

// The brightness bar beside the discs: a drag at py sets 1 - py / H; the
// 2-point thumb sits (1 - brightness) x (H - 2) down.
double brightnessForBarPosition(double py, double height);
double brightnessBarThumbOffset(double brightness, double height);

} // namespace ferno
