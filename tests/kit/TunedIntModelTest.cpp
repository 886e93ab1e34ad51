/*
 * Checks the model behind an integer field whose value lives outside it, reached through a read
 * and a write callback. Text typed with focus is parsed, clamped and written at once, while the
 * text itself stays as typed until return replaces it with the stored value. Drags count whole
 * steps from the value at their start. A change made elsewhere reaches the text through
 * valueChangedOutside.
 */
#include "kit/TunedIntModel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ferno;

namespace {

// The callbacks capture this, so a Field must stay where it was built and not be copied or moved.
// The model is declared last, so value and writes are already set when it is constructed.
struct Field {
    std::int64_t value;
    int writes = 0;
    TunedIntModel model;
    Field(std::int64_t lower, std::int64_t upper, std::int64_t step, std::int64_t start)
        : value(start), model(lower, upper, step, {[this] { return value; }, [this](std::int64_t v) {
                                                       value = v;
                                                       ++writes;
                                                   }})
    {
        // Loads the stored value into the text, and does so without a write.
        model.appear();
    }
};

} // namespace

// The whole text has to be a number, so a stray space or letter rejects it. One past the 64-bit
// maximum gives no value, neither wrapped nor clamped, while the minimum must parse although its
// digits alone do not fit as a positive number.
TEST(TunedIntModelTest, ParsesOnlyASignAndAsciiDigitsWithin64Bits)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"5", 5},
        {"+5", 5},
        {"-3", -3},
        {"007", 7},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
        {"5 ", std::nullopt},
        {" 5", std::nullopt},
        {"1e3", std::nullopt},
        {"1,000", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit
    };
    for (const auto& c : cases) EXPECT_EQ(TunedIntModel::parse(c.text), c.value) << c.text;
}

TEST(TunedIntModelTest, TypingCommitsEachKeystrokeWhileFocusedAndReturnNormalises)
{
    Field f(1, 8, 1, 4);
    f.model.setFocused(true);
    f.model.setText("1");
    EXPECT_EQ(f.value, 1);
    // 12 is clamped to 8 in the value, but the text keeps both digits so typing can go on.
    f.model.setText("12");
    EXPECT_EQ(f.value, 8);
    EXPECT_EQ(f.model.text(), "12");
    f.model.returnPressed();
    EXPECT_EQ(f.model.text(), "8");
    EXPECT_FALSE(f.model.isFocused());

    // Return took the focus away, and without it setText would commit nothing.
    f.model.setFocused(true);
    const int writes = f.writes;
    for (const char* nothing : {"", "-", "0x10", "5 ", "1e3"}) f.model.setText(nothing);
    EXPECT_EQ(f.writes, writes);
    EXPECT_EQ(f.value, 8);
    f.model.setText("+5");
    EXPECT_EQ(f.value, 5);
    // An empty text writes nothing, so return brings back the 5 stored before.
    f.model.setText("");
    f.model.returnPressed();
    EXPECT_EQ(f.model.text(), "5");
}

TEST(TunedIntModelTest, ANegativeRangeTakesItsValueAfterTheDigit)
{
    Field f(-4, 16, 1, 0);
    f.model.setFocused(true);
    f.model.setText("-");
    EXPECT_EQ(f.value, 0);
    f.model.setText("-3");
    EXPECT_EQ(f.value, -3);
    // -10 lies below the range and is stored as its lower bound, -4.
    f.model.setText("-10");
    EXPECT_EQ(f.value, -4);
}

TEST(TunedIntModelTest, OutsideChangesShowOnlyWhileNotTyping)
{
    Field f(1, 64, 1, 20);
    EXPECT_EQ(f.model.text(), "20");
    f.model.setFocused(true);
    f.model.setText("3");
    // This bypasses the model, which learns of it through the next call and keeps the typed "3"
    // while focused.
    f.value = 30;
    f.model.valueChangedOutside();
    EXPECT_EQ(f.model.text(), "3");
    f.model.setFocused(false);
    f.model.valueChangedOutside();
    EXPECT_EQ(f.model.text(), "30");
    // Unfocused text is not committed.
    f.model.setText("7");
    EXPECT_EQ(f.value, 30);
}

// One step takes four points: 10 / 4 = 2.5 rounds to 3 and -10 to -3, while 1.9 / 4 stays below a
// half and gives 0.
TEST(TunedIntModelTest, DragStepsRoundHalvesAwayFromZero)
{
    const struct {
        double dx;
        std::int64_t steps;
    } cases[] = {{10, 3}, {6, 2}, {1, 0}, {2, 1}, {-2, -1}, {-10, -3}, {0, 0}, {1.9, 0}};
    for (const auto& c : cases) EXPECT_EQ(TunedIntModel::dragSteps(c.dx), c.steps) << c.dx;
    EXPECT_EQ(TunedIntModel::dragSteps(std::numeric_limits<double>::quiet_NaN()), 0);
    // Too large for 64 bits, so the count saturates.
    EXPECT_EQ(TunedIntModel::dragSteps(1e300), std::numeric_limits<std::int64_t>::max());
}

TEST(TunedIntModelTest, DragsFromTheStartValueWithinTheRange)
{
    Field f(200, 1200, 10, 530);
    // 8 points are two steps of 10, so 530 becomes 550. Later distances are also measured from
    // 530, whatever was written in between.
    f.model.dragChanged(8);
    EXPECT_EQ(f.value, 550);
    EXPECT_EQ(f.model.text(), "550");
    f.model.dragChanged(-1e6);
    EXPECT_EQ(f.value, 200);
    f.model.dragChanged(1e6);
    EXPECT_EQ(f.value, 1200);
    f.model.dragChanged(0); // back at the start
    EXPECT_EQ(f.value, 530);
    f.model.dragChanged(4);
    // The first 4 points gave 540. Ending the drag makes 540 the next start, so 4 more reach 550.
    f.model.dragEnded();
    // The next drag starts from the value then current.
    f.model.dragChanged(4);
    EXPECT_EQ(f.value, 550);
    f.model.dragEnded();
}

TEST(TunedIntModelTest, AStoredValueOutsideTheRangeShowsUntilEdited)
{
    Field f(1, 8, 1, 20);
    EXPECT_EQ(f.model.text(), "20");
    EXPECT_EQ(f.writes, 0);
    // Even a drag of zero distance writes, and that write brings 20 down to the upper bound.
    f.model.dragChanged(0);
    EXPECT_EQ(f.value, 8);
    Field huge(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 1000,
        std::numeric_limits<std::int64_t>::max() - 5);
    // 100 steps of 1000 added to a start 5 below the maximum would overflow, so the sum has to
    // saturate.
    huge.model.dragChanged(400);
    EXPECT_EQ(huge.value, std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(TunedIntModel(2, 1, 1, {}), std::invalid_argument);
    EXPECT_THROW(TunedIntModel(1, 2, 0, {}), std::invalid_argument);
}
