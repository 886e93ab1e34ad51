/*
 * Converts between an effect's optional fields and the positions, numbers and texts of its
 * controls. Reading supplies a default for an absent field; going back, either a write function
 * stores the value or a helper returns the one for the caller to store. The blur, slider and index
 * shift texts are made from a position through the same conversion that storing uses, so a label
 * follows the value that a drag would write. Positions are fractions of a slider's travel and are
 * not clamped to 0...1 here, so the caller keeps them in range.
 */
#include "panels/effects/EffectSectionValues.h"

#include "base/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

// Truncated toward zero, NaN as 0 and the ends held, so no cast overflows.
std::int64_t truncatedInt(double value)
{
    // NaN needs its own test because clamp would pass it through to the cast. The bounds of 9.0e18
    // lie just inside the 64-bit range of about 9.22e18.
    if (std::isnan(value)) return 0;
    return std::int64_t(std::clamp(value, -9.0e18, 9.0e18));
}

std::string fixed(double value, int digits)
{
    if (std::isnan(value)) value = 0;
    // Bounds the text to ten whole digits, a sign and the decimals, so it fits the buffer and the
    // result of to_chars needs no error check.
    value = std::clamp(value, -1.0e9, 1.0e9);
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    std::string text(buffer, result.ptr);
    // "-0.0" reads as zero.
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
    return text;
}

} // namespace

int blendDropdownIndex(std::optional<BlendMode> mode)
{
    // An absent mode is looked up as normal. A mode that is not in allBlendModes falls back to the
    // first position.
    for (std::size_t i = 0; i < allBlendModes.size(); ++i)
        if (allBlendModes[i] == mode.value_or(BlendMode::normal)) return int(i);
    return 0;
}

std::optional<BlendMode> blendModeShownAs(std::string_view text)
{
    for (BlendMode mode : allBlendModes)
        if (displayName(mode) == text) return mode;
    return std::nullopt;
}

int effectBlendIndex(const LayerEffect& effect) { return blendDropdownIndex(effect.effectBlendMode); }

bool selectEffectBlendMode(LayerEffect& effect, std::string_view text)
{
    const std::optional<BlendMode> mode = blendModeShownAs(text);
    if (mode) effect.effectBlendMode = *mode;
    return bool(mode);
}

// The stored radius is a twentieth of the travel per pixel: 10 sits at 0.5. An absent radius sits
// at 0.05, which is a radius of 1.
double blurSliderPosition(const LayerEffect& e)
{
    return e.blurRadius ? double(*e.blurRadius) / 20 : 0.05;
}

// The fraction is dropped, so 0.99 gives 19.8 and then 19. Position 0 would give 0 and is raised
// to 1.
std::int64_t blurRadiusAt(double position) { return std::max<std::int64_t>(1, truncatedInt(position * 20)); }

std::string blurValueText(double position) { return decimalText(blurRadiusAt(position)) + "px"; }

OutlineMatrix crossOutlinePreset() { return {"N", "S", "E", "W"}; }

OutlineMatrix fullOutlinePreset() { return {"NW", "N", "NE", "W", "E", "SW", "S", "SE"}; }

OutlineMatrix outlineMatrixShown(const LayerEffect& e) { return e.outlineMatrix.value_or(crossOutlinePreset()); }

OutlineMatrix toggledOutlineCell(OutlineMatrix matrix, const std::string& name)
{
    // erase returns how many names it removed, so 0 means the cell was off and is now switched on.
    // The set is a copy, and the caller has to store the result.
    if (!matrix.erase(name)) matrix.insert(name);
    return matrix;
}

bool outlineOutsideShown(const LayerEffect& e) { return e.outlineOutsideOnly.value_or(true); }

std::int64_t outlineWidthShown(const LayerEffect& e) { return e.outlineThickness.value_or(1); }

// Only the lower end is held; a large width is stored as entered.
std::int64_t outlineWidthWritten(std::int64_t entered) { return std::max<std::int64_t>(1, entered); }

std::int64_t outlineTolerancePercentShown(const LayerEffect& e)
{
    return e.outlineTolerance ? truncatedInt(*e.outlineTolerance * 100) : 0;
}

double outlineToleranceWritten(std::int64_t percent) { return double(std::clamp<std::int64_t>(percent, 0, 100)) / 100; }

PixelColor outlineColorShown(const LayerEffect& e) { return e.outlineColor.value_or(PixelColor {0, 0, 0, 255}); }

