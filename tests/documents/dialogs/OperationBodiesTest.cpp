// The operation cards' bodies over the dialog state: canvas size with its
// lock, percentages and read-outs, canvas scale with its presets, handler
// chain and Scale2x rule, the selection cards' texts and edge sets, and
// the colour cards' mappings and read-outs.

#include "documents/dialogs/CanvasResizeBodies.h"
#include "documents/dialogs/ColorBodies.h"
#include "documents/dialogs/SelectionBodies.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace ferno {
namespace {

// The card's own opening: the canvas size, centre, lock on.
struct SizeCard {
    // Declared before model on purpose: members are built in declaration order, and the
    // constructor passes d through open() while it builds model, so d has to exist by then.
    DialogState d;
    CanvasSizeBodyModel model;
    SizeCard(int w, int h)
        : model(open(d, w, h), w, h)
    {
    }
    // Fills the state and returns the same object, so the fields are already set when the model's
    // constructor receives them.
    static DialogState& open(DialogState& d, int w, int h)
    {
        d.canvasSizeNewWidth.set(w);
        d.canvasSizeNewHeight.set(h);
        d.canvasSizeAnchor.set(AnchorPoint::center);
        d.canvasSizeLockAspect.set(true);
        return d;
    }
    // Read from the dialog state, not from the model, so the tests check what the model wrote
    // there.
    std::pair<std::int64_t, std::int64_t> size() const { return {d.canvasSizeNewWidth(), d.canvasSizeNewHeight()}; }
};

// Opens at double the canvas with the lock on: 64 x 32 starts with the targets 128 x 64 and 200 %.
// The input mode is the one thing a test can choose.
struct ScaleCard {
    DialogState d;
    CanvasScaleBodyModel model;
    ScaleCard(int w, int h, ScaleInputMode mode = ScaleInputMode::pixels)
        : model(open(d, w, h, mode), w, h)
    {
    }
    static DialogState& open(DialogState& d, int w, int h, ScaleInputMode mode)
    {
        d.scaleSizeTargetWidth.set(2 * w);
        d.scaleSizeTargetHeight.set(2 * h);
        d.scaleSizePercentage.set(200);
        d.scaleSizeLockAspect.set(true);
        d.scaleSizeInputMode.set(mode);
        return d;
    }
    std::pair<std::int64_t, std::int64_t> size() const { return {d.scaleSizeTargetWidth(), d.scaleSizeTargetHeight()}; }
};

using Size = std::pair<std::int64_t, std::int64_t>;

TEST(CanvasSizeBody, TheLockDerivesTheOtherSideWithinTheRange)
{
    SizeCard card(64, 32);
    EXPECT_DOUBLE_EQ(card.model.aspectRatio(), 2);
    EXPECT_FALSE(card.model.showsDifferences());
    EXPECT_EQ(anchorName(card.d.canvasSizeAnchor()), "Center");
    card.model.commitWidth(100);
    EXPECT_EQ(card.size(), Size(100, 50));

    SizeCard small(3, 2);
    small.model.commitWidth(10);
    EXPECT_EQ(small.size(), Size(10, 6)); // 6.67 truncated

    // 16 x 64: width 4096 would ask for a height of 16384; the height stops
    // at 4096 and the width follows it back.
    SizeCard tall(16, 64);
    tall.model.commitWidth(4096);
    EXPECT_EQ(tall.size(), Size(1024, 4096));
    // 9999 is held to 4096, and the ratio 16 / 64 = 0.25 gives the width 1024 again.
    tall.model.commitHeight(9999);
    EXPECT_EQ(tall.size(), Size(1024, 4096));

    // The lock takes the ratio of the new size when it goes on again.
    SizeCard relock(64, 32);
    relock.model.toggleLock();
    // With the lock off the two commits are independent. Under the old ratio of 2, the height 10
    // would have pulled the width to 20.
    relock.model.commitWidth(100);
    relock.model.commitHeight(10);
    EXPECT_EQ(relock.size(), Size(100, 10));
    relock.model.toggleLock();
    EXPECT_DOUBLE_EQ(relock.model.aspectRatio(), 10);
    EXPECT_EQ(anchorName(AnchorPoint::topRight), "Top Right");
    // Rows count from the top and columns from the left, both starting at 0.
    EXPECT_EQ(anchorRow(AnchorPoint::bottomLeft), 2);
    EXPECT_EQ(anchorColumn(AnchorPoint::bottomLeft), 0);
}

TEST(CanvasSizeBody, PercentagesAndReadouts)
{
    SizeCard card(64, 32);
    card.model.commitWidth(96);
    // Set directly on the state to get past the lock, which had made the height 48. The
    // percentages then differ: 96 / 64 is 150 % and 32 / 32 is 100 %.
    card.d.canvasSizeNewHeight.set(32);
    card.model.pressPercent();
    EXPECT_DOUBLE_EQ(card.model.widthPercent(), 150);
    EXPECT_DOUBLE_EQ(card.model.heightPercent(), 100);
    card.model.pressPercent(); // already shown: nothing
    EXPECT_TRUE(card.model.usePercent());

    SizeCard wide(10, 10);
    wide.model.toggleLock();
    wide.model.commitWidth(4096);
    wide.model.pressPercent();
    // 4096 / 10 is 409.6 times the side; the read-out has no upper limit of its own here.
    EXPECT_DOUBLE_EQ(wide.model.widthPercent(), 40960);

    SizeCard third(64, 64);
    third.model.toggleLock();
    third.model.pressPercent();
    // 33.33 % of 64 is 21.33, which becomes 21 pixels.
    third.model.setWidthPercent(33.33);
    third.model.pressPixels();
    EXPECT_EQ(third.d.canvasSizeNewWidth(), 21);
    third.model.pressPercent();
    // 0.001 % of 64 is far below one pixel, so the width stops at the minimum of 1.
    third.model.setWidthPercent(0.001);
    EXPECT_EQ(third.d.canvasSizeNewWidth(), 1);
    SizeCard big(1024, 8);
    big.model.pressPercent();
    // 1000 % of 1024 is 10240, held to 4096. The height follows the typed percentage, 8 x 10 = 80,
    // and not the held width, which would give 4096 / 128 = 32.
    big.model.setWidthPercent(1000);
    EXPECT_EQ(big.d.canvasSizeNewWidth(), 4096);
    EXPECT_EQ(big.d.canvasSizeNewHeight(), 80);

    SizeCard locked(33, 20);
    locked.model.pressPercent();
    locked.model.setWidthPercent(50);
    EXPECT_DOUBLE_EQ(locked.model.heightPercent(), 50);
    EXPECT_EQ(locked.size(), Size(17, 10)); // 16.5 rounds up

    SizeCard readout(64, 32);
    // Unlocked, so changing one side leaves the other's difference at zero, which is still written
    // with a plus sign.
    readout.model.toggleLock();
    readout.model.commitHeight(40);
    EXPECT_EQ(signedDifferenceText(readout.model.widthDifference()), "+0");
    EXPECT_EQ(signedDifferenceText(readout.model.heightDifference()), "+8");
    readout.model.commitHeight(32);
    readout.model.commitWidth(48);
    EXPECT_EQ(signedDifferenceText(readout.model.widthDifference()), "-16");
    EXPECT_EQ(pixelsText(64), "64 px");
}

// 1600 % of a 4096-pixel side cannot be made: the percent field offers what
// the side can take, so it never shows a percentage the scale does not use.
TEST(CanvasScaleBody, PercentFieldsOfferOnlyWhatASideCanTake)
{
    // The result is the smaller of the cap and 4096 / side in percent: 512 gives 800, and 3000
    // gives 136.533, cut to 136.53. A side of 0 has no quotient and gets the cap.
    const struct {
        int side;
        double cap, expected;
    } cases[] = {{64, 1600, 1600}, {256, 1600, 1600}, {512, 1600, 800}, {3000, 1600, 136.53}, {4096, 1600, 100},
        {4096, 1000, 100}, {0, 1600, 1600}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(maxPercentOfSide(c.side, c.cap), c.expected) << c.side;
        // Turns the offered percentage back into pixels: 136.53 % of 3000 is 4095.9, which rounds
        // to 4096 and still fits.
        EXPECT_LE(std::round(maxPercentOfSide(c.side, c.cap) * c.side / 100), 4096) << c.side;
    }
}

TEST(CanvasScaleBody, OpeningPresetsAndTheResult)
{
    ScaleCard card(64, 32);
    EXPECT_DOUBLE_EQ(card.model.widthPercent(), 200);
    EXPECT_EQ(card.model.resultText(), "128 \u00D7 64");
    EXPECT_TRUE(card.model.scale2xEnabled());
    // The percentage is 200, but a preset is highlighted only in percentage mode, and this card
    // opened in pixels.
    EXPECT_FALSE(card.model.isPresetHighlighted(200));
    ScaleCard remembered(64, 32, ScaleInputMode::percentage);
    EXPECT_TRUE(remembered.model.isPresetHighlighted(200));

    ScaleCard hundred(100, 100);
    // Written past the lock so the sides disagree. Switching to percent has to work out both
    // values from the targets, and the stored percentage takes the width's 150.
    hundred.d.scaleSizeTargetWidth.set(150);
    hundred.d.scaleSizeTargetHeight.set(75);
    hundred.model.pressPercent();
    EXPECT_DOUBLE_EQ(hundred.model.widthPercent(), 150);
    EXPECT_DOUBLE_EQ(hundred.model.heightPercent(), 75);
    EXPECT_DOUBLE_EQ(hundred.d.scaleSizePercentage(), 150);
    EXPECT_EQ(hundred.d.scaleSizeInputMode(), ScaleInputMode::percentage);

    struct Case {
        int w, h;
        double percent;
        Size expected;
    };
    // 12 % of 10 is 1.2 and becomes 1, while 800 % of 1000 gives 8000: a preset is not held to
    // 4096.
    for (const Case& c :
        {Case {100, 50, 12, {12, 6}}, Case {10, 10, 12, {1, 1}}, Case {1000, 1000, 800, {8000, 8000}}}) {
        ScaleCard preset(c.w, c.h);
        preset.model.applyQuickPreset(c.percent);
        EXPECT_EQ(preset.size(), c.expected) << c.w;
        EXPECT_TRUE(preset.model.isPresetHighlighted(c.percent));
    }
}

TEST(CanvasScaleBody, TheLockedPixelFieldsSettleAndScale2xFallsBack)
{
    ScaleCard card(3, 2);
    card.d.scaleSizeTargetWidth.set(6);
    card.d.scaleSizeTargetHeight.set(4);
    // With the ratio 1.5, width 4 asks for height 2.67, cut to 2; height 2 asks for width 3, and 3
    // gives 2 again, so the fields settle at 3 x 2.
    card.model.setTargetWidth(4);
    EXPECT_EQ(card.size(), Size(3, 2));

    ScaleCard tall(100, 1000);
    // The ratio 0.1 gives a height of 40960. Unlike the canvas size card, the linked side does not
    // stop at 4096 and pull the width back.
    tall.model.setTargetWidth(4096);
    EXPECT_EQ(tall.size(), Size(4096, 40960));

    ScaleCard algorithm(64, 32);
    algorithm.model.chooseAlgorithm(ScalingAlgorithm::scale2x);
    EXPECT_EQ(algorithm.d.scaleSizeAlgorithm(), ScalingAlgorithm::scale2x);
    // Scale2x is available at the opening 200 % but not at 300 %, so the preset switches the
    // algorithm to nearest neighbour. Choosing Scale2x again while it is unavailable is ignored.
    algorithm.model.applyQuickPreset(300);
    EXPECT_FALSE(algorithm.model.scale2xEnabled());
    EXPECT_EQ(algorithm.d.scaleSizeAlgorithm(), ScalingAlgorithm::nearestNeighbor);
    algorithm.model.chooseAlgorithm(ScalingAlgorithm::scale2x);
    EXPECT_EQ(algorithm.d.scaleSizeAlgorithm(), ScalingAlgorithm::nearestNeighbor);

    ScaleCard px(100, 1);
    px.model.pressPercent();
    px.model.toggleLock();
    // 33.33 % of 100 becomes 33, and 0.5 % of a 1-pixel height is raised to the minimum of 1.
    px.model.setWidthPercent(33.33);
    px.model.setHeightPercent(0.5);
    px.model.pressPixels();
    EXPECT_EQ(px.size(), Size(33, 1));
}

TEST(SelectionBodies, TextsAndEdgeSets)
{
    // Two hex digits per channel with alpha last: 128 is 80, and a zero alpha is still written as
    // 00.
    EXPECT_EQ(hexWithAlpha(PixelColor {255, 255, 255, 255}), "#FFFFFFFF");
    EXPECT_EQ(hexWithAlpha(PixelColor {255, 0, 128, 0}), "#FF008000");
    EXPECT_EQ(hexWithoutAlpha(PixelColor {255, 128, 0, 10}), "#FF8000");
    EXPECT_EQ(modifyDescription(SelectionModifyMode::contract), "Shrinks selection inward");

    using strokeEdges::toggled;
    // Edges 0 and 8 can be toggled, while 4 and 9 leave the set as it was. The full set therefore
    // counts eight.
    EXPECT_EQ(toggled({1, 3}, 4), (std::set<std::int64_t> {1, 3}));
    EXPECT_EQ(toggled(toggled({1, 3}, 0), 0), (std::set<std::int64_t> {1, 3}));
    EXPECT_EQ(toggled({}, 8), (std::set<std::int64_t> {8}));
    EXPECT_EQ(toggled({}, 9), (std::set<std::int64_t> {}));
    EXPECT_EQ(strokeEdges::countText(strokeEdges::all), "8/8");
    EXPECT_EQ(strokeEdges::countText(strokeEdges::sides), "4/8");
    EXPECT_EQ(strokeEdges::countText({}), "0/8");
}

TEST(ColorBodies, QuantizeMappingsAndNames)
{
    EXPECT_DOUBLE_EQ(quantizeSliderPosition(2), 0);
    EXPECT_DOUBLE_EQ(quantizeSliderPosition(256), 1);
    // The range 2 to 256 is spread evenly over 0 to 1, so 16 sits at (16 - 2) / 254.
    EXPECT_DOUBLE_EQ(quantizeSliderPosition(16), 14.0 / 254.0);
    EXPECT_EQ(quantizeColorsFromSlider(1), 256);
    // 2 + 253.9 is 255.9, cut to 255: the slider reaches 256 only at its very end.
    EXPECT_EQ(quantizeColorsFromSlider(253.9 / 254.0), 255);
    // NaN gives the minimum. It needs its own handling because converting NaN to an integer is
    // undefined in C++; the same holds for 1e300 below, which must be limited before the
    // conversion.
    EXPECT_EQ(quantizeColorsFromSlider(std::nan("")), 2);
    EXPECT_EQ(quantizeColorsFromField(12.7), 12);
    EXPECT_EQ(quantizeColorsFromField(1), 2);
    EXPECT_EQ(quantizeColorsFromField(1e300), 256);
    EXPECT_EQ(offeredQuantizeDithers().size(), 4u);
    EXPECT_EQ(quantizeDitherName(QuantizeDither::bayer2), "Bayer 2\u00D72");
    EXPECT_EQ(quantizeComingSoonLine(), "Coming soon: Floyd\u2013Steinberg, Atkinson, Jarvis\u2013Judice\u2013Ninke");
    EXPECT_EQ(quantizeAlgorithmDescription(QuantizeAlgorithm::medianCut),
        "Recursively splits the color cube along its longest axis. Classic GIF-style result.");
}

TEST(ColorBodies, ReadoutsAreLocaleFree)
{
    // A comma-decimal locale changes nothing.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(hueText(0), "0\u00B0");
    // Hues are cut toward zero, and -0.5 must come out without a minus sign.
    EXPECT_EQ(hueText(-45.9), "-45\u00B0");
    EXPECT_EQ(hueText(-0.5), "0\u00B0");
    EXPECT_EQ(saturationText(1), "100%");
    EXPECT_EQ(saturationText(3), "300%");
    EXPECT_EQ(signedPercentText(0), "+0%");
    EXPECT_EQ(signedPercentText(-1), "-100%");
    EXPECT_EQ(signedPercentText(1), "+100%");
    // Percentages round instead: 45.6 becomes 46.
    EXPECT_EQ(signedPercentText(0.456), "+46%");
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // name was copied into a string because a later setlocale call may overwrite the returned
    // text.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_DOUBLE_EQ(shiftSliderPosition(0), 0.5);
    EXPECT_DOUBLE_EQ(shiftFromSlider(0), -1);
    // Positions 0 to 1 map to shifts -1 to 1; a position past the end is held to 1 instead of
    // giving 3.
    EXPECT_DOUBLE_EQ(shiftFromSlider(2), 1);
}

} // namespace
} // namespace ferno
