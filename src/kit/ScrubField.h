#pragma once

#include "kit/NumberEntry.h"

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
    // result that is no number at all (infinite, NaN). A finite result
    // beyond 64 bits is clamped like any other.
    std::optional<int> typed(double result) const;
    int clamp(std::int64_t value) const;
    static std::string text(int value);

    // The number a text reads as before it is clamped (rounded half away
    // from zero); nothing for text that is no expression or no finite
    // number. Typed text is evaluated as an expression both while it is
    // typed and at the commit.
    std::optional<double> reading(std::string_view text, bool atCommit) const;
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

    // The expression's value before it is clamped; nothing for text that is
    // no expression, or whose value is NaN (0/0).
    std::optional<double> reading(std::string_view text, bool atCommit) const;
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
    // While typing: one plain number in the C library's grammar ("12",
    // "-.5", "1e3", "0x1p4", "inf"); nothing for anything else, "2*8"
    // included. At the commit: an arithmetic expression. Not clamped.
    std::optional<double> reading(std::string_view text, bool atCommit) const;
    std::optional<double> typed(double result) const { return clamp(result); }
    // The plain number while typing, clamped.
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
    // What became of the last text the person typed, for beside the field:
    // "At most 4096" when it was clamped, "Not a number" when it was
    // refused; empty when it was used as typed. It stays until the next
    // edit, drag or value from the owner.
    const std::string& note() const { return note_; }
    bool isDragging() const { return startValue_.has_value(); }

    // A change of the caption drag, with the whole horizontal translation
    // since the drag began.
    bool drag(double translationWidth)
    {
        if (!startValue_) startValue_ = value_;
        note_.clear();
        editStart_.reset();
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

    // The text box now holds `text`. The value follows every text the rules
    // take while it is typed, clamped, and the note says so; the text stays
    // as typed. A text that is no number yet may become one with the next
    // key, so it is called no number only when it holds a character no
    // expression holds.
    bool edit(std::string text)
    {
        if (!editStart_) editStart_ = value_;
        editText_ = std::move(text);
        const auto read = rules_.reading(editText_, false);
        if (!read) {
            note_ = holdsNonExpressionCharacter(editText_) ? std::string(notANumberNote) : std::string();
            return false;
        }
        note_ = entryNote(double(*read), double(rules_.lower), double(rules_.upper));
        if (const auto result = rules_.typed(*read)) return assign(*result, false);
        return false;
    }

    // Takes a text the rules accept at a commit, clamped, then rewrites the
    // text from the value, so the box shows the value used; a text not
    // accepted gives back the value from before the typing (what its first
    // keys applied is undone). The note says what was clamped or refused. A
    // text that already shows the value (a second commit) keeps the note.
    bool commit()
    {
        const bool retyped = editText_ != rules_.text(value_);
        bool changed = false;
        const auto read = rules_.reading(editText_, true);
        const auto result = read ? rules_.typed(*read) : std::nullopt;
        if (result)
            changed = assign(*result, false);
        else if (editStart_)
            changed = assign(*editStart_, false);
        editStart_.reset();
        if (retyped)
            note_ = isBlank(editText_) ? std::string()
                                       : entryNote(read ? std::optional<double>(double(*read)) : std::nullopt,
                                           double(rules_.lower), double(rules_.upper));
        editText_ = rules_.text(value_);
        return changed;
    }

    // Gives up the text being typed without writing: the text shows the
    // value again (what typing already applied stays applied).
    void cancel()
    {
        editText_ = rules_.text(value_);
        note_.clear();
        editStart_.reset();
    }

    // The owner changed the value: the text follows and the note goes.
    // Setting the value the field already has leaves a text being typed
    // alone.
    bool setValue(Value value)
    {
        if (value == value_) return false;
        value_ = value;
        editText_ = rules_.text(value_);
        note_.clear();
        editStart_.reset();
        return true;
    }

private:
    static bool isBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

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
    std::string note_;
    std::optional<Value> startValue_;
    // The value when the typing began.
    std::optional<Value> editStart_;
    std::function<Value(Value)> write_;
};

using IntegerScrubField = ScrubFieldModel<IntegerScrubRules>;
using DecimalScrubField = ScrubFieldModel<DecimalScrubRules>;
using ScrubNumberModel = ScrubFieldModel<ScrubNumberRules>;

extern template class ScrubFieldModel<IntegerScrubRules>;
extern template class ScrubFieldModel<DecimalScrubRules>;
extern template class ScrubFieldModel<ScrubNumberRules>;

} // namespace ferno
