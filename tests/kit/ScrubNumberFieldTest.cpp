/*
 * Drives a number field through drags, typed text, commit, cancel and outside updates, then checks
 * the rules behind it directly. ScrubNumberRules holds the range, step and suffix and turns text
 * into numbers and back, while ScrubNumberModel keeps the current value and edit text on top of
 * it. A model bound to a WholeSetting hands its values to a callback and adopts what that returns,
 * so these tests can watch storage, write count and shown text together.
 */
#include "kit/ScrubField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using namespace ferno;

namespace {

// A field over a setting that keeps whole numbers, as the size rows' are.
struct WholeSetting {
    double stored = 0;
    int writes = 0;
};

// The closure holds a reference to the setting, so the setting must outlive the returned field. It
// refers to nothing in the field itself, which is why returning the model by value leaves it
// valid.
ScrubNumberModel boundTo(WholeSetting& setting, ScrubNumberRules rules)
{
    ScrubNumberModel field(std::move(rules), setting.stored);
    field.bind([&setting](double v) {
        ++setting.writes;
        // Returning the truncated number rather than v tells the field what was really kept: 11.5
        // comes in, 11 is stored and reported back.
        setting.stored = std::trunc(v);
        return setting.stored;
    });
    return field;
}

} // namespace

// The value moves by translation / 2 * step from 10, so 10 points at step 1 add 5, and 2 points at
// step 5 add 5 as well.
TEST(ScrubNumberField, DragMovesOneStepPerTwoPoints)
{
    const struct {
        double step;
        double translation;
        double expected;
        const char* text;
    } cases[] = {
        {1, 10, 15, "15"},
        {1, -10, 5, "5"},
        {1, 1, 10.5, "10"}, // the text does not change, so nothing is retyped
        {1, 3, 11, "11"}, // 11.5 shows "11", which is applied as if typed
        {5, 2, 15, "15"},
        {1, 1000, 100, "100"},
        {1, -1000, 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.translation));
        ScrubNumberModel field(ScrubNumberRules(0, 100, c.step), 10);
        // An earlier, shorter drag event must leave no trace in the result. With a translation of
        // 10 it brings the field to 11, and counting on from there would end at 16 instead of 15.
        field.drag(c.translation / 3);
        field.drag(c.translation); // from the start value, not accumulated
        EXPECT_EQ(field.value(), c.expected);
        EXPECT_EQ(field.editText(), c.text);
    }
}

TEST(ScrubNumberField, DragWritesThroughTheBindingAndShowsWhatItHolds)
{
    WholeSetting setting {10};
    ScrubNumberModel field = boundTo(setting, ScrubNumberRules(1, 128, 1, "px"));
    field.drag(3); // 11.5 is stored as 11
    EXPECT_EQ(setting.stored, 11);
    EXPECT_EQ(field.value(), 11);
    EXPECT_EQ(field.editText(), "11");
    // Ending the drag drops its start value. Otherwise the next drag would still count from 10 and
    // store 15, not 11 + 5 = 16.
    field.endDrag();
    field.drag(10); // a new drag starts from what the setting holds
    EXPECT_EQ(setting.stored, 16);
}

TEST(ScrubNumberField, DragPastABoundStopsThere)
{
    ScrubNumberModel field(ScrubNumberRules(0, 20, 1), 18);
    field.drag(10);
    EXPECT_EQ(field.value(), 20);
    // Counted from the start value 18, 2 points give 19. Counting from the clamped 20 would leave
    // the field stuck at the bound.
    field.drag(2); // back inside the range
    EXPECT_EQ(field.value(), 19);
}

TEST(ScrubNumberField, TypingAppliesPlainNumbersOnlyAndReturnEvaluates)
{
    WholeSetting setting {10};
    ScrubNumberModel field = boundTo(setting, ScrubNumberRules(0, 100, 1));
    field.edit("2");
    // An unfinished expression is no plain number, so the 2 applied one keystroke earlier stays in
    // the setting while the text goes on growing.
    field.edit("2*");
    field.edit("2*8");
    EXPECT_EQ(setting.stored, 2);
    EXPECT_EQ(field.editText(), "2*8");
    field.commit();
    EXPECT_EQ(setting.stored, 16);
    EXPECT_EQ(field.editText(), "16");

    field.edit("9*99");
    field.commit(); // clamped
    EXPECT_EQ(setting.stored, 100);
    // Text that cannot be evaluated writes nothing, and commit puts the stored value back as text.
    field.edit("what");
    field.commit();
    EXPECT_EQ(setting.stored, 100);
    EXPECT_EQ(field.editText(), "100");
}

