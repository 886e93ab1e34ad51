/*
 * Checks the colour arithmetic behind the picker's square, strip, wheels and bars, and the
 * pictures drawn from it. Pointer tests turn a point into channel values and back, with hue,
 * saturation and brightness as fractions and red, green and blue as numbers up to 255. Picture
 * tests compare the fast row and column renderers byte for byte with a slow evaluation of each
 * point, and for the square with the wide rows both allowed and forbidden through a scoped switch.
 * Snapping, cache keys and clamping at the edges are fixed by small worked values.
 */
#include "kit/ColorSquareModel.h"
#include "kit/ColorWheel.h"
#include "kit/GradientPicture.h"
#include "kit/SquareLanes.h"
#include "model/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace ferno;

namespace {

// Runs the pictures with the processor's wide rows allowed or not.
class WideLanes {
public:
    // Holds the permission for the life of a scope. The former setting is kept while the new one
    // goes in and is put back by the destructor, also when an ASSERT leaves the test early, so
    // that one test cannot change the path another takes.
    explicit WideLanes(bool allowed)
        : previous_(picture::allowWideSquareLanes(allowed))
    {
    }
    ~WideLanes() { picture::allowWideSquareLanes(previous_); }
    WideLanes(const WideLanes&) = delete;
    WideLanes& operator=(const WideLanes&) = delete;

private:
    bool previous_;
};

// Gives the six channels a palette colour must leave behind after a snap: hue scaled from degrees
// to a fraction, the bytes kept on their own scale. (255, 0, 0) becomes {0, 1, 1, 255, 0, 0}.
ColorChannels channelsOf(PixelColor c)
{
    const HSB hsb = rgbToHSB(c.r, c.g, c.b);
    return {hsb.hue / 360.0, hsb.saturation, hsb.brightness, double(c.r), double(c.g), double(c.b)};
}

// Rows lie one after another without padding, four bytes to a pixel: in a picture 100 wide, pixel
// (50, 1) starts at (1 x 100 + 50) x 4 = 600. Callers pass points inside the picture.
RGBBytes pixelAt(const PickerPicture& p, int x, int y)
{
    const std::uint8_t* b = p.rgba.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
    return {b[0], b[1], b[2]};
}

std::uint8_t alphaAt(const PickerPicture& p, int x, int y)
{
    return p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4 + 3];
}

} // namespace

TEST(ColorSquare, DragPointsWriteTheAxisChannelsOfEachMode)
{
    struct Case {
        ColorPickerMode mode;
        ColorChannels expected;
    };
    const ColorChannels start {0.1, 0.2, 0.3, 10, 20, 30};
    // At (0.5, 0.25) the horizontal axis gives 0.5 or 127.5 and the vertical one, which grows
    // upwards, gives 1 - 0.25 = 0.75 or 191.25. The four other channels keep their start values:
    // bringing HSB and RGB into line is not this function's work.
    const Case cases[] = {
        {ColorPickerMode::hue, {0.1, 0.5, 0.75, 10, 20, 30}},
        {ColorPickerMode::saturation, {0.5, 0.2, 0.75, 10, 20, 30}},
        {ColorPickerMode::brightness, {0.5, 0.75, 0.3, 10, 20, 30}},
        {ColorPickerMode::red, {0.1, 0.2, 0.3, 10, 127.5, 191.25}},
        {ColorPickerMode::green, {0.1, 0.2, 0.3, 127.5, 20, 191.25}},
        {ColorPickerMode::blue, {0.1, 0.2, 0.3, 127.5, 191.25, 30}},
    };
    for (const Case& c : cases) {
        ColorChannels ch = start;
        TintShadeCursor tst;
        applySquarePoint(c.mode, ch, tst, 0.5, 0.25);
        EXPECT_EQ(ch, c.expected) << storedValue(c.mode);
        // The cursor follows the bindings back to the same point.
        const PickerPoint back = cursorPosition(c.mode, ch, tst);
        EXPECT_DOUBLE_EQ(back.x, 0.5) << storedValue(c.mode);
        EXPECT_DOUBLE_EQ(back.y, 0.25) << storedValue(c.mode);
    }
}

TEST(ColorSquare, HueModeCornersAreWhiteAndTheBottomIsBlack)
{
    ColorChannels ch {0.3, 0.5, 0.5, 0, 0, 0};
    TintShadeCursor tst;
    applySquarePoint(ColorPickerMode::hue, ch, tst, 0, 0);
    EXPECT_EQ(ch.saturation, 0);
    EXPECT_EQ(ch.brightness, 1);
    EXPECT_EQ(squareColor(ColorPickerMode::hue, ch, 0, 0), (RGBBytes {255, 255, 255}));
    applySquarePoint(ColorPickerMode::hue, ch, tst, 0.7, 1);
    EXPECT_EQ(ch.brightness, 0);
    EXPECT_EQ(squareColor(ColorPickerMode::hue, ch, 0.7, 1), (RGBBytes {0, 0, 0}));
}

