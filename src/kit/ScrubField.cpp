/*
 * Holds the number rules behind the scrub fields: how a drag, a typed text and a stored value turn
 * into one another. Each rule set checks its range when built, maps a drag from its start value,
 * and formats values without regard to locale. Reading a text and clamping it are separate steps:
 * reading gives the number as entered, while typing and committing bring it into range. The
 * integer and decimal rules evaluate arithmetic as soon as text is typed, the settings rows' rules
 * at commit.
 */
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
    // The upper test uses >= because 2^63 is one past the largest 64-bit integer, while -2^63
    // itself fits. Casting a double outside that range is undefined behaviour, so the test must
    // come first.
    if (!std::isfinite(value) || value >= int64Limit || value < -int64Limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace

IntegerScrubRules::IntegerScrubRules(int lower, int upper, double sensitivity)
    : lower(lower)
    , upper(upper)
    , sensitivity(sensitivity)
{
    // Equal limits are allowed and pin the value. A negative sensitivity is allowed too and
    // reverses the drag.
    if (lower > upper) throw std::invalid_argument("scrub range is empty");
    if (sensitivity == 0 || !std::isfinite(sensitivity))
        throw std::invalid_argument("scrub sensitivity must be finite and not 0");
}

int IntegerScrubRules::clamp(std::int64_t value) const
{
    // Comparing in 64 bits and narrowing last means the cast sees a value between lower and upper,
    // so nothing is lost.
    return static_cast<int>(std::max<std::int64_t>(lower, std::min<std::int64_t>(value, upper)));
}

int IntegerScrubRules::dragged(int start, double translationWidth) const
{
    // Sensitivity is the distance per unit, and truncation drops the unfinished part in both
    // directions: with sensitivity 4, a drag of 11 from 10 gives 12 and one of -11 gives 8.
    const double step = std::trunc(translationWidth / sensitivity);
    if (std::isnan(step)) return clamp(start);
    // Beyond 64 bits the drag is past either end of any int range.
    const auto whole = toInt64(step);
    if (!whole) return step > 0 ? upper : lower;
    std::int64_t sum = 0;
    // A step that fits 64 bits can still overflow once start is added; the sign of the step then
    // tells which limit was passed.
    if (__builtin_add_overflow(static_cast<std::int64_t>(start), *whole, &sum)) return step > 0 ? upper : lower;
    return clamp(sum);
}

std::optional<int> IntegerScrubRules::typed(double result) const
{
    if (!std::isfinite(result)) return std::nullopt;
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A finite number beyond 64
    // bits, such as 1e30, lands on the limit of its sign.
    const auto whole = toInt64(std::round(result));
    if (!whole) return result > 0 ? upper : lower;
    return clamp(*whole);
}

std::string IntegerScrubRules::text(int value)
{
    return std::to_string(value);
}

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
    // NaN gives the upper limit by this rule; the max and min below would turn it into lower.
    if (std::isnan(value)) return upper;
    return std::max(lower, std::min(value, upper));
}

double DecimalScrubRules::dragged(double start, double translationWidth) const
{
    // Sensitivity is the change per unit of drag here, a factor and not a divisor as in
    // IntegerScrubRules: 0.01 over a drag of 50 adds 0.5.
    return clamp(start + translationWidth * sensitivity);
}

