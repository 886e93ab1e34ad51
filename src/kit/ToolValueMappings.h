#pragma once

// How the sliders and number fields of the tool settings rows turn a stored
// setting into the control's value and a value the control writes back
// into the setting. Sliders work in fractions 0...1, number fields in the
// setting's own units (or a percentage of it).

#include "model/BrushShape.h"

#include <cstdint>

namespace ferno {

// The one conversion of a control's value to a stored whole number:
// truncated toward zero, then limited to lower...upper. NaN gives the lower
// bound, infinities and values beyond 64 bits the nearer bound.
std::int64_t truncatedInRange(double value, std::int64_t lower, std::int64_t upper);

// A whole-number setting lower...upper edited by a control.
struct WholeNumberMapping {
    enum class Control { slider, field };
    Control control;
    std::int64_t lower;
    std::int64_t upper;

    // The slider shows (n - lower) / (upper - lower), unclamped; the field
    // shows n.
    double shown(std::int64_t n) const;
    // The slider stores lower + v x (upper - lower), the field v; either
    // truncated and limited to the range.
    std::int64_t stored(double v) const;
};

// A fractional setting 0...1 shown as `scale` units (100 for a percentage).
struct FractionMapping {
    double scale;

    double shown(double fraction) const { return fraction * scale; }
    // v / scale, limited to 0...1 (NaN gives 0).
    double stored(double v) const;
};

namespace valueMappings {

using Control = WholeNumberMapping::Control;

// Rectangle and ellipse "Width:", rectangle "Radius:".
inline constexpr WholeNumberMapping lineWidthSlider {Control::slider, 1, 10};
inline constexpr WholeNumberMapping cornerRadiusSlider {Control::slider, 0, 20};
// Fill and magic-wand tolerance.
inline constexpr WholeNumberMapping fillToleranceSlider {Control::slider, 0, 128};
inline constexpr WholeNumberMapping fillToleranceField {Control::field, 0, 128};
inline constexpr WholeNumberMapping wandToleranceSlider {Control::slider, 0, 255};
inline constexpr WholeNumberMapping wandToleranceField {Control::field, 0, 255};
// Line "Width:".
inline constexpr WholeNumberMapping strokeWidthSlider {Control::slider, 1, 20};
// Pencil, brush, eraser and pencil-select sizes.
inline constexpr WholeNumberMapping tipSizeSlider {Control::slider, 1, 128};
inline constexpr WholeNumberMapping tipSizeField {Control::field, 1, 128};

// Brush opacity and selective anti-aliasing strength in percent; eraser
// opacity as 0...255.
inline constexpr FractionMapping percent {100};
inline constexpr FractionMapping byteLevel {255};

} // namespace valueMappings

// The largest pencil or brush size the rows write.
inline constexpr int maxTipSize = 128;

// A tip size a row writes: limited to 1...maxTipSize; a diamond is made odd
// by setting its lowest bit, and kept at the odd size below the limit.
int tipSizeFor(std::int64_t size, BrushShape shape);

} // namespace ferno