TEST(ColorSquare, RGBSquaresRoundWhereEverythingElseTruncates)
{
    const ColorChannels ch {0, 0, 0, 100.5, 20.4, 30};
    // 0.5 x 255 = 127.5 rounds away from zero; the slice 100.5 rounds to 101.
    EXPECT_EQ(squareColor(ColorPickerMode::red, ch, 0.5, 0.5), (RGBBytes {101, 128, 128}));
    EXPECT_EQ(squareColor(ColorPickerMode::green, ch, 0, 0), (RGBBytes {0, 20, 255}));
    // Out-of-range and non-finite slices are limited, never converted raw.
    const ColorChannels wild {0, 0, 0, 900, -4, std::numeric_limits<double>::quiet_NaN()};
    // The red slice of 900 is held at 255; x = 1 gives green 255 and y = 1 gives blue 0.
    EXPECT_EQ(squareColor(ColorPickerMode::red, wild, 1, 1), (RGBBytes {255, 255, 0}));
    EXPECT_EQ(squareColor(ColorPickerMode::blue, wild, 0, 0), (RGBBytes {0, 255, 0}));
    EXPECT_EQ(stripColor(ColorPickerMode::green, wild, 0), (RGBBytes {255, 255, 0}));
}

TEST(ColorSquare, TintShadeMixesWhiteAndBlackAndGreysSetHueToZero)
{
    // The vertical axis runs from white over the pure hue at 0.5 to black. A quarter of the way
    // down is half white and half red, where 127.5 is cut to 127.
    EXPECT_EQ(tintShadeMix(0, 0, 0.25), (RGBBytes {255, 127, 127}));
    EXPECT_EQ(tintShadeMix(0, 0, 0), (RGBBytes {255, 255, 255}));
    EXPECT_EQ(tintShadeMix(0, 0, 1), (RGBBytes {0, 0, 0}));
    EXPECT_EQ(tintShadeMix(1.0 / 3, 0, 0.5), (RGBBytes {0, 255, 0}));

    ColorChannels ch {0, 1, 1, 255, 0, 0};
    TintShadeCursor tst;
    applySquarePoint(ColorPickerMode::tintShade, ch, tst, 0, 0.25);
    EXPECT_EQ(ch.red, 255);
    EXPECT_EQ(ch.green, 127);
    EXPECT_EQ(ch.blue, 127);
    EXPECT_EQ(tst.x, 0);
    EXPECT_EQ(tst.y, 0.25);

    ch.hue = 0.5;
    // At the right edge the pure hue has faded to grey, so cyan ends as (127, 127, 127).
    applySquarePoint(ColorPickerMode::tintShade, ch, tst, 1, 0.5);
    EXPECT_EQ(ch.red, 127);
    EXPECT_EQ(ch.green, 127);
    EXPECT_EQ(ch.blue, 127);
    EXPECT_EQ(ch.hue, 0); // a grey has no hue: the next mix starts from red
    // The cursor comes from the stored point: a grey with its hue reset could not tell where on
    // the square the pointer was.
    EXPECT_EQ(cursorPosition(ColorPickerMode::tintShade, ch, tst), (PickerPoint {1, 0.5}));
}

TEST(ColorSquare, TintShadeCursorFollowsSaturationAndBrightness)
{
    TintShadeCursor tst;
    syncTintShadeCursor(ColorPickerMode::hue, {0, 0.2, 0.2, 0, 0, 0}, tst);
    EXPECT_EQ(tst.x, 0.5); // other modes leave it alone
    syncTintShadeCursor(ColorPickerMode::tintShade, {0, 0.5, 1, 0, 0, 0}, tst);
    EXPECT_EQ(tst.x, 0.5);
    EXPECT_EQ(tst.y, 0.25); // upper half: tints
    syncTintShadeCursor(ColorPickerMode::tintShade, {0, 0.2, 0.5, 0, 0, 0}, tst);
    EXPECT_DOUBLE_EQ(tst.x, 0.8);
    EXPECT_DOUBLE_EQ(tst.y, 0.75); // lower half: shades
}

TEST(ColorSquare, SliceTestWrapsHueAndRefusesNaN)
{
    const PixelColor hue002 = [] {
        const RGBBytes b = hsbToRGB(0.02 * 360, 1, 1);
        return PixelColor {b.r, b.g, b.b, 255};
    }();
    // Hues 0.98 and 0.02 are 0.04 apart across the red end of the circle, though their plain
    // difference is 0.96.
    ColorChannels ch {0.98, 1, 1, 0, 0, 0};
    EXPECT_TRUE(isNearSlice(ColorPickerMode::hue, ch, hue002, 0.08));
    EXPECT_TRUE(isNearSlice(ColorPickerMode::tintShade, ch, hue002, 0.08));
    ch.hue = 0.5;
    EXPECT_FALSE(isNearSlice(ColorPickerMode::hue, ch, hue002, 0.08));
    ch.hue = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(isNearSlice(ColorPickerMode::hue, ch, hue002, 0.08));
    // Channel slices compare in bytes: 0.08 x 255 = 20.4.
    const ColorChannels red {0, 0, 0, 100, 0, 0};
    // A difference of 20 lies within 20.4 and one of 21 does not.
    EXPECT_TRUE(isNearSlice(ColorPickerMode::red, red, {120, 0, 0, 255}, 0.08));
    EXPECT_FALSE(isNearSlice(ColorPickerMode::red, red, {121, 0, 0, 255}, 0.08));
}

