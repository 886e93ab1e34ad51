/*
 * Checks number fields that can be dragged or typed into. The rules objects hold the range, the
 * sensitivity and, for decimals, the number of places; the field holds a value, the text being
 * edited and a note. Typing updates the value at once but leaves the text alone, and commit then
 * rewrites the text from the value. A drag counts from the value it started with until endDrag.
 * Integer and decimal fields differ in how they treat sensitivity and infinite results, so they
 * are tested apart.
 */
#include "kit/ScrubField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace ferno;

TEST(ScrubField, IntegerDragStepsFromTheWholeTranslation)
{
    const struct {
        double translation;
        int expected;
    } cases[]
        = {{10, 12}, {11, 12}, {-10, 8}, {3.9, 10}, {-3.9, 10}, {1000, 100}, {-1000, 1}, {1e300, 100}, {-1e300, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translation);
        // The sensitivity of 4 is points per step, and part steps are cut toward zero: 11 / 4 =
        // 2.75 gives 2 steps, so 10 becomes 12, and -3.9 gives none. At 1e300 the step count fits
        // no integer type, so the limit has to apply before the conversion.
        IntegerScrubField field(IntegerScrubRules(1, 100, 4), 10);
        // A first move to half the distance exposes adding up: for 10 points it gives 11, and the
        // full move must then give 12, counted from 10 again, not 13.
        field.drag(c.translation / 2);
        field.drag(c.translation); // never accumulated
        EXPECT_EQ(field.value(), c.expected);
        EXPECT_EQ(field.editText(), std::to_string(c.expected));
    }
}

TEST(ScrubField, ANewDragStartsFromTheCurrentValue)
{
    IntegerScrubField field(IntegerScrubRules(1, 100, 4), 10);
    field.drag(10);
    EXPECT_TRUE(field.endDrag());
    EXPECT_FALSE(field.endDrag());
    // 8 points are 2 steps, counted from the 12 that the first drag left. Without endDrag the
    // start would still be 10 and the result 12.
    field.drag(8);
    EXPECT_EQ(field.value(), 14);
}

TEST(ScrubField, IntegerStartPlusStepIsTakenIn64Bits)
{
    const int max = std::numeric_limits<int>::max();
    IntegerScrubField field(IntegerScrubRules(0, max, 1), max - 1);
    // max - 1 + 5 doesn't fit in an int. The sum has to be formed in a wider type and clamped
    // before it is narrowed, or the addition would overflow, which is undefined behaviour.
    field.drag(5);
    EXPECT_EQ(field.value(), max);
    IntegerScrubField low(IntegerScrubRules(std::numeric_limits<int>::min(), 0, 0.5), std::numeric_limits<int>::min());
    low.drag(-10);
    EXPECT_EQ(low.value(), std::numeric_limits<int>::min());
}

TEST(ScrubField, RefusesAZeroSensitivityAndAnEmptyRange)
{
    EXPECT_THROW(IntegerScrubRules(0, 10, 0), std::invalid_argument);
    // NaN compares false with everything, so a test for zero alone would let it through.
    EXPECT_THROW(IntegerScrubRules(0, 10, std::nan("")), std::invalid_argument);
    EXPECT_THROW(IntegerScrubRules(10, 0, 1), std::invalid_argument);
    EXPECT_THROW(DecimalScrubRules(0, 1, 0, 2), std::invalid_argument);
    EXPECT_THROW(DecimalScrubRules(0, 1, 0.1, -1), std::invalid_argument);
    // A range of one value and a negative sensitivity are both accepted; only zero, NaN, a minimum
    // above the maximum and a negative number of places are refused.
    EXPECT_NO_THROW(IntegerScrubRules(5, 5, -2));
}

TEST(ScrubField, IntegerTypingFollowsLiveAndCommitRewrites)
{
    IntegerScrubField field(IntegerScrubRules(0, 10, 4), 5);
    EXPECT_TRUE(field.edit("2."));
    EXPECT_EQ(field.value(), 2);
    // The value is rounded to 3 while the text keeps "2.6". Rewriting it during typing would
    // change the text under the user's cursor.
    field.edit("2.6");
    EXPECT_EQ(field.value(), 3);
    EXPECT_EQ(field.editText(), "2.6"); // the text stays as typed
    field.commit();
    EXPECT_EQ(field.editText(), "3");

    field.edit("3*4");
    EXPECT_EQ(field.value(), 10);
    field.commit();
    EXPECT_EQ(field.editText(), "10");

    field.edit("-2.5"); // half away from zero, then clamped
    EXPECT_EQ(field.value(), 0);
}

TEST(ScrubField, IntegerFieldTakesNoValueFromNonIntegers)
{
    for (const char* text : {"5+", "1/0", "-1/0", "0/0"}) {
        SCOPED_TRACE(text);
        IntegerScrubField field(IntegerScrubRules(0, 10, 4), 7);
        // An unfinished sum or a result that isn't finite leaves the value at 7 and the text as
        // typed. commit then returns false as well and puts "7" back.
        EXPECT_FALSE(field.edit(text));
        EXPECT_EQ(field.value(), 7);
        EXPECT_EQ(field.editText(), text);
        EXPECT_FALSE(field.commit());
        EXPECT_EQ(field.editText(), "7");
    }
    // Large but finite, beyond 64 bits too: clamped like any other result.
    for (const char* text : {"9^18", "9^99"}) {
        // 9^18 is about 1.5e17, too large for an int but not for 64 bits; 9^99 exceeds both.
        // Clamping has to come before the conversion to an integer for both to end at 10.
        IntegerScrubField field(IntegerScrubRules(0, 10, 4), 7);
        field.edit(text);
        EXPECT_EQ(field.value(), 10) << text;
        EXPECT_EQ(field.note(), "At most 10") << text;
    }
}