std::string DecimalScrubRules::text(double value) const
{
    // Fixed notation of the largest double takes 309 digits; with a sign, a point and up to 17
    // decimals it still fits.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::optional<double> IntegerScrubRules::reading(std::string_view text, bool) const
{
    const auto result = evaluateArithmeticExpression(text);
    if (!result || !std::isfinite(*result)) return std::nullopt;
    // Rounded but not clamped, so a caller can still see that the number lay outside the range.
    return std::round(*result);
}

std::optional<int> IntegerScrubRules::typing(std::string_view text) const
{
    const auto result = reading(text, false);
    if (!result) return std::nullopt;
    return typed(*result);
}

std::optional<double> DecimalScrubRules::reading(std::string_view text, bool) const
{
    const auto result = evaluateArithmeticExpression(text);
    // Infinity passes here, unlike in IntegerScrubRules::reading.
    if (!result || std::isnan(*result)) return std::nullopt;
    return result;
}

std::optional<double> DecimalScrubRules::typing(std::string_view text) const
{
    const auto result = reading(text, false);
    if (!result) return std::nullopt;
    return typed(*result);
}

// ---- The settings rows' number field -----------------------------------------

ScrubNumberRules::ScrubNumberRules(double lower, double upper, double step, std::string suffix)
    : lower(lower)
    , upper(upper)
    , step(step)
    , suffix(std::move(suffix))
{
    if (!std::isfinite(lower) || !std::isfinite(upper) || lower > upper)
        throw std::invalid_argument("number field range is empty or not finite");
    // The step also sets the display: text shows whole numbers from a step of 1 upward and two
    // decimals below that.
    if (!std::isfinite(step) || step <= 0) throw std::invalid_argument("number field step must be finite and above 0");
}

double ScrubNumberRules::clamp(double value) const
{
    // Written so that NaN fails the comparison and becomes lower, whereas DecimalScrubRules::clamp
    // gives upper.
    const double raised = lower <= value ? value : lower;
    return raised < upper ? raised : upper;
}

double ScrubNumberRules::dragged(double start, double translationWidth) const
{
    // Half a step per unit of drag: with step 1, a drag of 10 adds 5. The result is not snapped to
    // the step.
    return clamp(start + translationWidth * step * 0.5);
}

std::string ScrubNumberRules::text(double value) const
{
    // Keeps "inf" and "nan" out of the field: infinity shows as the limit on its side and NaN as
    // lower.
    if (!std::isfinite(value)) value = clamp(value);
    char buffer[400];
    // Adding 0 turns the -0 of a truncated -0.5 into 0.
    const double shown = step >= 1 ? std::trunc(value) + 0.0 : value;
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, shown, std::chars_format::fixed, step >= 1 ? 0 : 2);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string ScrubNumberRules::stripped(std::string_view text) const
{
    std::string kept(text);
    // An empty suffix would match at each search and erase nothing, so the loop would not end.
    // With suffix "px", "10px+5px" becomes "10+5".
    if (!suffix.empty())
        for (auto at = kept.find(suffix); at != std::string::npos; at = kept.find(suffix, at))
            kept.erase(at, suffix.size());
    // Trimming follows the removal because "12 px" leaves a space behind.
    const auto first = kept.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = kept.find_last_not_of(" \t");
    return kept.substr(first, last - first + 1);
}

std::optional<double> ScrubNumberRules::reading(std::string_view text, bool atCommit) const
{
    if (text.size() > maxTextLength) return std::nullopt;
    // "2+3" is refused while typing and read as 5 at commit.
    return atCommit ? evaluateArithmeticExpression(stripped(text)) : parsePlainNumber(stripped(text));
}

std::optional<double> ScrubNumberRules::typing(std::string_view text) const
{
    const auto number = reading(text, false);
    if (!number) return std::nullopt;
    return clamp(*number);
}

std::optional<double> ScrubNumberRules::committing(std::string_view text) const
{
    const auto number = reading(text, true);
    if (!number) return std::nullopt;
    return clamp(*number);
}

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The prefix must be given in lower case, as just the text's letters are folded.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Whether a number that is out of range is too small rather than too
// large: its exponent is negative, or it has no exponent and no digit
// other than 0 before the point.
bool underflows(std::string_view digits, bool hex)
{
    // In hex, e is a digit and the exponent is marked by p.
    const auto exponent = digits.find_first_of(hex ? "pP" : "eE");
    if (exponent != std::string_view::npos) return exponent + 1 < digits.size() && digits[exponent + 1] == '-';
    for (const char c : digits) {
        if (c == '.') return true;
        if (c != '0') return false;
    }
    return true;
}

} // namespace

std::optional<double> parsePlainNumber(std::string_view text)
{
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // from_chars takes neither a sign of its own here nor a space.
    if (body.empty() || body.front() == '+' || body.front() == '-' || body.front() == ' ' || body.front() == '\t')
        return std::nullopt;
    const bool hex = startsWithNoCase(body, "0x");
    // from_chars does not accept the 0x prefix, so it is cut off here; "0x" alone is then empty
    // and refused.
    if (hex) body.remove_prefix(2);
    if (body.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(
        body.data(), body.data() + body.size(), value, hex ? std::chars_format::hex : std::chars_format::general);
    // The whole text must be used up: "12abc" is no number. The test also holds for an
    // out-of-range number, where end still points past the digits.
    if (end != body.data() + body.size()) return std::nullopt;
    // from_chars leaves value untouched when out of range, so it is set here: "1e400" becomes
    // infinity, which clamp turns into upper, and "1e-400" becomes 0.
    if (error == std::errc::result_out_of_range)
        value = underflows(body, hex) ? 0.0 : std::numeric_limits<double>::infinity();
    else if (error != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

// Compiles the model's members for each of the three rule sets, so a rule set lacking something
// the model uses fails to build here.
template class ScrubFieldModel<IntegerScrubRules>;
template class ScrubFieldModel<DecimalScrubRules>;
template class ScrubFieldModel<ScrubNumberRules>;

} // namespace ferno