TEST(ColorSquare, SnapTakesTheLowestIndexWithinTheDistanceInclusive)
{
    // Hue-mode markers of greys sit at (0, 1 - v); the slice test passes for
    // greys whose hue 0 is near the slice.
    const ColorChannels ch {0, 0, 0, 0, 0, 0};
    const PixelColor white {255, 255, 255, 255};
    EXPECT_EQ(snapTarget(ColorPickerMode::hue, ch, std::vector {white}, 0.04, 0), white); // exactly 0.04
    EXPECT_EQ(snapTarget(ColorPickerMode::hue, ch, std::vector {white}, 0.0401, 0), std::nullopt);

    // Both within reach: the lower index wins although the other is closer.
    const PixelColor far {255, 250, 250, 255}; // s = 0.0196, marker (0.0196, 0)
    const PixelColor near {255, 254, 254, 255}; // s = 0.0039
    const std::vector palette {far, near};
    EXPECT_EQ(snapTarget(ColorPickerMode::hue, ch, palette, 0.004, 0), far);

    // An empty slot (1, 1, 1, 0) is no colour and never snaps.
    const std::vector slots {Palette::emptySlotColor, PixelColor {0, 0, 0, 255}};
    // The slot's marker lies at (0, 1 - 1/255), within reach and first in the list, so without the
    // skip it would win over the black.
    EXPECT_EQ(snapTarget(ColorPickerMode::hue, ch, slots, 0, 1), (PixelColor {0, 0, 0, 255}));

    ColorChannels written = ch;
    TintShadeCursor tst;
    applySquarePoint(ColorPickerMode::hue, written, tst, 0.004, 0, palette, true);
    // A snap writes the palette colour into all six channels, where a plain drag in hue mode
    // writes two.
    EXPECT_EQ(written, channelsOf(far));
    written = ch;
    applySquarePoint(ColorPickerMode::hue, written, tst, 0.004, 0, palette, false);
    EXPECT_EQ(written.saturation, 0.004); // snapping off: the plain point
}

TEST(ColorSquare, MarkerPositionsPerMode)
{
    const PixelColor c {51, 102, 204, 255};
    const HSB hsb = rgbToHSB(c.r, c.g, c.b);
    // For this blue the saturation is 0.75, the brightness 0.8 and the hue 220 degrees, so the
    // marker stands at (0.75, 0.2).
    EXPECT_EQ(markerPosition(ColorPickerMode::hue, c), (PickerPoint {hsb.saturation, 1 - hsb.brightness}));
    EXPECT_EQ(markerPosition(ColorPickerMode::brightness, c), (PickerPoint {hsb.hue / 360, 1 - hsb.saturation}));
    EXPECT_EQ(markerPosition(ColorPickerMode::blue, c), (PickerPoint {51 / 255.0, 1 - 102 / 255.0}));
    // Markers use 1 - brightness over the full height, unlike the tint/shade cursor, which splits
    // the square into an upper and a lower half: this marker stands at (0.25, 0.2).
    EXPECT_EQ(markerPosition(ColorPickerMode::tintShade, c), (PickerPoint {1 - hsb.saturation, 1 - hsb.brightness}));
}

TEST(ColorStrip, DrivesOneChannelWithTheMaximumAtTheTop)
{
    struct Case {
        ColorPickerMode mode;
        double ColorChannels::*channel;
        double top;
    };
    const Case cases[] = {
        {ColorPickerMode::hue, &ColorChannels::hue, 1},
        {ColorPickerMode::tintShade, &ColorChannels::hue, 1},
        {ColorPickerMode::saturation, &ColorChannels::saturation, 1},
        {ColorPickerMode::brightness, &ColorChannels::brightness, 1},
        {ColorPickerMode::red, &ColorChannels::red, 255},
        {ColorPickerMode::green, &ColorChannels::green, 255},
        {ColorPickerMode::blue, &ColorChannels::blue, 255},
    };
    for (const Case& c : cases) {
        ColorChannels ch {0.5, 0.5, 0.5, 50, 50, 50};
        applySliderPosition(c.mode, ch, 0);
        EXPECT_EQ(ch.*c.channel, c.top) << storedValue(c.mode);
        EXPECT_EQ(sliderPosition(c.mode, ch), 0) << storedValue(c.mode);
        applySliderPosition(c.mode, ch, 1);
        EXPECT_EQ(ch.*c.channel, 0) << storedValue(c.mode);
        // A quarter of the way down leaves 0.75 of the maximum, 191.25 for a byte channel, and
        // reading the position back must give 0.25 again.
        applySliderPosition(c.mode, ch, 0.25);
        EXPECT_DOUBLE_EQ(sliderPosition(c.mode, ch), 0.25) << storedValue(c.mode);
    }
}

