/*
 * Pins down colour parsing, arithmetic, ordering and the JSON form with tables of exact values.
 * Many expected bytes depend on truncation instead of rounding, so a change in the order of a
 * calculation can show up as a difference of one. The hex tests also look into the parser's memo,
 * which the whole process shares; a test that counts entries therefore has to empty it first. The
 * ordering tests call the comparison functions directly and then through a stable sort.
 */
#include "model/PixelColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace ferno;

namespace {

// Converts the channels to numbers, because a byte sent straight to a stream would print as a
// character.
std::string describe(const PixelColor& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", "
        + std::to_string(c.a) + ")";
}

} // namespace

TEST(PixelColorHex, ParsesOnlySixOrEightDigits)
{
    struct Case {
        std::string text;
        std::optional<PixelColor> expected;
    };
    // Surrounding white space, including the Unicode kinds, and one leading '#' are dropped, and
    // the rest must be exactly 6 or 8 hex digits. Six digits imply alpha 255. Length counts after
    // upper-casing: the ligature is one character but becomes "FF", so with "8800" it makes six
    // digits. An accented letter plus five digits has six characters too, yet fails because the
    // letter is no hex digit.
    const std::vector<Case> cases = {
        {"#ff8800", PixelColor {255, 136, 0, 255}},
        {"  FF880080\n", PixelColor {255, 136, 0, 128}},
        {"00000000", PixelColor {0, 0, 0, 0}},
        {"aBcDeF", PixelColor {0xAB, 0xCD, 0xEF, 255}},
        {"\t#12345678 ", PixelColor {0x12, 0x34, 0x56, 0x78}},
        {"\xC2\xA0#102030\xE2\x80\xA8", PixelColor {0x10, 0x20, 0x30, 255}}, // no-break space, line separator
        {"\xEF\xAC\x80"
         "8800",
            PixelColor {255, 136, 0, 255}}, // the ff ligature upper-cases to FF
        {"FF8", std::nullopt},
        {"##FF8800", std::nullopt},
        {"0xFF8800", std::nullopt},
        {"FF88 00", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"GG8800", std::nullopt},
        {"FF88001", std::nullopt},
        {"FF8800FF00", std::nullopt},
        {"\xC3\xA9"
         "F8800",
            std::nullopt},
        {"+F8800", std::nullopt},
    };
    for (const auto& c : cases) {
        for (int pass = 0; pass < 2; ++pass) { // the second pass answers from the memo
            const auto got = PixelColor::fromHex(c.text);
            EXPECT_EQ(got.has_value(), c.expected.has_value()) << "'" << c.text << "'";
            // Compares values only when both exist, so a wrong refusal is reported above without
            // dereferencing an empty optional.
            if (got && c.expected) {
                EXPECT_EQ(*got, *c.expected) << "'" << c.text << "' gave " << describe(*got);
            }
        }
    }
}

TEST(PixelColorHex, MemoKeysOnUntouchedTextAndEmptiesAtCapacity)
{
    auto& cache = PixelColor::HexCache::shared();
    // Entries left by other tests would spoil the exact counts below.
    cache.removeAll();
    EXPECT_EQ(PixelColor::fromHex("ff0000"), (PixelColor {255, 0, 0, 255}));
    EXPECT_EQ(PixelColor::fromHex("#FF0000"), (PixelColor {255, 0, 0, 255}));
    EXPECT_EQ(cache.count(), 2u); // separate entries for separate texts

    // Failures are memoised as well.
    EXPECT_FALSE(PixelColor::fromHex("nope"));
    // The result is an optional inside an optional: the outer one says whether the text was
    // memoised, the inner one whether it parsed. "nope" has the first but not the second.
    const auto memo = cache.lookup("nope");
    ASSERT_TRUE(memo.has_value());
    EXPECT_FALSE(memo->has_value());
    EXPECT_FALSE(PixelColor::fromHex("nope"));
    EXPECT_EQ(cache.count(), 3u);

    cache.removeAll();
    // Fills the memo to capacity with 512 different texts, from "000000" to "0001FF".
    for (int i = 0; i < 512; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%06X", i);
        ASSERT_TRUE(PixelColor::fromHex(text));
    }
    EXPECT_EQ(cache.count(), 512u);
    EXPECT_TRUE(PixelColor::fromHex("000000")); // memoised: no store
    EXPECT_EQ(cache.count(), 512u);
    EXPECT_TRUE(PixelColor::fromHex("ABCDEF")); // new text: emptied first
    EXPECT_EQ(cache.count(), 1u);
    // Emptying drops all old entries at once, so even the text that was just looked up is gone.
    EXPECT_FALSE(cache.lookup("000000").has_value());
}

