/*
 * Pins down, through tables of input text and expected outcome, a calculator-style evaluator and
 * the filter for its typed input. The evaluator hands back an optional number: empty when the text
 * is not a well-formed expression, and a value otherwise, where infinity and NaN count as values
 * too. The filter works on characters alone and does not check that what it keeps can be
 * evaluated.
 */
#include "kit/ArithmeticExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace ferno;

namespace {

struct Case {
    const char* text;
    std::optional<double> expected;
};

constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ArithmeticExpression, EvaluatesTheGrammarTable)
{
    // Some rows fix rules that differ from common maths notation. A leading sign binds tighter
    // than the power, so -2^2 is (-2)^2 = 4, and powers group from the left, so 2^3^2 is 8^2 = 64
    // rather than 2^9 = 512.
    const Case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {" 42 ", 42},
        {"\t7\t", 7},
        {"1\t+2", std::nullopt},
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"2*3^2", 36},
        {"2^3^2", 64},
        {"2**3", 8},
        {"2 * * 3", 8},
        {"10-4-3", 3},
        {"8/2/2", 2},
        {"-2^2", 4},
        {"-(2^2)", -4},
        {"2^-1", 0.5},
        {"- 5", -5},
        {"+5", 5},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"2--3", 5},
        {"2---3", std::nullopt},
        {"-(-5)", 5},
        {"-7%3", -1},
        {"7%2.5", 2},
        {"5+", std::nullopt},
        {"*5", std::nullopt},
        {"()", std::nullopt},
        {"(1+2", std::nullopt},
        {"1+2)", std::nullopt},
        {"1 2", std::nullopt},
        {"2(3)", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {".5", 0.5},
        {"5.", 5},
        {"1/0", inf},
        {"-1/0", -inf},
        {"64*2", 128},
        {"(16+8)/3", 8},
        // No-break space and ideographic space are trimmed at the ends only.
        {"\xC2\xA0" "3\xE3\x80\x80", 3},
        {"1\xC2\xA0+2", std::nullopt},
        // Numerals of other scripts are not numbers here.
        {"\xD9\xA2", std::nullopt},
        {"1\xD9\xA2", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text: '") + c.text + "'");
        const auto result = evaluateArithmeticExpression(c.text);
        // Stops the test on a mismatch, because reading the value of an empty optional below would
        // be undefined.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*result, *c.expected);
        }
    }
}

TEST(ArithmeticExpression, NotANumberIsAValue)
{
    // NaN is unequal to itself, so these rows cannot sit in the table above, whose values are
    // compared with EXPECT_EQ.
    for (const char* text : {"0/0", "5%0", "(-8)^0.5"}) {
        const auto result = evaluateArithmeticExpression(text);
        ASSERT_TRUE(result.has_value()) << text;
        EXPECT_TRUE(std::isnan(*result)) << text;
    }
}

TEST(ArithmeticExpression, DeepNestingGivesNothingInsteadOfExhaustingTheStack)
{
    // Fifty levels must still evaluate, so the depth limit may not drop below that.
    EXPECT_EQ(evaluateArithmeticExpression(std::string(50, '(') + "2" + std::string(50, ')')), 2.0);
    const std::string hostile = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_FALSE(evaluateArithmeticExpression(hostile).has_value());
}

TEST(ArithmeticExpression, FilterKeepsOnlyTheExpressionAlphabet)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"12a", "12"},
        {"3 x 4", "3  4"},
        {"3*4", "3*4"},
        {"(1+2)^3%4/5-6.7\t", "(1+2)^3%4/5-6.7\t"},
        {"abc", ""},
        // A keycap emoji is a "1" with two more code points: it goes whole.
        {"2+1\xEF\xB8\x8F\xE2\x83\xA3", "2+"},
        // A digit with a combining acute accent is one character, not "5".
        {"5\xCC\x81" "6", "6"},
        // Full-width digits and invalid bytes are dropped.
        {"\xEF\xBC\x91" "9\xFF", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(filterArithmeticInput(c.typed), c.kept);
    }
}
