/*
 * Reads settings as text, truth value, integer or real, whatever type they were stored as. Each
 * typed getter goes through object(), which prefers the persisted value over the registered
 * default, and then converts by the type it finds. Text is parsed from its leading part, and a
 * missing or unusable value becomes zero or false, except in string(), which returns nothing for a
 * missing key.
 */
#include "settings/DefaultsStore.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ferno {

namespace defaults {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return text.substr(i);
}

} // namespace

std::string numberText(std::int64_t value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Gives the shortest text that parses back to the same double, such as 0.1 for 0.1 and 3 for 3.0,
// independent of the locale.
std::string numberText(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Trailing text is ignored: " -42px" gives -42, while "px" gives nothing. Values out of range
// saturate.
std::optional<std::int64_t> leadingInteger(std::string_view text)
{
    text = skipSpace(text);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no plus sign, and no minus for an
    // unsigned type.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    constexpr auto maxValue = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The error code has to be tested as well, since from_chars leaves magnitude at 0 on overflow.
    // The negative side reaches one further, to 2^63.
    if (r.ec == std::errc::result_out_of_range || magnitude > maxValue + (negative ? 1 : 0))
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    // A magnitude of 2^63 has no positive int64 counterpart to negate, so the minimum is returned
    // directly.
    if (negative)
        return magnitude == maxValue + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> leadingReal(std::string_view text)
{
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    } else if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Rejects a second sign; from_chars takes a minus itself and would read "--5" as 5.
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Unlike leadingInteger, a value out of range such as "1e400" gives nothing rather than a
    // limit.
    if (r.ec != std::errc()) return std::nullopt;
    return negative ? -value : value;
}

} // namespace defaults

namespace {

std::int64_t truncateToInteger(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or past it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Skips blanks, then signs and zeros, and judges the next character alone: "007" and "yes" are
// true, "0" and "no" are false.
bool stringIsTrue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    while (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == '0')) ++i;
    if (i == text.size()) return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace

void DefaultsStore::registerDefaults(const std::map<std::string, DefaultsValue>& defaults)
{
    // A key registered again takes the newer value; keys not in the new map keep theirs.
    for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

std::optional<DefaultsValue> DefaultsStore::registeredDefault(std::string_view key) const
{
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

std::optional<DefaultsValue> DefaultsStore::object(std::string_view key) const
{
    if (auto value = persistedValue(key)) return value;
    return registeredDefault(key);
}

std::optional<std::string> DefaultsStore::string(std::string_view key) const
{
    const auto value = object(key);
    if (!value) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(&*value)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&*value)) return defaults::numberText(*i);
    if (const auto* d = std::get_if<double>(&*value)) return defaults::numberText(*d);
    // Bool is the last type left; std::get would throw if DefaultsValue gained another without a
    // branch above.
    return std::string(std::get<bool>(*value) ? "1" : "0");
}

bool DefaultsStore::boolean(std::string_view key) const
{
    const auto value = object(key);
    if (!value) return false;
    if (const auto* b = std::get_if<bool>(&*value)) return *b;
    if (const auto* i = std::get_if<std::int64_t>(&*value)) return *i != 0;
    if (const auto* d = std::get_if<double>(&*value)) return *d != 0.0;
    return stringIsTrue(std::get<std::string>(*value));
}

std::int64_t DefaultsStore::integer(std::string_view key) const
{
    const auto value = object(key);
    if (!value) return 0;
    if (const auto* b = std::get_if<bool>(&*value)) return *b ? 1 : 0;
    if (const auto* i = std::get_if<std::int64_t>(&*value)) return *i;
    // Drops the fraction toward zero, so a stored 0.5 gives 0 here but true from boolean().
    if (const auto* d = std::get_if<double>(&*value)) return truncateToInteger(*d);
    return defaults::leadingInteger(std::get<std::string>(*value)).value_or(0);
}

double DefaultsStore::real(std::string_view key) const
{
    const auto value = object(key);
    if (!value) return 0.0;
    if (const auto* b = std::get_if<bool>(&*value)) return *b ? 1.0 : 0.0;
    // Integers beyond 2^53 may be rounded to the nearest double.
    if (const auto* i = std::get_if<std::int64_t>(&*value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&*value)) return *d;
    return defaults::leadingReal(std::get<std::string>(*value)).value_or(0.0);
}

} // namespace ferno
