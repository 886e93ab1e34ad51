#include "kit/ScrubField.h"

#include "kit/ArithmeticExpression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ferno {

namespace {

constexpr double int64Limit = 9223372036854775808.0; // 2^63

// A double already rounded or truncated, as a 64-bit integer; nothing when
// it is not finite or lies beyond 64 bits.
std::optional<std::int64_t> toInt64(double value)
{
    if (!std::isfinite(value) || value >= int64Limit || value < -int64Limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace

IntegerScrubRules::IntegerScrubRules(int lower, int upper, double sensitivity)
    : lower(lower)
    , upper(upper)
    , sensitivity(sensitivity)
{
    if (lower > upper) throw std::invalid_argument("scrub range is empty");
    if (sensitivity == 0 || !std::isfinite(sensitivity))
        throw std::invalid_argument("scrub sensitivity must be finite and not 0");
}

int IntegerScrubRules::clamp(std::int64_t value) const
{
    return static_cast<int>(std::max<std::int64_t>(lower, std::min<std::int64_t>(value, upper)));
}

int IntegerScrubRules::dragged(int start, double translationWidth) const
{
    const double step = std::trunc(translationWidth / sensitivity);
    if (std::isnan(step)) return clamp(start);
    // Beyond 64 bits the drag is past either end of any int range.
    const auto whole = toInt64(step);
    if (!whole) return step > 0 ? upper : lower;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(start), *whole, &sum)) return step > 0 ? upper : lower;
    return clamp(sum);
}

std::optional<int> IntegerScrubRules::typed(double result) const
{
    const auto whole = toInt64(std::round(result));
    if (!whole) return std::nullopt;
    return clamp(*whole);
}

std::string IntegerScrubRules::text(int value) { return std::to_string(value); }

DecimalScrubRules::DecimalScrubRules(double lower, double upper, double sensitivity, int digits)
    : lower(lower)
    , upper(upper)
    , sensitivity(sensitivity)
    , digits(digits)
{
    if (!std::isfinite(lower) || !std::isfinite(upper) || lower > upper)
        throw std::invalid_argument("scrub range is empty or not finite");
    if (sensitivity == 0 || !std::isfinite(sensitivity))
        throw std::invalid_argument("scrub sensitivity must be finite and not 0");
    if (digits < 0 || digits > 17) throw std::invalid_argument("scrub digits must lie in 0...17");
}

double DecimalScrubRules::clamp(double value) const
{
    if (std::isnan(value)) return upper;
    return std::max(lower, std::min(value, upper));
}

double DecimalScrubRules::dragged(double start, double translationWidth) const
{
    return clamp(start + translationWidth * sensitivity);
}

std::string DecimalScrubRules::text(double value) const
{
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

template <class Rules>
std::optional<typename ScrubFieldModel<Rules>::Value> ScrubFieldModel<Rules>::evaluate(const std::string& text) const
{
    const auto result = evaluateArithmeticExpression(text);
    if (!result) return std::nullopt;
    return rules_.typed(*result);
}

template class ScrubFieldModel<IntegerScrubRules>;
template class ScrubFieldModel<DecimalScrubRules>;

} // namespace ferno
