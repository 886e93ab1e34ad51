/*
 * Stateless arithmetic for slider and drag controls: positions become limited values, fractions
 * become text.
 */
#include "kit/ValueControls.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

double pixelSliderValue(double x, double width)
{
    // A negative width counts as 0, which keeps the divisor from falling below 16.
    const double value = (x + 8) / (std::max(width, 0.0) + 16);
    if (std::isnan(value)) return 0;
    return std::max(0.0, std::min(value, 1.0));
}

std::string percentText(double fraction)
{
    // Room for the largest double in fixed notation, which has 309 digits.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, fraction * 100, std::chars_format::fixed, 0);
    if (error != std::errc()) return "0%";
    return std::string(buffer, end) + "%";
}

double scrubbableValue(double start, double translationWidth, double sensitivity, double lower, double upper)
{
    const double value = start + translationWidth * sensitivity * (upper - lower);
    return std::max(std::min(value, upper), lower);
}

} // namespace ferno