std::int64_t shadowOffsetXShown(const LayerEffect& e) { return e.shadowOffsetX.value_or(2); }
std::int64_t shadowOffsetYShown(const LayerEffect& e) { return e.shadowOffsetY.value_or(2); }
std::int64_t shadowBlurShown(const LayerEffect& e) { return e.shadowBlur.value_or(0); }
bool shadowCastShown(const LayerEffect& e) { return e.shadowCast.value_or(false); }
PixelColor shadowColorShown(const LayerEffect& e) { return e.shadowColor.value_or(PixelColor {0, 0, 0, 128}); }

PixelColor fillColorShown(const LayerEffect& e) { return e.fillColor.value_or(PixelColor {0, 0, 0, 255}); }

std::int64_t fillAlphaPercentShown(const LayerEffect& e)
{
    // Rounding here against truncation in writeFillAlphaPercent() means an alpha of 128 shows as
    // 50, and writing 50 back stores 50 * 255 / 100 = 127.
    return std::int64_t(std::lround(double(fillColorShown(e).a) * 100 / 255));
}

void writeFillAlphaPercent(LayerEffect& e, std::int64_t percent)
{
    // Starting from the default black when no fill is stored means that changing the alpha alone
    // also makes the colour present.
    PixelColor c = e.fillColor.value_or(PixelColor {0, 0, 0, 255});
    c.a = std::uint8_t(std::clamp<std::int64_t>(percent, 0, 100) * 255 / 100);
    e.fillColor = c;
}

void writeFillColor(LayerEffect& e, PixelColor chosen)
{
    // The chosen colour's own alpha is discarded. With no stored fill, the default's 255 is used.
    chosen.a = fillColorShown(e).a;
    e.fillColor = chosen;
}

// Maps hue from -180...180, saturation from 0...3 and the others from -1...1 onto 0...1. The
// absent cases are the positions of hue 0, saturation 1 and shift 0. This must stay the inverse of
// effectSliderValue(), or a handle would jump after a write: a hue of 90 gives 270 / 360 = 0.75,
// and 0.75 * 360 - 180 is 90 again.
double effectSliderPosition(const LayerEffect& e, EffectSlider slider)
{
    switch (slider) {
    case EffectSlider::hue:
        return e.hueShift ? (*e.hueShift + 180) / 360 : 0.5;
    case EffectSlider::saturation:
        return e.saturationScale ? *e.saturationScale / 3 : 1.0 / 3;
    case EffectSlider::brightness:
        return e.brightnessShift ? (*e.brightnessShift + 1) / 2 : 0.5;
    case EffectSlider::lightness:
        return e.lightnessShift ? (*e.lightnessShift + 1) / 2 : 0.5;
    case EffectSlider::contrast:
        return e.contrastShift ? (*e.contrastShift + 1) / 2 : 0.5;
    }
    return 0.5;
}

double effectSliderValue(EffectSlider slider, double p)
{
    switch (slider) {
    case EffectSlider::hue:
        return p * 360 - 180;
    case EffectSlider::saturation:
        return p * 3;
    // Brightness, lightness and contrast share the range -1...1, so 0.75 gives 0.5.
    default:
        return 2 * p - 1;
    }
}

void writeEffectSlider(LayerEffect& e, EffectSlider slider, double p)
{
    const double v = effectSliderValue(slider, p);
    switch (slider) {
    case EffectSlider::hue: e.hueShift = v; break;
    case EffectSlider::saturation: e.saturationScale = v; break;
    case EffectSlider::brightness: e.brightnessShift = v; break;
    case EffectSlider::lightness: e.lightnessShift = v; break;
    case EffectSlider::contrast: e.contrastShift = v; break;
    }
}

// Hue is truncated to whole degrees, while the others are rounded by fixed(). Brightness reads as
// a percentage, and lightness and contrast as plain numbers with two decimals.
std::string effectSliderText(EffectSlider slider, double p)
{
    const double v = effectSliderValue(slider, p);
    switch (slider) {
    case EffectSlider::hue:
        return decimalText(truncatedInt(v)) + "\u00B0";
    case EffectSlider::saturation:
        return fixed(v, 1);
    case EffectSlider::brightness: {
        std::string text = fixed(v * 100, 0);
        // fixed() has already removed the minus from a rounded zero, so -0.2 reads "+0%" and not
        // "-0%".
        return (text.front() == '-' ? text : "+" + text) + "%";
    }
    default:
        return fixed(v, 2);
    }
}

std::string_view effectSliderCaption(EffectSlider slider)
{
    switch (slider) {
    case EffectSlider::hue: return "Hue";
    case EffectSlider::saturation: return "Saturation";
    case EffectSlider::brightness: return "Brightness";
    case EffectSlider::lightness: return "Light";
    case EffectSlider::contrast: return "Contrast";
    }
    return "";
}