// A size field (Canvas Size, the sprite-sheet grid) shows the value it uses
// once committed, and its note says what was clamped or refused: "1e9" is
// no number here (no exponent), not 19.
TEST(ScrubField, TypedSizesAreClampedOrRefusedWithTheLimitSaid)
{
    // The two notes differ where the text may still be unfinished: "2*" and "1/0" say nothing
    // during typing and are refused only on commit. Empty text is restored to 64 without a note.
    // "0.4" rounds to 0 and is then raised to 1.
    const struct {
        const char* text;
        int value;
        const char* typingNote;
        const char* note;
    } cases[] = {
        {"100000", 4096, "At most 4096", "At most 4096"},
        {"0", 1, "At least 1", "At least 1"},
        {"-5", 1, "At least 1", "At least 1"},
        {"0.4", 1, "At least 1", "At least 1"},
        {"1e9", 64, "Not a number", "Not a number"},
        {"12a", 64, "Not a number", "Not a number"},
        {"1/0", 64, "", "Not a number"},
        {"2*", 64, "", "Not a number"},
        {"9^99", 4096, "At most 4096", "At most 4096"},
        {"2048", 2048, "", ""},
        {"", 64, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        IntegerScrubField field(IntegerScrubRules(1, 4096, 8), 64);
        field.edit(c.text);
        EXPECT_EQ(field.note(), c.typingNote);
        field.commit();
        EXPECT_EQ(field.value(), c.value);
        EXPECT_EQ(field.editText(), std::to_string(c.value));
        EXPECT_EQ(field.note(), c.note);
        // Return, then the focus leaving, commits twice: the note stays.
        field.commit();
        EXPECT_EQ(field.note(), c.note);
    }
    // The note goes with the next edit, a drag or a value from the owner.
    IntegerScrubField field(IntegerScrubRules(1, 4096, 8), 64);
    field.edit("0");
    field.commit();
    field.edit("12");
    EXPECT_EQ(field.note(), "");
    field.edit("0");
    field.commit();
    field.setValue(20);
    EXPECT_EQ(field.note(), "");
    field.edit("0");
    field.drag(8);
    EXPECT_EQ(field.note(), "");

    // The percent fields of Canvas Scale take their whole range.
    DecimalScrubField percent(DecimalScrubRules(0.001, 1600, 0.15, 2), 100);
    percent.edit("1600.00");
    percent.commit();
    EXPECT_EQ(percent.value(), 1600);
    EXPECT_EQ(percent.editText(), "1600.00");
    EXPECT_EQ(percent.note(), "");
    percent.edit("2000");
    percent.commit();
    EXPECT_EQ(percent.value(), 1600);
    EXPECT_EQ(percent.note(), "At most 1600");
    percent.edit("0");
    percent.commit();
    // The limit in the note isn't cut to the field's two decimal places, where 0.001 would read as
    // 0.00.
    EXPECT_EQ(percent.note(), "At least 0.001");
}

// Infinities are clamped; NaN (0/0) is no number and leaves the value.
TEST(ScrubField, DecimalFieldClampsNonFiniteResults)
{
    const struct {
        const char* text;
        double expected;
        const char* shown;
    } cases[]
        = {{"1/0", 5, "5.00"}, {"0/0", 1, "1.00"}, {"-1/0", 0, "0.00"}, {"1.005", 1.005, "1.00"}, {"7", 5, "5.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Unlike the integer field, this one accepts an infinite result and clamps it to 5 or 0.
        // Typing "1.005" keeps that value unrounded, but the text shows "1.00" because the nearest
        // double lies slightly below 1.005.
        DecimalScrubField field(DecimalScrubRules(0, 5, 0.01, 2), 1);
        field.edit(c.text);
        EXPECT_EQ(field.value(), c.expected);
        field.commit();
        EXPECT_EQ(field.editText(), c.shown);
    }
}

TEST(ScrubField, DecimalDragAndText)
{
    DecimalScrubField field(DecimalScrubRules(0, 10, 0.01, 2), 1);
    EXPECT_EQ(field.editText(), "1.00");
    // Here the sensitivity is value per point and is multiplied: 1 + 25 * 0.01 = 1.25. The integer
    // field divides by its sensitivity instead.
    field.drag(25);
    EXPECT_DOUBLE_EQ(field.value(), 1.25);
    EXPECT_EQ(field.editText(), "1.25");
    DecimalScrubRules none(-5, 5, 1, 0);
    // 2.5 lies exactly between two whole numbers and goes to the even one, 2. Typed integers round
    // differently: there a half goes away from zero.
    EXPECT_EQ(none.text(2.5), "2");
    EXPECT_EQ(none.text(-3), "-3");
}

TEST(ScrubField, OwnerValueRewritesTheText)
{
    IntegerScrubField field(IntegerScrubRules(0, 100, 1), 1);
    field.edit("4+");
    // A value set by the owner replaces even unfinished text, so "4+" doesn't linger beside the
    // new 42.
    field.setValue(42);
    EXPECT_EQ(field.editText(), "42");
    EXPECT_EQ(field.value(), 42);
}
