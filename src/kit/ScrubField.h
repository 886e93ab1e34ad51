#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ferno {

// Arithmetic of the integer scrub controls (caption drag and text box).
struct IntegerScrubRules {
    using Value = int;

    int lower = 0;
    int upper = 0;
    // Points of horizontal drag per unit of value.
    double sensitivity = 1;

    // Checks what a caller hands over: a sensitivity of 0 or one that is not
    // finite would divide by zero, and an empty range has no value to clamp
    // to. Throws std::invalid_argument.
    IntegerScrubRules(int lower, int upper, double sensitivity);

    // The whole drag (not an increment) from the start value; the sum is
    // taken in 64 bits, then clamped.
    int dragged(int start, double translationWidth) const;
    // A typed result rounded half away from zero and clamped; nothing for a
    // result that is no integer at all (infinite, NaN, beyond 64 bits).
    std::optional<int> typed(double result) const;
    int clamp(std::int64_t value) const;
    static std::string text(int value);
};

// Arithmetic of the decimal scrub field.
struct DecimalScrubRules {
    using Value = double;

    double lower = 0;
    double upper = 0;
    // Units of value per point of horizontal drag.
    double sensitivity = 0.01;
    // Decimals shown.
    int digits = 2;

    // Throws std::invalid_argument for an empty or non-finite range, a
    // sensitivity of 0 or not finite, or digits outside 0...17.
    DecimalScrubRules(double lower, double upper, double sensitivity, int digits);

    double dragged(double start, double translationWidth) const;
    // NaN and plus infinity give the upper bound, minus infinity the lower.
    std::optional<double> typed(double result) const { return clamp(result); }
    double clamp(double value) const;
    // Fixed notation with `digits` decimals and "." whatever the locale.
    std::string text(double value) const;
};

// The state of one scrub field with a text box: the value, the text in the
// box and the drag in progress. The Qt field draws it and feeds it events;
// the mutators say whether the value changed so the field can tell its owner.
template <class Rules>
class ScrubFieldModel {
public:
    using Value = typename Rules::Value;

    ScrubFieldModel(Rules rules, Value value) : rules_(rules), value_(value), editText_(rules_.text(value)) {}

    const Rules& rules() const { return rules_; }
    Value value() const { return value_; }
    const std::string& editText() const { return editText_; }
    bool isDragging() const { return startValue_.has_value(); }

    // A change of the caption drag, with the whole horizontal translation
    // since the drag began.
    bool drag(double translationWidth)
    {
        if (!startValue_) startValue_ = value_;
        return assign(rules_.dragged(*startValue_, translationWidth), true);
    }
    // Returns whether a drag was under way.
    bool endDrag() { return startValue_.has_value() && (startValue_.reset(), true); }

    // The text box now holds `text` (already filtered). The value follows
    // every well-formed expression while it is typed; the text stays as typed.
    bool edit(std::string text)
    {
        editText_ = std::move(text);
        if (const auto result = evaluate(editText_)) return assign(*result, false);
        return false;
    }

    // Return, Escape or loss of focus: takes a well-formed text, then
    // rewrites the text from the value (a malformed one reverts).
    bool commit()
    {
        bool changed = false;
        if (const auto result = evaluate(editText_)) changed = assign(*result, false);
        editText_ = rules_.text(value_);
        return changed;
    }

    // The owner changed the value: the text follows. Setting the value the
    // field already has leaves a text being typed alone.
    bool setValue(Value value)
    {
        if (value == value_) return false;
        value_ = value;
        editText_ = rules_.text(value_);
        return true;
    }

private:
    std::optional<Value> evaluate(const std::string& text) const;
    bool assign(Value value, bool rewriteText)
    {
        const bool changed = !(value == value_);
        value_ = value;
        if (rewriteText) editText_ = rules_.text(value_);
        return changed;
    }

    Rules rules_;
    Value value_;
    std::string editText_;
    std::optional<Value> startValue_;
};

using IntegerScrubField = ScrubFieldModel<IntegerScrubRules>;
using DecimalScrubField = ScrubFieldModel<DecimalScrubRules>;

extern template class ScrubFieldModel<IntegerScrubRules>;
extern template class ScrubFieldModel<DecimalScrubRules>;

} // namespace ferno
