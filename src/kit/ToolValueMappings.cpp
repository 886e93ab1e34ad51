/*
 * Converts between stored tool settings and what a slider or number field shows; both whole-number
 * controls store through one truncating, range-limiting conversion.
 */
#include "kit/ToolValueMappings.h"

#include <cmath>

namespace ferno {

std::int64_t truncatedInRange(double value, std::int64_t lower, std::int64_t upper)
{
    if (std::isnan(value)) return lower;
    const double whole = std::trunc(value);
    // Compared as doubles first, so nothing beyond 64 bits is converted.
    if (whole <= static_cast<double>(lower)) return lower;
    // This also catches 2^63, which the largest 64-bit bound rounds up to as a double and which
    // the cast could not hold.
    if (whole >= static_cast<double>(upper)) return upper;
    return static_cast<std::int64_t>(whole);
}

double WholeNumberMapping::shown(std::int64_t n) const
{
    if (control == Control::field) return static_cast<double>(n);
    return static_cast<double>(n - lower) / static_cast<double>(upper - lower);
}

std::int64_t WholeNumberMapping::stored(double v) const
{
    if (control == Control::field) return truncatedInRange(v, lower, upper);
    // On a 1...10 slider v = 0.5 gives 0.5 x 9 + 1 = 5.5, stored as 5.
    return truncatedInRange(v * static_cast<double>(upper - lower) + static_cast<double>(lower), lower, upper);
}

double FractionMapping::stored(double v) const
{
    const double f = v / scale;
    if (std::isnan(f) || f < 0) return 0;
    return f > 1 ? 1 : f;
}

int tipSizeFor(std::int64_t size, BrushShape shape)
{
    std::int64_t c = size < 1 ? 1 : (size > maxTipSize ? maxTipSize : size);
    if (shape == BrushShape::diamond) {
        // Turns 4 into 5 but 128 into 129, hence the step back to 127.
        c |= 1;
        if (c > maxTipSize) c = maxTipSize - 1;
    }
    return static_cast<int>(c);
}

} // namespace ferno
