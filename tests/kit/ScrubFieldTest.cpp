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
    } cases[] = {{10, 12}, {11, 12}, {-10, 8}, {3.9, 10}, {-3.9, 10}, {1000, 100}, {-1000, 1}, {1e300, 100}, {-1e300, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translation);
        IntegerScrubField field(IntegerScrubRules(1, 100, 4), 10);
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
    field.drag(8);
    EXPECT_EQ(field.value(), 14);
}

TEST(ScrubField, IntegerStartPlusStepIsTakenIn64Bits)
{
    const int max = std::numeric_limits<int>::max();
    IntegerScrubField field(IntegerScrubRules(0, max, 1), max - 1);
    field.drag(5);
    EXPECT_EQ(field.value(), max);
    IntegerScrubField low(IntegerScrubRules(std::numeric_limits<int>::min(), 0, 0.5), std::numeric_limits<int>::min());
    low.drag(-10);
    EXPECT_EQ(low.value(), std::numeric_limits<int>::min());
}

TEST(ScrubField, RefusesAZeroSensitivityAndAnEmptyRange)
{
    EXPECT_THROW(IntegerScrubRules(0, 10, 0), std::invalid_argument);
    EXPECT_THROW(IntegerScrubRules(0, 10, std::nan("")), std::invalid_argument);
    EXPECT_THROW(IntegerScrubRules(10, 0, 1), std::invalid_argument);
    EXPECT_THROW(DecimalScrubRules(0, 1, 0, 2), std::invalid_argument);
    EXPECT_THROW(DecimalScrubRules(0, 1, 0.1, -1), std::invalid_argument);
    EXPECT_NO_THROW(IntegerScrubRules(5, 5, -2));
}

TEST(ScrubField, IntegerTypingFollowsLiveAndCommitRewrites)
{
    IntegerScrubField field(IntegerScrubRules(0, 10, 4), 5);
    EXPECT_TRUE(field.edit("2."));
    EXPECT_EQ(field.value(), 2);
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
    for (const char* text : {"5+", "1/0", "-1/0", "0/0", "9^99"}) {
        SCOPED_TRACE(text);
        IntegerScrubField field(IntegerScrubRules(0, 10, 4), 7);
        EXPECT_FALSE(field.edit(text));
        EXPECT_EQ(field.value(), 7);
        EXPECT_EQ(field.editText(), text);
        EXPECT_FALSE(field.commit());
        EXPECT_EQ(field.editText(), "7");
    }
    // Large but finite: clamped like any other result.
    IntegerScrubField field(IntegerScrubRules(0, 10, 4), 7);
    field.edit("9^18");
    EXPECT_EQ(field.value(), 10);
}

TEST(ScrubField, DecimalFieldClampsNonFiniteResults)
{
    const struct {
        const char* text;
        double expected;
        const char* shown;
    } cases[] = {{"1/0", 5, "5.00"}, {"0/0", 5, "5.00"}, {"-1/0", 0, "0.00"}, {"1.005", 1.005, "1.00"}, {"7", 5, "5.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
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
    field.drag(25);
    EXPECT_DOUBLE_EQ(field.value(), 1.25);
    EXPECT_EQ(field.editText(), "1.25");
    DecimalScrubRules none(-5, 5, 1, 0);
    EXPECT_EQ(none.text(2.5), "2");
    EXPECT_EQ(none.text(-3), "-3");
}

TEST(ScrubField, OwnerValueRewritesTheText)
{
    IntegerScrubField field(IntegerScrubRules(0, 100, 1), 1);
    field.edit("4+");
    field.setValue(42);
    EXPECT_EQ(field.editText(), "42");
    EXPECT_EQ(field.value(), 42);
}
