/*
 * Keeps an integer setting and its edited text in step, reaching the value only through the get
 * and set callbacks. Text typed while focused is parsed, limited to the range and stored, yet left
 * as typed until Return rewrites it from the value. A drag remembers the value at its first change
 * and works out every later value from it, so dragEnded has to run before the next drag begins.
 */
#include "kit/TunedIntModel.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace ferno {

TunedIntModel::TunedIntModel(std::int64_t lower, std::int64_t upper, std::int64_t step, Binding value)
    : lower_(lower), upper_(upper), step_(step), value_(std::move(value))
{
    if (lower > upper) throw std::invalid_argument("tuned field: empty range");
    if (step < 1) throw std::invalid_argument("tuned field: step below 1");
}

std::optional<std::int64_t> TunedIntModel::parse(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Parsed with its sign so that the smallest 64-bit value reads too.
    std::string digits = negative ? "-" : "";
    digits.append(text);
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    // from_chars reports an error for a number beyond 64 bits, so such text counts as no number.
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

std::string TunedIntModel::decimal(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::int64_t TunedIntModel::dragSteps(double translation)
{
    if (!std::isfinite(translation)) return 0;
    // 10 points give 2.5, rounded to 3 steps.
    const double steps = std::round(translation * 0.25); // halves away from zero
    // Both limits lie inside the 64-bit range, so the cast below cannot overflow.
    if (steps >= 9.0e18) return INT64_MAX;
    if (steps <= -9.0e18) return INT64_MIN;
    return static_cast<std::int64_t>(steps);
}

std::int64_t TunedIntModel::clamp(std::int64_t value) const
{
    return value < lower_ ? lower_ : value > upper_ ? upper_ : value;
}

void TunedIntModel::appear()
{
    text_ = decimal(value_.get());
}

void TunedIntModel::setText(std::string text)
{
    text_ = std::move(text);
    if (focused_) commit();
}

void TunedIntModel::setFocused(bool focused)
{
    focused_ = focused;
}

void TunedIntModel::commit()
{
    if (text_.empty() || text_ == "-") return;
    if (const auto parsed = parse(text_)) value_.set(clamp(*parsed));
}

void TunedIntModel::returnPressed()
{
    commit();
    // Read back through get, so text that did not parse gives way to the current value.
    text_ = decimal(value_.get());
    focused_ = false;
}

void TunedIntModel::valueChangedOutside()
{
    if (!focused_) text_ = decimal(value_.get());
}

void TunedIntModel::dragChanged(double translation)
{
    // The translation counts from the drag's start; adding it to an already moved value would
    // count the travel twice.
    if (!dragStart_) dragStart_ = value_.get();
    // In long double so that a large start, step or travel cannot overflow
    // before the clamp.
    const long double wanted
        = static_cast<long double>(*dragStart_) + static_cast<long double>(dragSteps(translation)) * step_;
    std::int64_t next;
    // With range 0...10, start 8 and step 2, 12 points are 3 steps: 14 is wanted, 10 is stored.
    if (wanted <= static_cast<long double>(lower_)) next = lower_;
    else if (wanted >= static_cast<long double>(upper_)) next = upper_;
    else next = clamp(static_cast<std::int64_t>(wanted));
    value_.set(next);
    text_ = decimal(next);
}

void TunedIntModel::dragEnded()
{
    dragStart_.reset();
}

} // namespace ferno