TEST(ColorStrip, KeysLeaveOutTheChannelsTheirOwnDragWrites)
{
    const ColorChannels a {0.1, 0.2, 0.3, 10, 20, 30};
    // A strip's key holds the two channels that shape its colours besides the one it drives: hue
    // and brightness for saturation, red and green for blue. The hue strip depends on no other
    // channel, so its key holds zeros.
    EXPECT_EQ(stripKey(ColorPickerMode::saturation, a), (GradientCacheKey {ColorPickerMode::saturation, 0.1, 0.3}));
    EXPECT_EQ(stripKey(ColorPickerMode::blue, a), (GradientCacheKey {ColorPickerMode::blue, 10, 20}));
    EXPECT_EQ(stripKey(ColorPickerMode::hue, a), (GradientCacheKey {ColorPickerMode::hue, 0, 0}));
    EXPECT_EQ(squareKey(ColorPickerMode::tintShade, a), (SquareGradientKey {ColorPickerMode::tintShade, 0.1}));
    // A square drag in a channel mode leaves the square's key alone.
    for (ColorPickerMode mode : allColorPickerModes) {
        // Left out because a drag in this mode can reset the hue, the very value its key is made
        // of.
        if (mode == ColorPickerMode::tintShade) continue;
        ColorChannels b = a;
        TintShadeCursor tst;
        applySquarePoint(mode, b, tst, 0.7, 0.9);
        // The drag writes the two axis channels, while the key holds the third, the slice. A key
        // that took in an axis channel would change at each step of a drag although the picture
        // stays the same.
        EXPECT_EQ(squareKey(mode, a), squareKey(mode, b)) << storedValue(mode);
    }
    // Numeric equality: -0 is the same slice as 0.
    EXPECT_EQ((SquareGradientKey {ColorPickerMode::hue, 0.0}), (SquareGradientKey {ColorPickerMode::hue, -0.0}));
    EXPECT_EQ(
        (GradientCacheKey {ColorPickerMode::red, -0.0, 0.0}), (GradientCacheKey {ColorPickerMode::red, 0.0, -0.0}));
}

TEST(GradientPicture, SamplesAtHalfSizeAndAtLeastOnce)
{
    int calls = 0;
    std::vector<double> ts;
    // Records every t it is asked for and puts t x 100 into red, so both the sampling points and
    // the byte order can be checked.
    auto strip = [&](double t) {
        ts.push_back(t);
        return RGBBytes {std::uint8_t(t * 100), 0, 0};
    };
    for (int h : {0, 1, -5}) {
        ts.clear();
        const PickerPicture p = renderStrip(h, strip);
        EXPECT_EQ(p.height, 1);
        ASSERT_EQ(ts.size(), 1u);
        EXPECT_EQ(ts[0], 0);
    }
    ts.clear();
    const PickerPicture four = renderStrip(4, strip);
    EXPECT_EQ(ts, (std::vector<double> {0, 0.25, 0.5, 0.75})); // t = 1 never sampled
    EXPECT_EQ(four.rgba, (std::vector<std::uint8_t> {0, 0, 0, 255, 25, 0, 0, 255, 50, 0, 0, 255, 75, 0, 0, 255}));

    auto square = [&](double x, double y) {
        ++calls;
        return RGBBytes {std::uint8_t(x * 200), std::uint8_t(y * 200), 9};
    };
    const PickerPicture p = renderSquare(200, 150, square);
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 75);
    EXPECT_EQ(calls, 100 * 75);
    EXPECT_EQ(pixelAt(p, 50, 0), (RGBBytes {100, 0, 9}));
    EXPECT_EQ(alphaAt(p, 99, 74), 255);
    calls = 0;
    const PickerPicture thin = renderSquare(1, 0, square);
    EXPECT_EQ(thin.width, 1);
    EXPECT_EQ(thin.height, 1);
    EXPECT_EQ(calls, 1);
}

// The square's whole-picture renderer works out per row and per column what
// squareColor works out per point: its bytes must be the same, for every
// mode, odd sizes and slices at and beyond the ends (hue 1 is a full turn).
TEST(ColorSquare, WholePictureEqualsThePointByPointSampling)
{
    for (const bool wide : {true, false}) {
        const WideLanes lanes(wide);
        const ColorChannels channelSets[] = {
            {0.6, 0.5, 0.7, 120, 80, 200},
            {0, 1, 1, 0, 255, 0},
            {1, 0, 0, 255, 0, 254.5},
            {0.999, 0.33, 0.5, 12.5, 127.5, 0.49},
            {0.5, 0.25, 1, 300, -20, 128},
        };
        const std::pair<int, int> sizes[] = {{400, 400}, {37, 91}, {1, 0}, {3, 200}};
        // Counts through the modes by number and so relies on tintShade being the last enumerator;
        // a mode added after it would not be covered.
        for (int m = 0; m <= int(ColorPickerMode::tintShade); ++m) {
            const auto mode = static_cast<ColorPickerMode>(m);
            for (const ColorChannels& c : channelSets)
                for (const auto& [w, h] : sizes) {
                    const PickerPicture fast = renderSquarePicture(mode, c, w, h);
                    const PickerPicture sampled
                        = renderSquare(w, h, [&](double x, double y) { return squareColor(mode, c, x, y); });
                    ASSERT_EQ(fast.width, sampled.width);
                    ASSERT_EQ(fast.height, sampled.height);
                    // Compared inside EXPECT_TRUE so that a failure names mode, hue and size
                    // instead of printing the picture's bytes.
                    EXPECT_TRUE(fast.rgba == sampled.rgba)
                        << "mode " << m << ", hue " << c.hue << ", " << w << " x " << h << (wide ? "" : ", narrow");
                }
        }
    }
}

