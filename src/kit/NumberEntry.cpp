/*
 * Turns a number typed into a ranged field into the note shown beside it, formatting the limits
 * with shortNumberText.
 */
#include "kit/NumberEntry.h"

#include "kit/ArithmeticExpression.h"

#include <charconv>
#include <cmath>

namespace ferno {

std::string shortNumberText(double value)
{
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The shortest form may use an exponent: 1e300 gives "1e+300".
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string entryNote(std::optional<double> typed, double lower, double upper)
{
    // NaN must be caught first: both comparisons below are false for it, which would leave the
    // note empty as for an accepted number. The limits themselves are accepted.
    if (!typed || std::isnan(*typed)) return std::string(notANumberNote);
    if (*typed < lower) return "At least " + shortNumberText(lower);
    if (*typed > upper) return "At most " + shortNumberText(upper);
    return {};
}

bool holdsNonExpressionCharacter(std::string_view text)
{
    return filterArithmeticInput(text) != text;
}

} // namespace ferno
