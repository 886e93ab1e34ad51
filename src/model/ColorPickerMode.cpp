/*
 * Translates picker modes to and from stored text through one table, and computes field colours by
 * holding the mode's own channel while x and y drive the others.
 */
#include "model/ColorPickerMode.h"

namespace ferno {

std::string_view storedValue(ColorPickerMode mode)
{
    return enumText(mode, colorPickerModeTable);
}

std::optional<ColorPickerMode> colorPickerModeFromStoredValue(std::string_view text)
{
    return enumFromText(text, colorPickerModeTable);
}

FieldRGB fieldColor(ColorPickerMode mode, double x, double y, double red, double green, double blue)
{
    switch (mode) {
    case ColorPickerMode::red:
        // At x 0.2, y 0.25 this gives green 51 and blue 191.25.
        return {red, x * 255.0, (1.0 - y) * 255.0};
    case ColorPickerMode::green:
        return {x * 255.0, green, (1.0 - y) * 255.0};
    case ColorPickerMode::blue:
        return {x * 255.0, (1.0 - y) * 255.0, blue};
    default:
        return {red, green, blue};
    }
}

} // namespace ferno
