#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

    // Typed text is evaluated as an expression both while it is typed and
    // at the commit.
    std::optional<int> typing(std::string_view text) const;
    std::optional<int> committing(std::string_view text) const { return typing(text); }
    static constexpr bool retypesDraggedText = false;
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

    std::optional<double> typing(std::string_view text) const;
    std::optional<double> committing(std::string_view text) const { return typing(text); }
    static constexpr bool retypesDraggedText = false;
};

// Arithmetic of the number field of the tool settings rows: a drag moves the
// value by one step per two points, the text box applies plain numbers while
// they are typed and expressions only at Return, an optional unit suffix
// may be typed along, and the text shows a whole number for steps of 1 or
// more, else two decimals.
struct ScrubNumberRules {
    using Value = double;

    // Longer text (a paste) is no number: it is neither parsed nor
    // evaluated.
    static constexpr std::size_t maxTextLength = 256;

    double lower = 0;
    double upper = 0;
    double step = 1;
    std::string suffix;

    // Throws std::invalid_argument for a range that is empty or not finite,
    // or a step that is not finite and above 0.
    ScrubNumberRules(double lower, double upper, double step, std::string suffix = {});

    // The lower bound unless the lower bound is at most the value, then the
    // upper bound unless the result is below it: NaN ends as the lower bound,
    // +inf as the upper.
    double clamp(double value) const;
    // The start plus one step per two points of horizontal translation,
    // clamped and not rounded to the step.
    double dragged(double start, double translationWidth) const;
    // Steps of 1 or more: the value truncated toward zero ("12" for 12.9,
    // "0" for -0.5); smaller steps: two decimals ("0.50"). NaN and
    // infinities are shown as their clamped value.
    std::string text(double value) const;
    // The text without every occurrence of the suffix and without spaces and
    // tabs at either end.
    std::string stripped(std::string_view text) const;
    // One plain number in the C library's grammar ("12", "-.5", "1e3",
    // "0x1p4", "inf"), clamped; nothing for anything else, "2*8" included.
    std::optional<double> typing(std::string_view text) const;
    // An arithmetic expression, clamped.
    std::optional<double> committing(std::string_view text) const;
    // A drag that changes the text applies the text as if it were typed, so
    // a dragged value ends on the number its text shows.
    static constexpr bool retypesDraggedText = true;
};

// The whole text as one number in the grammar of the C library's
// string-to-double conversion in the C locale: optional sign, decimal or
// "0x" hexadecimal digits with an optional point and exponent, "inf",
// "infinity", "nan" and "nan(...)". Overflow gives an infinity, underflow
// zero. Nothing when a character is left over.
std::optional<double> parsePlainNumber(std::string_view text);

// The state of one scrub field with a text box: the value, the text in the
// box and the drag in progress. The Qt field draws it and feeds it events;
// the mutators say whether the value changed so the field can tell its owner.
template <class Rules> class ScrubFieldModel {
public:
    using Value = typename Rules::Value;

    ScrubFieldModel(Rules rules, Value value)
        : rules_(std::move(rules))
        , value_(value)
        , editText_(rules_.text(value))
    {
    }

    // Makes every write go through `write`, which stores the value in the
    // owner's setting and returns what the setting then holds (the setting
    // may truncate or refuse it); the model keeps that. Without one the
    // model keeps what it writes.
    void bind(std::function<Value(Value)> write) { write_ = std::move(write); }

    const Rules& rules() const { return rules_; }
    Value value() const { return value_; }
    const std::string& editText() const { return editText_; }
    bool isDragging() const { return startValue_.has_value(); }

    // A change of the caption drag, with the whole horizontal translation
    // since the drag began.
    bool drag(double translationWidth)
    {
        if (!startValue_) startValue_ = value_;
        const std::string before = editText_;
        bool changed = assign(rules_.dragged(*startValue_, translationWidth), true);
        if constexpr (Rules::retypesDraggedText) {
            if (editText_ != before)
                if (const auto typed = rules_.typing(editText_)) changed = assign(*typed, false) || changed;
        }
        return changed;
    }
    // Returns whether a drag was under way.
    bool endDrag() { return startValue_.has_value() && (startValue_.reset(), true); }

    // The text box now holds `text` (already filtered). The value follows
    // every text the rules take while it is typed; the text stays as typed.
    bool edit(std::string text)
    {
        editText_ = std::move(text);
        if (const auto result = rules_.typing(editText_)) return assign(*result, false);
        return false;
    }

    // Takes a text the rules accept at a commit, then rewrites the text from
    // the value (a text not accepted reverts).
    bool commit()
    {
        bool changed = false;
        if (const auto result = rules_.committing(editText_)) changed = assign(*result, false);
        editText_ = rules_.text(value_);
        return changed;
    }

    // Gives up the text being typed without writing: the text shows the
    // value again (what typing already applied stays applied).
    void cancel() { editText_ = rules_.text(value_); }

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
    bool assign(Value value, bool rewriteText)
    {
        if (write_) value = write_(value);
        const bool changed = !(value == value_);
        value_ = value;
        if (rewriteText) editText_ = rules_.text(value_);
        return changed;
    }

    Rules rules_;
    Value value_;
    std::string editText_;
    std::optional<Value> startValue_;
    std::function<Value(Value)> write_;
};

using IntegerScrubField = ScrubFieldModel<IntegerScrubRules>;
using DecimalScrubField = ScrubFieldModel<DecimalScrubRules>;
using ScrubNumberModel = ScrubFieldModel<ScrubNumberRules>;

extern template class ScrubFieldModel<IntegerScrubRules>;
extern template class ScrubFieldModel<DecimalScrubRules>;
extern template class ScrubFieldModel<ScrubNumberRules>;

} // namespace ferno