double gradientAngleFraction(const LayerEffect& e) { return e.gradientAngle ? *e.gradientAngle / 360 : 0; }

// Clearing the four coordinates on each angle write keeps a stored start or end point from
// standing beside the new angle.
void writeGradientAngle(LayerEffect& e, double position)
{
    e.gradientAngle = position * 360;
    e.gradientStartX.reset();
    e.gradientStartY.reset();
    e.gradientEndX.reset();
    e.gradientEndY.reset();
}

// Truncation keeps 0.999 (359.64) at 359; only the very end of the travel reads 360.
std::string gradientAngleText(double position) { return decimalText(truncatedInt(position * 360)) + "\u00B0"; }

std::string mirrorAxisShown(const LayerEffect& e) { return e.mirrorAxis.value_or("+x"); }

double mirrorOpacityPosition(const LayerEffect& e) { return e.mirrorOpacity.value_or(1); }

bool mirrorPalettizeShown(const LayerEffect& e) { return e.mirrorPalettize.value_or(false); }

std::string mirrorFadeCurveShown(const LayerEffect& e) { return e.mirrorFadeCurve.value_or("none"); }

// Works on ASCII letters, whose two cases differ in bit 0x20. Any other character except a digit
// starts a new word, so "ease-in" becomes "Ease-In" while "2nd" keeps its lower-case n.
std::string titleCased(std::string_view text)
{
    std::string out(text);
    bool start = true;
    for (char& c : out) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) c = start ? char(c & ~0x20) : char(c | 0x20);
        start = !letter && !(c >= '0' && c <= '9');
    }
    return out;
}

// Only the "linear" curve has a length to edit. An absent curve reads as "none" and so hides the
// control.
bool mirrorShowsLength(const LayerEffect& e) { return mirrorFadeCurveShown(e) == "linear"; }

double mirrorFadeLengthPosition(const LayerEffect& e) { return e.mirrorFadeLength.value_or(1); }

// Holds the stored length above zero, even with the slider at its start.
double mirrorFadeLengthWritten(double position) { return std::max(position, 0.01); }

// Rounds where the degree texts truncate: 0.426 reads "43%".
std::string percentValueText(double position) { return fixed(position * 100, 0) + "%"; }

// The amount runs over -255...255, so 510 steps span the slider. An absent amount sits at 128 /
// 255, equal to 256 / 510, which is the position of +1. The range start counts from 1, hence the -
// 1 that puts 1 at position 0.
double indexShiftPosition(const LayerEffect& e, IndexShiftSlider slider)
{
    switch (slider) {
    case IndexShiftSlider::shift:
        return e.indexShiftAmount ? double(*e.indexShiftAmount + 255) / 510 : 128.0 / 255;
    case IndexShiftSlider::from:
        return e.indexShiftRangeStart ? double(*e.indexShiftRangeStart - 1) / 255 : 0;
    case IndexShiftSlider::to:
        return e.indexShiftRangeEnd ? double(*e.indexShiftRangeEnd) / 255 : 1;
    }
    return 0;
}

// Goes back from a position to the stored integer, dropping fractions. At 0.5 the shift is 255 -
// 255 = 0, the start is 127 + 1 = 128 and the end is 127. Neither end of the range can go below 1,
// so index 0 stays outside it.
std::int64_t indexShiftWritten(IndexShiftSlider slider, double p)
{
    switch (slider) {
    case IndexShiftSlider::shift:
        return truncatedInt(p * 510) - 255;
    case IndexShiftSlider::from:
        return std::max<std::int64_t>(truncatedInt(p * 255) + 1, 1);
    case IndexShiftSlider::to:
        return std::max<std::int64_t>(truncatedInt(p * 255), 1);
    }
    return 0;
}

void writeIndexShift(LayerEffect& e, IndexShiftSlider slider, double p)
{
    const std::int64_t v = indexShiftWritten(slider, p);
    switch (slider) {
    case IndexShiftSlider::shift: e.indexShiftAmount = v; break;
    case IndexShiftSlider::from: e.indexShiftRangeStart = v; break;
    case IndexShiftSlider::to: e.indexShiftRangeEnd = v; break;
    }
}

std::string indexShiftText(IndexShiftSlider slider, double p)
{
    const std::int64_t v = indexShiftWritten(slider, p);
    // Zero takes the plus sign too, giving "+0"; the range ends are plain indices and get none.
    return (slider == IndexShiftSlider::shift && v >= 0 ? "+" : "") + decimalText(v);
}

} // namespace ferno
