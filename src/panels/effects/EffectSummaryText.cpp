/*
 * Builds a short text from the fields that belong to the effect's kind, filling in a default for
 * each absent one. Numbers pass through small helpers that drop or limit their digits, so an
 * extreme stored value still gives a short string. The effect is only read, never changed.
 */
#include "panels/effects/EffectSummaryText.h"

#include "base/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ferno {

namespace {

// Truncated toward zero; NaN reads as 0 and the ends of the range hold
// anything beyond them, so no cast ever sees an unrepresentable value.
std::int64_t truncated(double value)
{
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(value)) return 0;
    constexpr double limit = 9.0e18;
    if (value >= limit) return std::int64_t(limit);
    if (value <= -limit) return -std::int64_t(limit);
    return std::int64_t(value);
}

// Zero counts as positive, so a neutral value reads "+0".
std::string signedText(std::int64_t value) { return (value >= 0 ? "+" : "") + decimalText(value); }

std::string oneDecimal(double value)
{
    if (std::isnan(value)) value = 0;
    // A huge scale would spell out hundreds of digits.
    value = std::clamp(value, -1.0e9, 1.0e9);
    // After the clamp the longest text is "-1000000000.0", well within the buffer, so to_chars
    // cannot run out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped.
    return text == "-0.0" ? "0.0" : text;
}

std::string hexByte(std::uint8_t value)
{
    constexpr char digits[] = "0123456789ABCDEF";
    // The high four bits come first: 199 is 12 * 16 + 7 and gives "C7".
    return {digits[value >> 4], digits[value & 15]};
}

} // namespace

std::optional<std::string> effectSummaryText(const LayerEffect& e)
{
    switch (e.type) {
    case LayerEffectType::outline:
        return decimalText(e.outlineThickness.value_or(1)) + "px";
    case LayerEffectType::fill: {
        // The alpha is left out of the text, so two fills that differ only in opacity read the
        // same.
        const PixelColor c = e.fillColor.value_or(PixelColor {0, 0, 0, 255});
        return "#" + hexByte(c.r) + hexByte(c.g) + hexByte(c.b);
    }
    case LayerEffectType::gradient:
        // An absent colour list counts as two stops, whereas a stored empty list reads "0 stops".
        return decimalText(e.gradientColors ? std::int64_t(e.gradientColors->size()) : 2) + " stops";
    case LayerEffectType::dropShadow:
        // Offsets first, then the blur after "b": with no field stored this reads "2,2 b0".
        return decimalText(e.shadowOffsetX.value_or(2)) + "," + decimalText(e.shadowOffsetY.value_or(2)) + " b"
            + decimalText(e.shadowBlur.value_or(0));
    case LayerEffectType::hueSaturation:
        // The fractions of hue and brightness are dropped toward zero, so a brightness of 0.256
        // reads "+25%". With no field stored the text is "H+0 S1.0 B+0%".
        return "H" + signedText(truncated(e.hueShift.value_or(0))) + " S" + oneDecimal(e.saturationScale.value_or(1))
            + " B" + signedText(truncated(e.brightnessShift.value_or(0) * 100)) + "%";
    case LayerEffectType::lightnessContrast:
        return "L" + signedText(truncated(e.lightnessShift.value_or(0) * 100)) + "% C"
            + signedText(truncated(e.contrastShift.value_or(0) * 100)) + "%";
    case LayerEffectType::colorCurves:
        return std::nullopt;
    case LayerEffectType::blur:
        return "r" + decimalText(e.blurRadius.value_or(1));
    case LayerEffectType::indexShift:
        return signedText(e.indexShiftAmount.value_or(1));
    case LayerEffectType::mirror:
        return e.mirrorAxis.value_or("+x") + " " + decimalText(truncated(e.mirrorOpacity.value_or(1) * 100)) + "%";
    case LayerEffectType::dynamicLight:
        // Any mode other than "diffuse" reads as directional.
        return std::string(e.dlMode == "diffuse" ? "diffuse" : "directional")
            + (e.dlCastShadow.value_or(false) ? " +shadow" : "");
    }
    return std::nullopt;
}

} // namespace ferno
