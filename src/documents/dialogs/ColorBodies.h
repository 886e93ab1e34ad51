#pragma once

// What the quantize, hue / saturation and lightness / contrast cards show:
// the names and descriptions of the quantizers and dithers, the slider and
// field mappings of the colour count, and the read-outs, all written
// without the locale.

#include "effects/Quantize.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

inline constexpr std::int64_t quantizeMinColors = 2;
inline constexpr std::int64_t quantizeMaxColorsLimit = 256;
inline constexpr std::size_t quantizePreviewSwatches = 256;

std::string_view quantizeAlgorithmName(QuantizeAlgorithm algorithm);
std::string_view quantizeAlgorithmDescription(QuantizeAlgorithm algorithm);
std::string_view quantizeDitherName(QuantizeDither dither);
std::string_view quantizeDitherDescription(QuantizeDither dither);
// The dithers the card offers (the first four).
std::vector<QuantizeDither> offeredQuantizeDithers();
// "Coming soon: Floyd–Steinberg, Atkinson, Jarvis–Judice–Ninke".
std::string quantizeComingSoonLine();

// The slider's fraction for a count, and the count (truncated, held to
// 2...256) for a fraction; NaN gives 2.
double quantizeSliderPosition(std::int64_t maxColors);
std::int64_t quantizeColorsFromSlider(double position);
// A typed or scrubbed count: truncated toward zero, held to 2...256.
std::int64_t quantizeColorsFromField(double value);

// "-45°": truncated toward zero.
std::string hueText(double degrees);
// "100%": the factor in whole percent.
std::string saturationText(double factor);
// "+0%", "-100%": the shift in whole percent with its sign.
std::string signedPercentText(double shift);
// The lightness and contrast sliders' fraction for a shift in -1...1, and back.
inline double shiftSliderPosition(double shift)
{
    return (shift + 1) * 0.5;
}
double shiftFromSlider(double position);

} // namespace ferno