// The per-mode fast paths skip the library's remainders and branches: the
// same bytes at every sector edge, across many hues, and for hues outside
// the circle.
TEST(ColorSquare, FastPathsMatchThePointSamplingAtEveryHue)
{
    // The sixths are the sector edges of the hue circle, -0.25 and 1.5 lie outside it, and -0.0 is
    // a zero with its sign set. Steps of 1/37 meet no sector edge but 0, so they fall inside the
    // sectors.
    std::vector<double> hues {-0.25, -0.0, 1.0 / 6, 2.0 / 6, 0.5, 4.0 / 6, 5.0 / 6, 1.0, 1.5};
    for (int i = 0; i < 37; ++i) hues.push_back(i / 37.0);
    for (const bool wide : {true, false}) {
        const WideLanes lanes(wide);
        for (ColorPickerMode mode : {ColorPickerMode::hue, ColorPickerMode::tintShade})
            for (double hue : hues) {
                const ColorChannels c {hue, 0.4, 0.8, 10, 20, 30};
                const PickerPicture fast = renderSquarePicture(mode, c, 120, 90);
                const PickerPicture sampled
                    = renderSquare(120, 90, [&](double x, double y) { return squareColor(mode, c, x, y); });
                ASSERT_TRUE(fast.rgba == sampled.rgba)
                    << "mode " << int(mode) << ", hue " << hue << (wide ? "" : ", narrow");
            }
    }
}

// The tint/shade rows take every colour through HSB and back without the
// library's remainders and, on wide processors, with divisions by
// reciprocals: every byte triple must come back as the library gives it.
TEST(ColorSquare, HSBRoundTripRowsMatchTheLibraryForEveryByteTriple)
{
    // A plane of red and green per blue byte.
    constexpr std::size_t plane = 256 * 256;
    std::vector<std::uint32_t> colours(plane), expected(plane), converted(plane);
    // All 16,777,216 triples are covered one blue plane at a time, which keeps the buffers at
    // 65,536 entries each.
    for (std::uint32_t blue = 0; blue < 256; ++blue) {
        for (std::size_t i = 0; i < plane; ++i) {
            // Red sits in the low byte, green in the second and blue in the third: i = 0x0201 with
            // blue 3 is 0x030201. The byte casts below cut i down to the same two channels.
            colours[i] = std::uint32_t(i) | blue << 16;
            const HSB hsb = rgbToHSB(std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(blue));
            const RGBBytes back = hsbToRGB(hsb.hue, hsb.saturation, hsb.brightness);
            expected[i] = back.r | std::uint32_t(back.g) << 8 | std::uint32_t(back.b) << 16 | 0xFF000000u;
        }
        for (const bool wide : {true, false}) {
            const WideLanes lanes(wide);
            picture::roundTripHSB(colours.data(), plane, converted.data());
            // The place of the first difference also indexes the input, so the message can name
            // the colour that failed.
            const auto mismatch = std::mismatch(converted.begin(), converted.end(), expected.begin());
            ASSERT_TRUE(mismatch.first == converted.end())
                << std::hex << "colour " << colours[std::size_t(mismatch.first - converted.begin())]
                << (wide ? "" : ", narrow");
        }
    }
}

// The spectrum and normal-map pictures are drawn by rows and columns: the
// same bytes as their formulas point by point.
TEST(ColorWheel, SpectrumAndNormalMapEqualTheirFormulasPointByPoint)
{
    for (ColorWheelKind kind : {ColorWheelKind::spectrum, ColorWheelKind::normalMap}) {
        const PickerPicture drawn = drawWheelImage(kind);
        // Starts as transparent black, which is what pixels outside the disc must stay.
        std::vector<std::uint8_t> expected(std::size_t(wheelPictureSide) * wheelPictureSide * 4, 0);
        std::uint8_t* p = expected.data();
        for (int y = 0; y < wheelPictureSide; ++y)
            for (int x = 0; x < wheelPictureSide; ++x, p += 4) {
                if (kind == ColorWheelKind::spectrum) {
                    // Dividing by 255 puts hue 360 in the last column and lightness 0 in the last
                    // row.
                    const PixelColor c = hslToRGB(255, x / 255.0 * 360.0, 1, 1.0 - y / 255.0);
                    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
                    continue;
                }
                // The centre lies between pixels 127 and 128, so the 256 pixels are spread evenly
                // around it from -1 to 1.
                const double dx = (x - 127.5) / 127.5, dy = (y - 127.5) / 127.5;
                const double d2 = dx * dx + dy * dy;
                // The limit is on the squared radius and reaches about 1.02, a little past the
                // rim. Channels there can pass 255 and 1 - d2 drops below 0, which is why the
                // bytes are saturated and the root is taken of at least 0.
                if (d2 > 1.04) continue;
                p[0] = saturatingByte((dx * 0.5 + 0.5) * 255.0);
                p[1] = saturatingByte((0.5 - dy * 0.5) * 255.0);
                p[2] = saturatingByte((std::sqrt(std::max(0.0, 1.0 - d2)) * 0.5 + 0.5) * 255.0);
                p[3] = 255;
            }
        EXPECT_TRUE(drawn.rgba == expected) << storedValue(kind);
    }
}

