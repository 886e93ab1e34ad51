#pragma once

// The arithmetic of the colour square, its strip and the alpha bar: what
// colour each point shows, what a drag point writes, where the cursor,
// thumb and palette markers sit. The views only measure and draw.

#include "base/Geometry.h"
#include "kit/GradientPicture.h"
#include "model/ColorPickerMode.h"
#include "model/PixelColor.h"

#include <optional>
#include <span>

namespace ferno {

// The six numbers every picker surface edits: hue, saturation and
// brightness in 0...1 (hue a fraction of a turn), red, green and blue in
// 0...255 with fractions kept.
struct ColorChannels {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const ColorChannels&, const ColorChannels&) = default;
};

// A point in a surface's unit square.
using PickerPoint = Point;

// Clamps into 0...1; NaN becomes 0 so no later conversion sees it.
double clampUnit(double v);

// The value of the channel the square holds fixed (the hue for tint/shade).
double squareSlice(ColorPickerMode mode, const ColorChannels& c);
SquareGradientKey squareKey(ColorPickerMode mode, const ColorChannels& c);
GradientCacheKey stripKey(ColorPickerMode mode, const ColorChannels& c);

// The tint/shade field of a hue (0...1) at (x, y): x greys the pure hue
// towards 127.5, y runs white (0), pure (0.5), black (1).
RGBBytes tintShadeMix(double hue, double x, double y);

// The square's picture at (x, y) in 0...1, y from the top.
RGBBytes squareColor(ColorPickerMode mode, const ColorChannels& c, double x, double y);
// The whole picture of a width x height square, sampled as renderSquare
// samples and equal to it with squareColor byte for byte; what each mode
// holds fixed along a row or a column is worked out once, so a slider drag
// that changes the slice redraws it at once.
PickerPicture renderSquarePicture(ColorPickerMode mode, const ColorChannels& c, int width, int height);

// The tint/shade cursor, which the bindings alone cannot place.
struct TintShadeCursor {
    double x = 0.5;
    double y = 0.5;
};

// The palette-marker tests: whether a colour lies on the square's slice
// (hue wraps; NaN is never near) and where on the square it sits.
bool isNearSlice(ColorPickerMode mode, const ColorChannels& c, PixelColor color, double tolerance);
PickerPoint markerPosition(ColorPickerMode mode, PixelColor color);

inline constexpr double paletteMarkerTolerance = 0.08;
inline constexpr double paletteSnapDistance = 0.04;

// The palette colour a drag at (x, y) snaps to: the lowest index near the
// slice whose marker is within the snap distance. Empty slots are no
// colours and never snap.
std::optional<PixelColor> snapTarget(
    ColorPickerMode mode, const ColorChannels& c, std::span<const PixelColor> palette, double x, double y);

// Writes the bindings for a drag point already clamped into 0...1. With a
// palette and snapping on, a near palette colour wins.
void applySquarePoint(ColorPickerMode mode, ColorChannels& c, TintShadeCursor& tst, double x, double y,
    std::span<const PixelColor> palette = {}, bool snapToPalette = false);

// Where the square's cursor sits: the drag point while a drag runs, else
// derived from the bindings.
PickerPoint cursorPosition(ColorPickerMode mode, const ColorChannels& c, const TintShadeCursor& tst,
    std::optional<PickerPoint> dragPoint = std::nullopt);

// Places the tint/shade cursor from saturation and brightness (other modes
// leave it alone).
void syncTintShadeCursor(ColorPickerMode mode, const ColorChannels& c, TintShadeCursor& tst);

// The strip: its colour at t (0 at the top), what a drag at t writes and
// where the thumb sits.
RGBBytes stripColor(ColorPickerMode mode, const ColorChannels& c, double t);
void applySliderPosition(ColorPickerMode mode, ColorChannels& c, double t);
double sliderPosition(ColorPickerMode mode, const ColorChannels& c);

// The alpha bar, W points wide: alpha = x / W x 255 with x clamped to the
// bar; the 6-point thumb's left edge at alpha / 255 x (W - 8).
std::optional<double> alphaForPosition(double x, double width);
double alphaThumbOffset(double alpha, double width);

// A point in a view of the given size as fractions clamped into 0...1; a
// size of 0 or less maps to 0.
PickerPoint unitPoint(double x, double y, double width, double height);

} // namespace ferno
