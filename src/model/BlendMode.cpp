/*
 * Translates blend modes into stored text, display text and the number used for drawing. The
 * stored text goes both ways through one table, while the other two are switches, so a new mode
 * needs an entry in the table and a case in each switch.
 */
#include "model/BlendMode.h"

namespace ferno {

std::string_view rawValue(BlendMode mode)
{
    return enumText(mode, blendModeTable);
}

std::optional<BlendMode> blendModeFromRawValue(std::string_view text)
{
    return enumFromText(text, blendModeTable);
}

std::string_view displayName(BlendMode mode)
{
    // No default label, so a compiler can warn when a mode has no case.
    switch (mode) {
    case BlendMode::normal:
        return "Normal";
    case BlendMode::multiply:
        return "Multiply";
    case BlendMode::screen:
        return "Screen";
    case BlendMode::overlay:
        return "Overlay";
    case BlendMode::add:
        return "Add";
    case BlendMode::subtract:
        return "Subtract";
    case BlendMode::darken:
        return "Darken";
    case BlendMode::lighten:
        return "Lighten";
    case BlendMode::colorDodge:
        return "Color Dodge";
    case BlendMode::colorBurn:
        return "Color Burn";
    case BlendMode::difference:
        return "Difference";
    case BlendMode::exclusion:
        return "Exclusion";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Normal";
}

// The result can't be had by casting the enumerator: darken is the seventh mode, with value 6, and
// returns 4.
int cgBlendMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::normal:
        return 0;
    case BlendMode::multiply:
        return 1;
    case BlendMode::screen:
        return 2;
    case BlendMode::overlay:
        return 3;
    case BlendMode::add:
        return 27; // plus-lighter
    case BlendMode::subtract:
        return 0;
    case BlendMode::darken:
        return 4;
    case BlendMode::lighten:
        return 5;
    case BlendMode::colorDodge:
        return 6;
    case BlendMode::colorBurn:
        return 7;
    case BlendMode::difference:
        return 10;
    case BlendMode::exclusion:
        return 11;
    }
    return 0;
}

} // namespace ferno