TEST(PixelColorHex, ParsesFromManyThreads)
{
    std::vector<std::thread> threads;
    // The threads parse 8000 different texts between them, far more than the memo's 512 entries,
    // so it is emptied repeatedly while other threads use it. Thread 3 at step 1999 parses
    // "#0307CF", and red tells whether a thread got its own answer.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                char text[16];
                std::snprintf(text, sizeof text, "#%02X%04X", t, i);
                const auto c = PixelColor::fromHex(text);
                // Inside a thread ASSERT leaves only this lambda; the other threads go on.
                ASSERT_TRUE(c);
                ASSERT_EQ(c->r, t);
            }
        });
    // Joining has to come before the count is read, and destroying a thread that is still joinable
    // would terminate the program.
    for (auto& th : threads) th.join();
    EXPECT_LE(PixelColor::HexCache::shared().count(), PixelColor::HexCache::capacity);
}

TEST(PixelColorArithmetic, GrayscaleTruncatesAndKeepsEveryGrey)
{
    struct Case {
        PixelColor in, out;
    };
    // The values fit weights of 0.299, 0.587 and 0.114. Pure green gives 0.587 * 255 = 149.685,
    // which is cut to 149 where rounding would give 150. Alpha passes through unchanged.
    const Case cases[] = {
        {{255, 255, 255, 7}, {255, 255, 255, 7}},
        {{0x5B, 0x6E, 0xE1, 255}, {117, 117, 117, 255}},
        {{255, 0, 0, 255}, {76, 76, 76, 255}},
        {{0, 255, 0, 255}, {149, 149, 149, 255}},
        {{0, 0, 255, 255}, {29, 29, 29, 255}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.in.grayscale(), c.out) << describe(c.in);

    // A grey is its own grey: converting twice, or back from RGBA, changes nothing.
    for (int v = 0; v < 256; ++v) {
        // A weighted sum can end a hair below v in floating point, and truncation would then give
        // v - 1. That is why all 256 greys are tried.
        const auto g = PixelColor {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255}.grayscale();
        ASSERT_EQ(g.r, v);
    }
}

TEST(PixelColorArithmetic, CompositesSourceOver)
{
    struct Case {
        PixelColor source, destination, expected;
    };
    // In the second case the resulting alpha is 128 + 128 * 127 / 255 = 191.75, cut to 191. Red is
    // 255 * 128 / 191.75 = 170.2 and blue 255 * 63.75 / 191.75 = 84.8, cut to 170 and 84. A source
    // with alpha 0 returns the destination untouched, and an opaque source or an empty destination
    // returns the source.
    const Case cases[] = {
        {{255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},
        {{255, 0, 0, 128}, {0, 0, 255, 128}, {170, 0, 84, 191}},
        {{9, 8, 7, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{9, 8, 7, 255}, {1, 2, 3, 4}, {9, 8, 7, 255}},
        {{9, 8, 7, 255}, {0, 0, 0, 0}, {9, 8, 7, 255}},
        {{200, 100, 50, 64}, {0, 0, 0, 0}, {200, 100, 50, 64}},
    };
    for (const auto& c : cases) {
        const auto got = PixelColor::composited(c.source, c.destination);
        EXPECT_EQ(got, c.expected) << describe(c.source) << " over " << describe(c.destination) << " gave "
                                   << describe(got);
    }
}

TEST(PixelColorArithmetic, HsbRoundTrips)
{
    struct Case {
        double h, s, b;
        RGBBytes expected;
    };
    // Hue 360 is the same as 0. For (210, 0.5, 0.5) the channels are 0.25, 0.375 and 0.5 of 255,
    // that is 63.75, 95.6 and 127.5, all cut down.
    const Case cases[] = {
        {0, 1, 1, {255, 0, 0}},
        {360, 1, 1, {255, 0, 0}},
        {30, 1, 1, {255, 127, 0}},
        {210, 0.5, 0.5, {63, 95, 127}},
        {0, 0, 0.5, {127, 127, 127}},
        {120, 1, 1, {0, 255, 0}},
        {300, 1, 1, {255, 0, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(hsbToRGB(c.h, c.s, c.b), c.expected) << c.h << " " << c.s << " " << c.b;

    // Black has no largest channel to divide by, so saturation has to be set to 0 and not
    // computed.
    EXPECT_EQ(rgbToHSB(0, 0, 0), (HSB {0, 0, 0}));
    const auto grey = rgbToHSB(77, 77, 77);
    EXPECT_EQ(grey.hue, 0);
    EXPECT_EQ(grey.saturation, 0);
    EXPECT_DOUBLE_EQ(grey.brightness, 77.0 / 255.0);
    EXPECT_EQ(rgbToHSB(255, 0, 0), (HSB {0, 1, 1}));
    // The raw hue is 60 * (0 - 1) / 255, about -0.24, and must wrap to about 359.76 to stay within
    // 0 to 360.
    const auto nearlyRed = rgbToHSB(255, 0, 1);
    EXPECT_LT(nearlyRed.hue, 360.0);
    EXPECT_GT(nearlyRed.hue, 359.0);
    EXPECT_DOUBLE_EQ(rgbToHSB(0, 0, 255).hue, 240.0);
    EXPECT_DOUBLE_EQ(rgbToHSB(0, 255, 0).hue, 120.0);
}

TEST(PixelColorArithmetic, HslAndMixing)
{
    // Alpha comes first in the argument list, before hue, saturation and lightness. 127.5 is
    // truncated to 127.
    EXPECT_EQ(hslToRGB(9, 0, 0, 0.5), (PixelColor {127, 127, 127, 9}));
    EXPECT_EQ(hslToRGB(255, 0, 1, 0.5), (PixelColor {255, 0, 0, 255}));
    EXPECT_EQ(hslToRGB(255, 240, 1, 0.5), (PixelColor {0, 0, 255, 255}));
    EXPECT_DOUBLE_EQ((PixelColor {255, 0, 0, 255}).hslSaturation(), 1.0);
    EXPECT_EQ((PixelColor {10, 10, 10, 255}).hslSaturation(), 0.0);
    EXPECT_EQ((PixelColor {10, 10, 10, 255}).hue(), 0.0);

    // From a grey to a saturated colour the hue is the colour's all the way.
    const PixelColor grey {128, 128, 128, 255};
    const PixelColor blue {0, 0, 255, 255};
    for (double p : {0.25, 0.5, 0.75}) {
        const auto mixed = PixelColor::mixedHSL(grey, blue, p);
        EXPECT_NEAR(mixed.hue(), 240.0, 0.5) << p;
        EXPECT_LE(mixed.r, mixed.b);
        EXPECT_EQ(mixed.r, mixed.g);
    }
    // Progress outside 0 to 1 is clamped: 7 acts as 1 and -1 as 0.
    EXPECT_EQ(PixelColor::mixedHSL(grey, blue, 7.0), PixelColor::mixedHSL(grey, blue, 1.0));
    EXPECT_EQ(PixelColor::mixedHSL(grey, blue, 1.0), blue);
    EXPECT_EQ(PixelColor::mixedHSL(grey, blue, -1.0), PixelColor::mixedHSL(grey, blue, 0.0));
    // Alpha rounds half away from zero: 0.5 x (255 - 0) = 127.5 -> 128.
    EXPECT_EQ(PixelColor::mixedHSL({255, 0, 0, 0}, {255, 0, 0, 255}, 0.5).a, 128);
    // The short way round the hue circle: 350 to 10 passes 0, not 180.
    const auto wrap = PixelColor::mixedHSL(hslToRGB(255, 340, 1, 0.5), hslToRGB(255, 20, 1, 0.5), 0.5);
    // Halfway from hue 340 to 20 is 0, and truncated bytes may land on either side of it, so both
    // ends of the range are accepted.
    EXPECT_TRUE(wrap.hue() < 10.0 || wrap.hue() > 350.0) << wrap.hue();
}

TEST(PixelColorArithmetic, Lab)
{
    // Alpha 0 does not matter here: white still has lightness 100. The tolerance of 5e-7 is tight
    // enough to tell 100.0000039 from exactly 100, so it pins the conversion constants.
    const auto white = srgbToLab({255, 255, 255, 0});
    EXPECT_NEAR(white.l, 100.0000039, 5e-7);
    EXPECT_NEAR(white.a, -0.0000167, 5e-7);
    EXPECT_NEAR(white.b, 0.0000067, 5e-7);
    const auto black = srgbToLab({0, 0, 0, 255});
    EXPECT_NEAR(black.l, 0.0, 1e-12);
    EXPECT_NEAR(black.a, 0.0, 1e-12);
    EXPECT_NEAR(black.b, 0.0, 1e-12);
    const auto red = srgbToLab({255, 0, 0, 255});
    EXPECT_NEAR(red.l, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
}

TEST(PixelColorOrdering, SortsAsDocumented)
{
    using Pred = bool (*)(const PixelColor&, const PixelColor&);
    struct Case {
        const char* name;
        Pred pred;
        PixelColor a, b;
        bool expected;
    };
    // Equal colours must compare false in both directions, as the standard sorts demand; alpha
    // takes no part, as the "red equal" case shows. A tie on red goes to green, while a tie on
    // green or blue goes to red first. The two hue orders treat greys in opposite ways: by
    // saturation they come first, by hue step last.
    const Case cases[] = {
        {"red", PixelColor::sortsBeforeByRed, {1, 9, 9, 255}, {2, 0, 0, 255}, true},
        {"red tie on green", PixelColor::sortsBeforeByRed, {1, 1, 9, 255}, {1, 2, 0, 255}, true},
        {"red equal", PixelColor::sortsBeforeByRed, {1, 1, 1, 0}, {1, 1, 1, 255}, false},
        {"green tie on red", PixelColor::sortsBeforeByGreen, {2, 5, 0, 255}, {1, 5, 9, 255}, false},
        {"blue tie on red", PixelColor::sortsBeforeByBlue, {1, 9, 5, 255}, {2, 0, 5, 255}, true},
        {"luminance", PixelColor::sortsBeforeByLuminance, {0, 0, 255, 255}, {255, 0, 0, 255}, true},
        {"sat: grey first", PixelColor::sortsBeforeBySaturationAndHue, {255, 255, 255, 255}, {1, 0, 0, 255}, true},
        {"sat: greys by luminance", PixelColor::sortsBeforeBySaturationAndHue, {10, 10, 10, 255}, {9, 9, 9, 255},
            false},
        {"sat: hue", PixelColor::sortsBeforeBySaturationAndHue, {0, 0, 255, 255}, {255, 0, 0, 255}, false},
        {"sat: close hues by luminance", PixelColor::sortsBeforeBySaturationAndHue, {255, 0, 0, 255}, {200, 0, 0, 255},
            false},
        {"step: chromatic before grey", PixelColor::sortsBeforeByHueStep, {255, 0, 0, 255}, {0, 0, 0, 255}, true},
        {"step: grey after chromatic", PixelColor::sortsBeforeByHueStep, {255, 255, 255, 255}, {0, 0, 1, 255}, false},
        {"step: greys by luminance", PixelColor::sortsBeforeByHueStep, {9, 9, 9, 255}, {10, 10, 10, 255}, true},
        {"step: hue bucket", PixelColor::sortsBeforeByHueStep, {0, 0, 255, 255}, {255, 0, 0, 255}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.pred(c.a, c.b), c.expected) << c.name;

    // Hue step key: pure green has hue 120 -> bucket trunc(120 / 360 * 8) = 2 (even).
    EXPECT_EQ((PixelColor {0, 255, 0, 255}).hueStepKey(8), (std::array<int, 3> {2, 5, 8}));
    // Yellow: hue 60 -> bucket 1 (odd), so the third value folds to 8 - 8 = 0.
    EXPECT_EQ((PixelColor {255, 255, 0, 255}).hueStepKey(8), (std::array<int, 3> {1, 7, 0}));

    std::vector<PixelColor> colors = {{0, 0, 0, 255}, {255, 0, 0, 255}, {128, 128, 128, 255}, {0, 255, 0, 255},
        {255, 255, 255, 255}, {0, 0, 255, 255}};
    std::stable_sort(colors.begin(), colors.end(), PixelColor::sortsBeforeByHueStep);
    // A colour that differs from its own grey is chromatic, so the first three must be red, green
    // and blue in some order.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(colors[i].grayscale(), colors[i]) << i;
    // The greys follow from dark to light, with 128 between black and white.
    EXPECT_EQ(colors[3], (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(colors[5], (PixelColor {255, 255, 255, 255}));
}

TEST(PixelColorKeyedForm, RoundTripsAndRejectsBadChannels)
{
    const PixelColor c {1, 2, 3, 4};
    const Json j = writeJson(c);
    EXPECT_EQ(dumpJson(j), R"({"r":1,"g":2,"b":3,"a":4})");
    EXPECT_EQ(readJson<PixelColor>(j), c);
    // Keys may come in a different order, and an unknown key is ignored.
    EXPECT_EQ(readJson<PixelColor>(parseJson(R"({"a":4,"b":3,"g":2,"r":1,"x":0})")), c);
    // Missing, out-of-range, fractional and string channels are refused, never clamped or
    // converted, and so is a plain array.
    for (const char* bad : {R"({"r":1,"g":2,"b":3})", R"({"r":1,"g":2,"b":3,"a":256})", R"({"r":-1,"g":2,"b":3,"a":4})",
             R"({"r":1.5,"g":2,"b":3,"a":4})", R"({"r":"1","g":2,"b":3,"a":4})", R"([1,2,3,4])"})
        EXPECT_THROW(readJson<PixelColor>(parseJson(bad), "color"), JsonError) << bad;
}

TEST(PixelColorKeyedForm, SaturatingConversions)
{
    // Converting an out-of-range or NaN double to an integer is undefined in C++, so these helpers
    // have to catch such values first. Values in range are cut toward zero.
    EXPECT_EQ(saturatingByte(-0.5), 0);
    EXPECT_EQ(saturatingByte(254.999), 254);
    EXPECT_EQ(saturatingByte(255.0), 255);
    EXPECT_EQ(saturatingByte(1e300), 255);
    EXPECT_EQ(saturatingByte(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(saturatingInt(-2.9), -2);
    EXPECT_EQ(saturatingInt(1e20), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(saturatingInt(-1e20), -2147483647 - 1);
    // From the top byte down the packed form holds alpha 0x80, blue 0xFF, green 0x00 and red 0x01.
    EXPECT_EQ(PixelColor::fromPacked(0x80FF0001u), (PixelColor {1, 0, 255, 128}));
    EXPECT_EQ((PixelColor {1, 0, 255, 128}).packed(), 0x80FF0001u);
    // The same four values in reverse order would collide in a hash that merely adds the channels.
    EXPECT_NE(std::hash<PixelColor> {}({1, 2, 3, 4}), std::hash<PixelColor> {}({4, 3, 2, 1}));
}