// The hue wheels: every pixel inside the disc is its angle's hue (through
// the painter's circle for RYB) at its distance's saturation, at full
// brightness; outside, nothing.
TEST(ColorWheel, HueWheelsEqualTheirFormulaPointByPoint)
{
    for (ColorWheelKind kind : {ColorWheelKind::rgb, ColorWheelKind::ryb}) {
        const PickerPicture drawn = drawWheelImage(kind);
        std::vector<std::uint8_t> expected(std::size_t(wheelPictureSide) * wheelPictureSide * 4, 0);
        std::uint8_t* p = expected.data();
        for (int y = 0; y < wheelPictureSide; ++y)
            for (int x = 0; x < wheelPictureSide; ++x, p += 4) {
                const double dx = (x - 127.5) / 127.5, dy = (y - 127.5) / 127.5;
                const double d2 = dx * dx + dy * dy;
                if (d2 > 1.04) continue;
                // Picture rows grow downwards, so dy is negated to count angles anticlockwise.
                // atan2 gives -180 to 180 degrees; negative ones move up a full turn, -90 to 270.
                double angle = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
                if (angle < 0) angle += 360.0;
                // On the RYB disc the angle is a painter's hue and has to be turned into an RGB
                // hue before the conversion to bytes.
                const double hue = kind == ColorWheelKind::ryb ? rybToRGBHue(angle) : angle;
                const RGBBytes c = hsbToRGB(hue, std::min(std::sqrt(d2), 1.0), 1);
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        EXPECT_TRUE(drawn.rgba == expected) << storedValue(kind);
    }
}

TEST(ColorWheel, StoredValuesParseAndUnknownTextIsNothing)
{
    for (ColorWheelKind kind : allColorWheelKinds) EXPECT_EQ(colorWheelKindFromStoredValue(storedValue(kind)), kind);
    EXPECT_EQ(colorWheelKindFromStoredValue("square"), std::nullopt);
    EXPECT_EQ(colorWheelKindFromStoredValue("rgb"), std::nullopt);
    EXPECT_EQ(storedValue(ColorWheelKind::ryb), "rybWheel");
    for (ColorHarmony h : allColorHarmonies) EXPECT_EQ(colorHarmonyFromStoredValue(storedValue(h)), h);
    // Case counts, and unlike the wheel kind an unknown harmony becomes none instead of an empty
    // result.
    EXPECT_EQ(colorHarmonyFromStoredValue("Triadic"), ColorHarmony::none);
    EXPECT_EQ(colorHarmonyFromStoredValue(""), ColorHarmony::none);
}

TEST(ColorWheel, RYBCircleMapsBreakpointsBothWays)
{
    EXPECT_DOUBLE_EQ(rybToRGBHue(60), 35);
    EXPECT_DOUBLE_EQ(rybToRGBHue(122), 60);
    EXPECT_DOUBLE_EQ(rybToRGBHue(-30), 300);
    EXPECT_DOUBLE_EQ(rybToRGBHue(330), 300);
    // (35 + 60) / 2 = 47.5, as the map is linear between these breakpoints.
    EXPECT_DOUBLE_EQ(rybToRGBHue(91), 47.5); // halfway between 60 and 122
    EXPECT_DOUBLE_EQ(rgbToRYBHue(60), 122);
    for (double angle : {0.0, 60.0, 122.0, 165.0, 218.0, 275.0, 330.0})
        EXPECT_DOUBLE_EQ(rgbToRYBHue(rybToRGBHue(angle)), angle) << angle;
    EXPECT_TRUE(std::isnan(rybToRGBHue(std::numeric_limits<double>::quiet_NaN())));
}

TEST(ColorWheel, HarmonyGuidesSitOnTheCurrentRadius)
{
    // Hue 10 degrees: its analogous guides lie 30 to either side, at 40 and, past zero, at 340.
    ColorChannels ch {10.0 / 360, 0.5, 1, 0, 0, 0};
    const auto analogous = markerPoints(ColorWheelKind::rgb, ColorHarmony::analogous, ch, 200, 200);
    ASSERT_EQ(analogous.size(), 3u);
    const PickerPoint at340 = wheelPoint(ColorWheelKind::rgb, 340, 0.5, 100);
    const PickerPoint at40 = wheelPoint(ColorWheelKind::rgb, 40, 0.5, 100);
    EXPECT_NEAR(analogous[1].x, at340.x, 1e-9);
    EXPECT_NEAR(analogous[1].y, at340.y, 1e-9);
    EXPECT_NEAR(analogous[2].x, at40.x, 1e-9);
    EXPECT_NEAR(analogous[2].y, at40.y, 1e-9);

    // The count takes in the colour's own marker, which stands first. The spectrum and the normal
    // map show it alone, even with a harmony chosen.
    EXPECT_EQ(markerPoints(ColorWheelKind::ryb, ColorHarmony::tetradic, ch, 200, 200).size(), 4u);
    EXPECT_EQ(markerPoints(ColorWheelKind::rgb, ColorHarmony::none, ch, 200, 200).size(), 1u);
    EXPECT_EQ(markerPoints(ColorWheelKind::spectrum, ColorHarmony::tetradic, ch, 200, 200).size(), 1u);
    EXPECT_EQ(markerPoints(ColorWheelKind::normalMap, ColorHarmony::triadic, ch, 200, 200).size(), 1u);

    // On the RYB disc the RGB hue is placed on the RYB circle: yellow at 122 degrees.
    ch.hue = 60.0 / 360;
    ch.saturation = 1;
    const PickerPoint yellow = markerPoints(ColorWheelKind::ryb, ColorHarmony::none, ch, 200, 200)[0];
    const double angle = 122 * std::acos(-1.0) / 180;
    // The disc has centre (100, 100) and radius 100, and the sine is subtracted because y grows
    // downwards.
    EXPECT_NEAR(yellow.x, 100 + std::cos(angle) * 100, 1e-9);
    EXPECT_NEAR(yellow.y, 100 - std::sin(angle) * 100, 1e-9);
}

TEST(ColorWheel, MarkersOfSpectrumAndNormalMap)
{
    // Full saturation and brightness: HSL lightness 0.5, the middle row.
    const auto spectrum = markerPoints(ColorWheelKind::spectrum, ColorHarmony::none, {0.25, 1, 1, 0, 0, 0}, 400, 100);
    EXPECT_EQ(spectrum[0], (PickerPoint {100, 50}));
    // The normal-map marker follows red and green only.
    const auto corner = markerPoints(ColorWheelKind::normalMap, ColorHarmony::none, {0, 0, 0, 255, 255, 0}, 200, 200);
    // Full red is the right edge and full green the top, which together give a corner of the
    // square around the disc.
    EXPECT_EQ(corner[0], (PickerPoint {200, 0}));
    const auto sameCorner
        = markerPoints(ColorWheelKind::normalMap, ColorHarmony::none, {0, 0, 0, 255, 255, 255}, 200, 200);
    EXPECT_EQ(sameCorner[0], corner[0]);
}

TEST(ColorWheel, DragsPerKind)
{
    ColorChannels ch {0.5, 0.5, 0.4, 1, 2, 3};
    applyWheelDrag(ColorWheelKind::rgb, ch, 100, 100, 200, 200);
    EXPECT_EQ(ch.hue, 0);
    // -0 equals 0 for EXPECT_EQ, so the sign is looked at separately; atan2 can return a negative
    // zero at the centre.
    EXPECT_FALSE(std::signbit(ch.hue));
    EXPECT_EQ(ch.saturation, 0);
    EXPECT_EQ(ch.brightness, 0.4); // the discs never touch brightness
    applyWheelDrag(ColorWheelKind::rgb, ch, 100, -900, 200, 200); // far above: the rim at 90 degrees
    EXPECT_EQ(ch.saturation, 1);
    EXPECT_DOUBLE_EQ(ch.hue, 0.25);
    applyWheelDrag(ColorWheelKind::ryb, ch, 100, -900, 200, 200);
    // The same pointer stands at 90 degrees on the painter's circle, so the stored hue is
    // converted back to RGB.
    EXPECT_DOUBLE_EQ(ch.hue, rybToRGBHue(90) / 360);

    applyWheelDrag(ColorWheelKind::normalMap, ch, 100, 100, 200, 200);
    EXPECT_EQ(ch.red, 127.5);
    EXPECT_EQ(ch.green, 127.5);
    EXPECT_EQ(ch.blue, 255);
    // On the rim the normal lies flat, so its third component is 0 and blue falls to the middle,
    // 127.5.
    applyWheelDrag(ColorWheelKind::normalMap, ch, 900, 100, 200, 200); // pinned to the right rim
    EXPECT_EQ(ch.red, 255);
    EXPECT_EQ(ch.blue, 127.5);

    ColorChannels s {0.3, 0.3, 0.3, 0, 0, 0};
    // White has no hue or saturation, so both are written as 0 although x = 150 points at a hue.
    // RGB stays at 0: this drag writes HSB.
    applyWheelDrag(ColorWheelKind::spectrum, s, 150, -10, 400, 100); // above the top: white
    EXPECT_EQ(s, (ColorChannels {0, 0, 1, 0, 0, 0}));
    applyWheelDrag(ColorWheelKind::spectrum, s, 150, 100, 400, 100); // bottom edge: black
    EXPECT_EQ(s, (ColorChannels {0, 0, 0, 0, 0, 0}));
    applyWheelDrag(ColorWheelKind::spectrum, s, 200, 50, 400, 100); // middle: pure cyan
    EXPECT_DOUBLE_EQ(s.hue, 0.5);
    EXPECT_EQ(s.saturation, 1);
    EXPECT_EQ(s.brightness, 1);

    // A collapsed view writes nothing and divides by nothing.
    ColorChannels untouched {0.1, 0.2, 0.3, 4, 5, 6};
    applyWheelDrag(ColorWheelKind::rgb, untouched, 0, 0, 0, 50);
    applyWheelDrag(ColorWheelKind::normalMap, untouched, 5, 5, -3, -3);
    EXPECT_EQ(untouched, (ColorChannels {0.1, 0.2, 0.3, 4, 5, 6}));
}

TEST(ColorWheel, PicturesPerKind)
{
    const PickerPicture normal = renderWheelImage(ColorWheelKind::normalMap);
    ASSERT_EQ(normal.width, 256);
    ASSERT_EQ(normal.rgba.size(), 256u * 256 * 4);
    // Half a pixel left of and above the centre: red 127.5 - 0.5 = 127, green 127.5 + 0.5 = 128,
    // and blue 254.998 cut to 254.
    EXPECT_EQ(pixelAt(normal, 127, 127), (RGBBytes {127, 128, 254}));
    EXPECT_EQ(alphaAt(normal, 0, 0), 0); // corners lie outside the disc
    EXPECT_EQ(pixelAt(normal, 255, 127).b, 127); // the rim

    const PickerPicture spectrum = renderWheelImage(ColorWheelKind::spectrum);
    EXPECT_EQ(pixelAt(spectrum, 80, 0), (RGBBytes {255, 255, 255}));
    EXPECT_EQ(pixelAt(spectrum, 80, 255), (RGBBytes {0, 0, 0}));
    // Hue 0 and hue 360 are the same colour, so the picture joins up at its sides.
    EXPECT_EQ(pixelAt(spectrum, 0, 128), pixelAt(spectrum, 255, 128));
    EXPECT_EQ(alphaAt(spectrum, 0, 0), 255);

    const PickerPicture rgb = renderWheelImage(ColorWheelKind::rgb);
    EXPECT_EQ(pixelAt(rgb, 255, 127), (RGBBytes {255, 0, 0})); // right: hue 0, full saturation
    EXPECT_EQ(alphaAt(rgb, 255, 127), 255);
    EXPECT_EQ(alphaAt(rgb, 0, 0), 0);
    // Between radius 1 and sqrt(1.04): opaque and fully saturated.
    const PickerPicture ryb = renderWheelImage(ColorWheelKind::ryb);
    // dx is -0.5 / 127.5 and dy is -1, which puts this pixel just past radius 1.
    EXPECT_EQ(alphaAt(ryb, 127, 0), 255);
    const RGBBytes top = pixelAt(ryb, 127, 0);
    EXPECT_EQ(std::min({top.r, top.g, top.b}), 0);

    // What is kept per kind is what a fresh drawing gives.
    for (ColorWheelKind kind : allColorWheelKinds)
        EXPECT_TRUE(renderWheelImage(kind).rgba == drawWheelImage(kind).rgba) << storedValue(kind);
}

TEST(WheelBrightnessBar, MapsAndClamps)
{
    EXPECT_EQ(brightnessForBarPosition(0, 100), 1);
    EXPECT_EQ(brightnessForBarPosition(25, 100), 0.75);
    EXPECT_EQ(brightnessForBarPosition(300, 100), 0);
    EXPECT_EQ(brightnessForBarPosition(-3, 100), 1);
    EXPECT_EQ(brightnessForBarPosition(0.5, 0), 0.5); // a degenerate bar uses the raw point
    // At brightness 0 the thumb has travelled the bar's height less 2: 102 - 2 = 100.
    EXPECT_EQ(brightnessBarThumbOffset(0, 102), 100);
}

TEST(AlphaBar, MapsTheWidthAndPinsAtTheEnds)
{
    // 100 / 200 x 255 = 127.5: the fraction is kept, not rounded to a byte.
    EXPECT_EQ(alphaForPosition(100, 200), 127.5);
    EXPECT_EQ(alphaForPosition(-40, 200), 0);
    EXPECT_EQ(alphaForPosition(400, 200), 255);
    EXPECT_EQ(alphaForPosition(std::numeric_limits<double>::quiet_NaN(), 200), 0);
    EXPECT_EQ(alphaForPosition(5, 0), std::nullopt);
    EXPECT_EQ(alphaThumbOffset(255, 200), 192); // trailing edge 2 points inside: 192 + 6 = 198
    EXPECT_EQ(alphaThumbOffset(0, 200), 0);
    EXPECT_EQ(unitPoint(-5, 500, 100, 100), (PickerPoint {0, 1}));
    EXPECT_EQ(unitPoint(5, 5, 0, -1), (PickerPoint {0, 0}));
}