TEST(ScrubNumberField, TypedTextTable)
{
    const struct {
        const char* suffix;
        const char* text;
        std::optional<double> applied;
    } cases[] = {
        {"%", "12%", 12},
        {"%", " 7 ", 7},
        {"%", "\t7\t%", 7},
        {"px", "12px", 12},
        {"px", "1p2x", std::nullopt},
        {"", "12%", std::nullopt}, // no suffix: nothing is removed
        {"", "-.5", -0.5},
        {"", "+3", 3},
        {"", "1e1", 10},
        {"", "0x10", 16},
        {"", "0x1p4", 16},
        {"", "1e999", 100}, // overflow is infinity, clamped to the top
        {"", "-1e999", -100},
        {"", "1e-999", 0},
        {"", "inf", 100},
        {"", "-Infinity", -100},
        {"", "nan", -100}, // NaN ends as the lower bound
        {"", "", std::nullopt},
        {"", "+-3", std::nullopt},
        {"", "3 4", std::nullopt},
        {"", "2*8", std::nullopt},
        {"", "1,5", std::nullopt},
        {"", "0x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ScrubNumberRules rules(-100, 100, 1, c.suffix);
        const auto typed = rules.typing(c.text);
        // This has to stop the test on a mismatch, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(typed.has_value(), c.applied.has_value());
        if (typed) {
            EXPECT_EQ(*typed, *c.applied);
        }
    }
}

TEST(ScrubNumberField, LongOrDeepTextIsNoNumber)
{
    const ScrubNumberRules rules(0, 1000, 1);
    // A well-formed sum that is just over the limit, so its length is the one reason to refuse it.
    const std::string longSum = [] {
        std::string s = "1";
        while (s.size() <= ScrubNumberRules::maxTextLength) s += "+1";
        return s;
    }();
    EXPECT_FALSE(rules.committing(longSum));
    EXPECT_FALSE(rules.typing(std::string(ScrubNumberRules::maxTextLength + 1, '1')));
    // Nesting as such is allowed: a hundred matched pairs still evaluate to the 5 inside.
    EXPECT_EQ(rules.committing(std::string(100, '(') + "5" + std::string(100, ')')), 5);
    EXPECT_FALSE(rules.committing(std::string(100000, '(')));
    // NaN and infinities from an expression clamp like typed ones.
    EXPECT_EQ(rules.committing("0/0"), 0);
    EXPECT_EQ(rules.committing("1/0"), 1000);
    EXPECT_EQ(rules.committing("-1/0"), 0);
}

TEST(ScrubNumberField, EscapeRestoresTheTextWithoutWriting)
{
    WholeSetting setting {10};
    ScrubNumberModel field = boundTo(setting, ScrubNumberRules(0, 100, 1));
    field.edit("4");
    field.edit("4*");
    EXPECT_EQ(setting.stored, 4); // "4" was applied while typing
    field.edit("4*5");
    // Taken after the last edit, so it isolates cancel. Writing 4 again would leave the stored
    // value as it is and show up in this count alone.
    const int writes = setting.writes;
    field.cancel();
    EXPECT_EQ(setting.writes, writes);
    EXPECT_EQ(setting.stored, 4);
    EXPECT_EQ(field.editText(), "4");
}

TEST(ScrubNumberField, TextForm)
{
    const struct {
        double step;
        double value;
        const char* text;
    } cases[] = {
        {1, 12.9, "12"},
        {1, -3.7, "-3"},
        {1, -0.5, "0"},
        {1, 3.999, "3"},
        {2, 7, "7"},
        {0.5, 3, "3.00"},
        {0.5, 0.5, "0.50"},
        {0.01, 1.005, "1.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Finite values are not clamped here: with a range of 0 to 10, 12.9 still prints as 12 and
        // -3.7 as -3. A whole step cuts the fraction off and drops the sign of a zero; a
        // fractional step prints two decimals.
        EXPECT_EQ(ScrubNumberRules(0, 10, c.step).text(c.value), c.text);
    }
    const ScrubNumberRules rules(0, 10, 1);
    EXPECT_EQ(rules.text(1e20), "100000000000000000000"); // beyond 64 bits, still whole
    // Values that are not finite have no digits to print, so a bound stands in: the lower one for
    // NaN, the upper one for infinity.
    EXPECT_EQ(rules.text(std::nan("")), "0");
    EXPECT_EQ(rules.text(std::numeric_limits<double>::infinity()), "10");
}

TEST(ScrubNumberField, AnOutsideValueIsShownUnclamped)
{
    ScrubNumberModel field(ScrubNumberRules(1, 128, 1, "px"), 10);
    EXPECT_TRUE(field.setValue(200));
    EXPECT_EQ(field.value(), 200);
    EXPECT_EQ(field.editText(), "200");
}

TEST(ScrubNumberField, RefusesAnEmptyRangeAndAStepThatIsNotPositive)
{
    EXPECT_THROW(ScrubNumberRules(1, 0, 1), std::invalid_argument);
    // Comparisons with NaN are false, so a plain test for upper < lower would let this range
    // through.
    EXPECT_THROW(ScrubNumberRules(0, std::nan(""), 1), std::invalid_argument);
    EXPECT_THROW(ScrubNumberRules(0, 1, 0), std::invalid_argument);
    EXPECT_THROW(ScrubNumberRules(0, 1, std::numeric_limits<double>::infinity()), std::invalid_argument);
    // Equal bounds are a valid range that holds a single value.
    EXPECT_NO_THROW(ScrubNumberRules(5, 5, 0.1));
}
