#pragma once

// What the effect panel's controls show of an effect and what they store:
// each reads an absent field as its default and writes a present value
// (also when it equals the default). Showing never writes.

#include "model/BlendMode.h"
#include "model/LayerEffect.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ferno {

// ---- Blend -------------------------------------------------------------
// The dropdown's position of a blend mode (normal when absent), and the
// mode whose shown name is exactly the text.
int blendDropdownIndex(std::optional<BlendMode> mode);
std::optional<BlendMode> blendModeShownAs(std::string_view text);
// The dropdown's position of the effect's blend mode (normal when absent).
int effectBlendIndex(const LayerEffect& effect);
// Stores the mode whose shown name is exactly the text; false (nothing
// changed) when no mode has that name.
bool selectEffectBlendMode(LayerEffect& effect, std::string_view text);

// ---- Blur --------------------------------------------------------------
double blurSliderPosition(const LayerEffect& effect);
std::int64_t blurRadiusAt(double position); // 1...20
std::string blurValueText(double position); // "7px"

// ---- Outline -----------------------------------------------------------
using OutlineMatrix = std::set<std::string>;
// Top row first; the empty name is the centre.
inline constexpr std::array<std::array<std::string_view, 3>, 3> outlineMatrixGrid {{
    {"NW", "N", "NE"},
    {"W", "", "E"},
    {"SW", "S", "SE"},
}};
OutlineMatrix crossOutlinePreset();
OutlineMatrix fullOutlinePreset();
OutlineMatrix outlineMatrixShown(const LayerEffect& effect);
// The cell's name taken out of the set when in it, else put in.
OutlineMatrix toggledOutlineCell(OutlineMatrix matrix, const std::string& name);
bool outlineOutsideShown(const LayerEffect& effect);
std::int64_t outlineWidthShown(const LayerEffect& effect);
std::int64_t outlineWidthWritten(std::int64_t entered);
std::int64_t outlineTolerancePercentShown(const LayerEffect& effect);
double outlineToleranceWritten(std::int64_t percent);
PixelColor outlineColorShown(const LayerEffect& effect);

// ---- Drop shadow -------------------------------------------------------
std::int64_t shadowOffsetXShown(const LayerEffect& effect);
std::int64_t shadowOffsetYShown(const LayerEffect& effect);
std::int64_t shadowBlurShown(const LayerEffect& effect);
bool shadowCastShown(const LayerEffect& effect);
PixelColor shadowColorShown(const LayerEffect& effect);
inline constexpr std::string_view shadowCastTooltip
    = "Stamp the shadow at every integer step toward the offset, unioned (no alpha multiply).";

// ---- Fill --------------------------------------------------------------
PixelColor fillColorShown(const LayerEffect& effect);
// a·100/255 to the nearest integer; writing v stores v·255/100 with the
// remainder dropped, so a value shown and written back can move by one.
std::int64_t fillAlphaPercentShown(const LayerEffect& effect);
void writeFillAlphaPercent(LayerEffect& effect, std::int64_t percent);
// Red, green and blue of the chosen colour; the fill's own alpha stays.
void writeFillColor(LayerEffect& effect, PixelColor chosen);

// ---- The five sliders --------------------------------------------------
enum class EffectSlider { hue, saturation, brightness, lightness, contrast };
double effectSliderPosition(const LayerEffect& effect, EffectSlider slider);
double effectSliderValue(EffectSlider slider, double position);
void writeEffectSlider(LayerEffect& effect, EffectSlider slider, double position);
std::string effectSliderText(EffectSlider slider, double position);
std::string_view effectSliderCaption(EffectSlider slider);

// ---- Gradient ----------------------------------------------------------
double gradientAngleFraction(const LayerEffect& effect); // angle / 360, 0 when absent
// The angle p·360; the explicit start and end points go (the angle rules).
void writeGradientAngle(LayerEffect& effect, double position);
std::string gradientAngleText(double position); // "359°", truncated

// ---- Mirror ------------------------------------------------------------
inline constexpr std::array<std::string_view, 4> mirrorAxes {"-x", "+x", "-y", "+y"};
std::string mirrorAxisShown(const LayerEffect& effect);
double mirrorOpacityPosition(const LayerEffect& effect);
bool mirrorPalettizeShown(const LayerEffect& effect);
std::string mirrorFadeCurveShown(const LayerEffect& effect);
// "none" shows "None": each word's first letter upper case, the rest lower.
std::string titleCased(std::string_view text);
bool mirrorShowsLength(const LayerEffect& effect);
double mirrorFadeLengthPosition(const LayerEffect& effect);
double mirrorFadeLengthWritten(double position);
// "%.0f%%" of p × 100.
std::string percentValueText(double position);

// ---- Index shift -------------------------------------------------------
enum class IndexShiftSlider { shift, from, to };
double indexShiftPosition(const LayerEffect& effect, IndexShiftSlider slider);
std::int64_t indexShiftWritten(IndexShiftSlider slider, double position);
void writeIndexShift(LayerEffect& effect, IndexShiftSlider slider, double position);
std::string indexShiftText(IndexShiftSlider slider, double position);
inline constexpr std::string_view indexShiftWarning = "Index Shift only applies in indexed-color mode.";

} // namespace ferno
