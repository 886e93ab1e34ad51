/*
 * Checks the arithmetic behind sliders, drag fields, the spinner and dialog cards, with no window
 * or clock involved. The calculations take all their input as arguments, while EditingPhase
 * remembers earlier calls, so its checks depend on their order. Many inputs sit on or past a
 * limit, so that the clamping is tested together with the formula.
 */
#include "kit/DialogCardSize.h"
#include "kit/SpinnerGeometry.h"
#include "kit/ValueControls.h"

#include <gtest/gtest.h>

using namespace ferno;

TEST(PixelSlider, MapsThePressWithEightPointsOfOverhang)
{
    // The value is (x + 8) / (width + 16), clamped to 0..1. A press at x = 0 therefore already
    // gives 8/116, and the ends are reached only at x = -8 and x = 108.
    EXPECT_DOUBLE_EQ(pixelSliderValue(0, 100), 8.0 / 116);
    EXPECT_DOUBLE_EQ(pixelSliderValue(100, 100), 108.0 / 116);
    EXPECT_EQ(pixelSliderValue(-8, 100), 0);
    EXPECT_EQ(pixelSliderValue(-50, 100), 0);
    EXPECT_EQ(pixelSliderValue(108, 100), 1);
    EXPECT_EQ(pixelSliderValue(500, 100), 1);
    EXPECT_DOUBLE_EQ(pixelSliderValue(0, -40), 0.5); // a negative width counts as 0
}

TEST(PixelSlider, DefaultTextIsAWholePercentage)
{
    EXPECT_EQ(percentText(0.5), "50%");
    EXPECT_EQ(percentText(0.126), "13%");
    EXPECT_EQ(percentText(1), "100%");
    EXPECT_EQ(percentText(0), "0%");
}

TEST(ScrubbableValue, ScalesTheDragByTheRange)
{
    // The result is start + drag * sensitivity * (max - min), clamped afterwards: 2 + 50 * 0.01 *
    // 10 = 7. The next two come to -18 and 202 before the clamp.
    EXPECT_DOUBLE_EQ(scrubbableValue(2, 50, 0.01, 0, 10), 7);
    EXPECT_EQ(scrubbableValue(2, -200, 0.01, 0, 10), 0);
    EXPECT_EQ(scrubbableValue(2, 2000, 0.01, 0, 10), 10);
}

TEST(ScrubbableValue, EditingPhaseReportsOneStartAndOneEnd)
{
    EditingPhase phase;
    EXPECT_FALSE(phase.end()); // a drag with no change reports nothing
    EXPECT_TRUE(phase.change());
    EXPECT_FALSE(phase.change());
    EXPECT_TRUE(phase.end());
    EXPECT_FALSE(phase.end());
}

TEST(Spinner, SquaresRingAndOpacities)
{
    // The side is a fifth of the size but at least 2, and the radius is half of the rest: 18 / 5 =
    // 3.6, (18 - 3.6) / 2 = 7.2. Size 8 would give 1.6, so the side becomes 2 and the radius 3.
    SpinnerGeometry big {18};
    EXPECT_DOUBLE_EQ(big.squareSide(), 3.6);
    EXPECT_DOUBLE_EQ(big.ringRadius(), 7.2);
    EXPECT_NEAR(big.offsetX(0), 7.2, 1e-12);
    EXPECT_NEAR(big.offsetY(2), 7.2, 1e-12); // clockwise with y down
    SpinnerGeometry small {8};
    EXPECT_EQ(small.squareSide(), 2);
    EXPECT_EQ(small.ringRadius(), 3);

    // Opacity drops by 0.18 per square and stops at 0.15; the sixth square would otherwise get
    // 0.10.
    const double phase0[] = {1, 0.82, 0.64, 0.46, 0.28, 0.15, 0.15, 0.15};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(SpinnerGeometry::opacity(i, 0), phase0[i], 1e-12) << i;
    const int phase = SpinnerGeometry::nextPhase(0);
    EXPECT_EQ(SpinnerGeometry::opacity(1, phase), 1);
    EXPECT_EQ(SpinnerGeometry::opacity(0, phase), 0.15);
    EXPECT_EQ(SpinnerGeometry::nextPhase(7), 0);
}

TEST(DialogCardSize, FollowsTheWidthAndHeightRules)
{
    // The area gives up 80 points in both directions, but only 16 in height when an ideal height
    // is set: 300 - 16 = 284. The body is the card's height minus 88, so 284 leaves 196, and it is
    // not reduced below 140.
    const struct {
        double w, h;
        DialogCardSize::Options options;
        double width, maxHeight, maxBody;
    } cases[] = {
        {300, 600, {}, 280, 520, 432}, // narrow area: still 280
        {1000, 1000, {.maxWidth = 480}, 480, 520, 432}, // capped by maxWidth
        {1000, 1000, {.maxWidth = 200}, 280, 520, 432}, // maxWidth under 280 gives 280
        {500, 600, {.maxWidth = 900}, 420, 520, 432}, // area minus 80
        {1000, 1000, {.maxWidth = 400, .idealWidth = 600}, 400, 520, 432},
        {1000, 1000, {.maxWidth = 900, .idealWidth = 300}, 300, 520, 432},
        {900, 1000, {.maxWidth = 1040, .idealWidth = 1040}, 820, 520, 432}, // an ideal width inside the area
        {400, 100, {}, 320, 260, 172}, // available height floor 260
        {400, 100, {.maxHeight = 150}, 320, 150, 140}, // body floor 140
        // An ideal height stays inside the area too.
        {400, 300, {.idealHeight = 400, .maxHeight = 700}, 320, 284, 196},
        {400, 800, {.idealHeight = 880, .maxHeight = 880}, 320, 784, 696},
        {400, 1000, {.idealHeight = 880, .maxHeight = 880}, 320, 880, 792},
        // A card as tall as its content is limited by the area alone.
        {1280, 800, {.maxHeight = DialogCardSize::contentHeight}, 520, 720, 632},
        {1600, 950, {.maxHeight = DialogCardSize::contentHeight}, 520, 870, 782},
        {400, 100, {.maxHeight = DialogCardSize::contentHeight}, 320, 260, 172},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const auto size = DialogCardSize::forArea(c.w, c.h, c.options);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.maxHeight, c.maxHeight);
        EXPECT_EQ(size.maxBodyHeight, c.maxBody);
    }
}
