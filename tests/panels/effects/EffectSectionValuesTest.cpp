/*
 * Checks the arithmetic behind the effect panel: where it is placed beside the Layers panel, and
 * how its controls turn stored fields into positions and text and back. The placement tests start
 * from one ordinary layout and change the parts a case is about. The value tests mostly start from
 * an effect with nothing set, because an unset field must show a default without being written.
 * Writing goes through separate functions that clamp or convert, so several checks compare what is
 * shown with what is stored.
 */
#include "panels/effects/EffectPanelPlacement.h"
#include "panels/effects/EffectSectionValues.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The ordinary layout: a 1200 by 800 overlay, the Layers panel docked right from x 940, and a safe
// frame whose y runs from 30 to 770. The tests' expected numbers come from these values unless a
// case replaces them.
EffectPanelPlacementInput placement()
{
    EffectPanelPlacementInput in;
    in.containerWidth = 1200;
    in.containerHeight = 800;
    in.panelWidth = 240;
    in.panelHeight = 300;
    in.anchorFrame = Rect {{950, 200}, {240, 28}};
    in.layersPanelFrame = Rect {{940, 60}, {260, 600}};
    in.layersPanelSide = DockingSide::right;
    in.safeContentFrame = Rect {{0, 30}, {1200, 740}};
    return in;
}

TEST(EffectPanelPlacement, ThePanelSitsBesideTheLayersPanelInsideTheSafeFrame)
{
    // The change is applied to a fresh copy of the ordinary layout, so no case sees the edits of
    // another.
    struct Case {
        const char* name;
        std::function<void(EffectPanelPlacementInput&)> change;
        Point origin;
    };
    // In the first case the panel's right edge stays 6 left of the Layers panel, so x is 940 - 6 -
    // 240 = 694, and y is that of the row, 200.
    const Case cases[] = {
        {"right: 6 left of the Layers panel, level with the row", [](auto&) {}, {940 - 6 - 240, 200}},
        {"no side recorded reads as right", [](auto& in) { in.layersPanelSide.reset(); }, {694, 200}},
        {"no Layers frame: 6 right of the row", [](auto& in) { in.layersPanelFrame.reset(); in.anchorFrame = Rect {{100, 200}, {200, 28}}; },
            {306, 200}},
        {"zero Layers frame counts as none", [](auto& in) { in.layersPanelFrame = Rect {}; in.anchorFrame = Rect {{100, 200}, {200, 28}}; },
            {306, 200}},
        {"left", [](auto& in) { in.layersPanelSide = DockingSide::left; in.layersPanelFrame = Rect {{0, 60}, {260, 600}}; },
            {266, 200}},
        {"top: below the Layers panel, level with the row's left", [](auto& in) {
             // The Layers panel ends at 30 + 150 = 180, and the gap of 6 gives y 186. With a panel
             // docked at the top or bottom, x comes from the row and not from the Layers panel.
             in.layersPanelSide = DockingSide::top;
             in.layersPanelFrame = Rect {{0, 30}, {1200, 150}};
             in.anchorFrame = Rect {{300, 100}, {200, 28}};
         }, {300, 186}},
        {"bottom: above it", [](auto& in) {
             // The panel has to end 6 above y 600, so its own height of 300 is taken off too and y
             // is 294.
             in.layersPanelSide = DockingSide::bottom;
             in.layersPanelFrame = Rect {{0, 600}, {1200, 170}};
             in.anchorFrame = Rect {{300, 650}, {200, 28}};
         }, {300, 600 - 300 - 6}},
        {"safe frame at 0 keeps the 4-point floor", [](auto& in) {
             // Beside the Layers panel x would be 100 - 6 - 240 = -146 and y would be 0. Both are
             // raised to 4, although the safe frame itself starts at 0.
             in.safeContentFrame = Rect {{0, 0}, {1200, 800}};
             in.layersPanelFrame = Rect {{100, 0}, {260, 600}};
             in.anchorFrame = Rect {{100, 0}, {200, 28}};
         }, {4, 4}},
        {"safe frame at 30 keeps 30", [](auto& in) {
             // The same wanted position as in the case before, now raised to 30, as the safe
             // frame's edge is greater than the floor of 4.
             in.safeContentFrame = Rect {{30, 30}, {1100, 700}};
             in.layersPanelFrame = Rect {{100, 0}, {260, 600}};
             in.anchorFrame = Rect {{100, 0}, {200, 28}};
         }, {30, 30}},
        {"absent safe frame clamps to the overlay", [](auto& in) {
             // The row asks for y 700, but a panel of 300 must end by the overlay's bottom at 800,
             // which leaves 500.
             in.safeContentFrame.reset();
             in.anchorFrame = Rect {{950, 700}, {240, 28}};
         }, {694, 500}},
        {"a row near the bottom pushes the panel up", [](auto& in) { in.anchorFrame = Rect {{950, 700}, {240, 28}}; },
            {694, 770 - 300}},
        {"taller than the room: the top bound wins", [](auto& in) { in.panelHeight = 900; }, {694, 30}},
        {"not measured yet", [](auto& in) { in.panelWidth = 0; }, {-10000, -10000}},
    };
    // In the case of the tall panel the bounds cross: the bottom allows 770 - 900 = -130 and the
    // top asks for 30. The top is applied, so the panel's head stays in view. A panel with no
    // width yet is put far outside the overlay until it has a size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectPanelPlacementInput in = placement();
        c.change(in);
        EXPECT_EQ(panelOrigin(in), c.origin);
    }
}

// The height a panel is fitted to is the span its top may be clamped into.
TEST(EffectPanelPlacement, TheRoomIsFromTheTopBoundToTheNearerBottom)
{
    EffectPanelPlacementInput in = placement();
    EXPECT_EQ(panelRoomHeight(in), 770 - 30);
    // This safe frame ends at 900, below the overlay's own bottom at 800, so the nearer of the two
    // counts.
    in.safeContentFrame = Rect {{0, 0}, {1200, 900}};
    EXPECT_EQ(panelRoomHeight(in), 800 - 4) << "the overlay's bottom and the 4-point floor";
    // The safe frame ends at 112 + 470 = 582, inside the overlay, so its full height is the room.
    in.safeContentFrame = Rect {{0, 112}, {760, 470}};
    EXPECT_EQ(panelRoomHeight(in), 470);
    in.safeContentFrame.reset();
    EXPECT_EQ(panelRoomHeight(in), 800 - 4);
    in.safeContentFrame = Rect {};
    EXPECT_EQ(panelRoomHeight(in), 800 - 4) << "no area: the whole overlay, as the clip";
}

TEST(EffectSectionValues, BlurAndBlend)
{
    LayerEffect e;
    // An unset radius shows as 1 of 20, which is position 0.05.
    EXPECT_EQ(blurSliderPosition(e), 0.05);
    EXPECT_EQ(blurValueText(blurSliderPosition(e)), "1px");
    // 0.37 of 20 is 7.4, which becomes 7. Position 0 still gives 1, so the slider cannot store a
    // radius of zero.
    EXPECT_EQ(blurRadiusAt(0.37), 7);
    EXPECT_EQ(blurValueText(0.37), "7px");
    EXPECT_EQ(blurRadiusAt(0), 1);
    EXPECT_EQ(blurRadiusAt(1), 20);
    EXPECT_FALSE(e.blurRadius) << "showing writes nothing";

    EXPECT_EQ(effectBlendIndex(e), 0);
    EXPECT_EQ(displayName(allBlendModes[std::size_t(effectBlendIndex(e))]), "Normal");
    EXPECT_TRUE(selectEffectBlendMode(e, "Normal"));
    // Choosing the default is kept as a stored value, which differs from a field that was never
    // set.
    EXPECT_EQ(e.effectBlendMode, BlendMode::normal) << "stored, also for normal";
    EXPECT_FALSE(selectEffectBlendMode(e, "normal")) << "names match exactly";
    EXPECT_TRUE(selectEffectBlendMode(e, "Color Dodge"));
    EXPECT_EQ(e.effectBlendMode, BlendMode::colorDodge);
    std::vector<std::string_view> names;
    for (BlendMode m : allBlendModes) names.push_back(displayName(m));
    // Gives the name that follows a in menu order. The name must be in the list and must not be
    // the last one.
    const auto after = [&](std::string_view a) { return *(std::find(names.begin(), names.end(), a) + 1); };
    EXPECT_EQ(after("Overlay"), "Darken");
    EXPECT_EQ(after("Color Burn"), "Add");
}

TEST(EffectSectionValues, Outline)
{
    LayerEffect e;
    // An unset matrix shows as the cross preset, so the first toggle adds to those four directions
    // and not to an empty matrix.
    EXPECT_EQ(outlineMatrixShown(e), crossOutlinePreset());
    OutlineMatrix m = toggledOutlineCell(outlineMatrixShown(e), "NE");
    EXPECT_EQ(m, (OutlineMatrix {"N", "S", "E", "W", "NE"}));
    EXPECT_NE(m, crossOutlinePreset());
    EXPECT_NE(m, fullOutlinePreset());
    // Switching off the same five directions one by one leaves an empty matrix, which is kept as
    // it is and does not turn back into the cross.
    for (const char* name : {"N", "S", "E", "W", "NE"}) m = toggledOutlineCell(m, name);
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(outlineOutsideShown(e));
    EXPECT_EQ(outlineWidthShown(e), 1);
    // A width of 0 is raised to 1 on writing.
    EXPECT_EQ(outlineWidthWritten(0), 1);
    EXPECT_EQ(outlineTolerancePercentShown(e), 0);
    e.outlineTolerance = 0.5;
    EXPECT_EQ(outlineTolerancePercentShown(e), 50);
    // Tolerance is stored as a fraction from 0 to 1 and shown as a percentage.
    EXPECT_EQ(outlineToleranceWritten(100), 1.0);
    EXPECT_EQ(outlineToleranceWritten(0), 0.0);
    EXPECT_EQ(outlineColorShown(e), (PixelColor {0, 0, 0, 255}));
}

TEST(EffectSectionValues, ShadowAndFill)
{
    LayerEffect e;
    EXPECT_EQ(shadowOffsetXShown(e), 2);
    EXPECT_EQ(shadowOffsetYShown(e), 2);
    EXPECT_EQ(shadowBlurShown(e), 0);
    EXPECT_FALSE(shadowCastShown(e));
    EXPECT_EQ(shadowColorShown(e), (PixelColor {0, 0, 0, 128}));

    LayerEffect fill;
    fill.fillColor = PixelColor {200, 10, 10, 128};
    // 128 of 255 is 50.2 percent, shown as 50.
    EXPECT_EQ(fillAlphaPercentShown(fill), 50);
    writeFillColor(fill, PixelColor {0, 0, 255, 255});
    // Writing a colour takes its red, green and blue but keeps the alpha already stored: 128, not
    // the 255 passed in.
    EXPECT_EQ(fill.fillColor, (PixelColor {0, 0, 255, 128}));
    writeFillAlphaPercent(fill, 50);
    // 50 percent of 255 is 127.5, which is cut to 127. The trip through whole percentages
    // therefore loses a little.
    EXPECT_EQ(fill.fillColor->a, 127) << "written back, 128 drifts to 127";
    writeFillAlphaPercent(fill, 150);
    EXPECT_EQ(fill.fillColor->a, 255);
    writeFillAlphaPercent(fill, -5);
    EXPECT_EQ(fill.fillColor->a, 0);
    LayerEffect absent;
    EXPECT_EQ(fillAlphaPercentShown(absent), 100);
    writeFillAlphaPercent(absent, 0);
    // With no colour stored, writing the alpha starts from black, so the percentage is not lost.
    EXPECT_EQ(absent.fillColor, (PixelColor {0, 0, 0, 0}));
}

TEST(EffectSectionValues, TheFiveSliders)
{
    // Position runs from 0 to 1 along each slider. Hue covers -180 to 180, saturation 0 to 3, and
    // the other three -1 to 1, so the middle means no change for four of them but not for
    // saturation.
    struct Case {
        EffectSlider slider;
        double position;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {EffectSlider::hue, 0.5, 0, "0\u00B0"},
        {EffectSlider::hue, 0, -180, "-180\u00B0"},
        {EffectSlider::saturation, 1, 3, "3.0"},
        {EffectSlider::saturation, 0, 0, "0.0"},
        {EffectSlider::brightness, 0.5, 0, "+0%"},
        {EffectSlider::brightness, 0, -1, "-100%"},
        {EffectSlider::brightness, 1, 1, "+100%"},
        {EffectSlider::lightness, 0.5, 0, "0.00"},
        {EffectSlider::lightness, 0, -1, "-1.00"},
        {EffectSlider::contrast, 0.5, 0, "0.00"},
        {EffectSlider::contrast, 0, -1, "-1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(effectSliderCaption(c.slider)) + " at " + std::to_string(c.position));
        EXPECT_EQ(effectSliderValue(c.slider, c.position), c.value);
        EXPECT_EQ(effectSliderText(c.slider, c.position), c.text);
    }
    LayerEffect e;
    // Unset saturation counts as 1, a third of the way along 0 to 3.
    EXPECT_EQ(effectSliderPosition(e, EffectSlider::saturation), 1.0 / 3);
    EXPECT_EQ(effectSliderPosition(e, EffectSlider::hue), 0.5);
    writeEffectSlider(e, EffectSlider::hue, 0);
    EXPECT_EQ(e.hueShift, -180);
    // Writing one slider leaves the others unset, so they keep following their defaults.
    EXPECT_FALSE(e.saturationScale);
}

TEST(EffectSectionValues, MirrorAndIndexShift)
{
    LayerEffect e;
    EXPECT_EQ(mirrorAxisShown(e), "+x");
    EXPECT_EQ(percentValueText(mirrorOpacityPosition(e)), "100%");
    EXPECT_FALSE(mirrorPalettizeShown(e));
    EXPECT_EQ(titleCased(mirrorFadeCurveShown(e)), "None");
    EXPECT_FALSE(mirrorShowsLength(e));
    e.mirrorFadeCurve = "linear";
    EXPECT_TRUE(mirrorShowsLength(e));
    e.mirrorFadeCurve = "Linear";
    EXPECT_FALSE(mirrorShowsLength(e)) << "compared exactly";
    // The length has a lower limit of 0.01, so a slider at 0 stores 1 percent and not nothing.
    EXPECT_EQ(mirrorFadeLengthWritten(0), 0.01);
    EXPECT_EQ(percentValueText(0.01), "1%");

    struct Case {
        IndexShiftSlider slider;
        double position;
        std::int64_t value;
        const char* text;
    };
    LayerEffect absent;
    // The first three cases take the position of an unset field and must get its default back: 1,
    // 1 and 255. Shift runs from -255 to 255, while from and to run from 1 to 256.
    const Case cases[] = {
        {IndexShiftSlider::shift, indexShiftPosition(absent, IndexShiftSlider::shift), 1, "+1"},
        {IndexShiftSlider::from, indexShiftPosition(absent, IndexShiftSlider::from), 1, "1"},
        {IndexShiftSlider::to, indexShiftPosition(absent, IndexShiftSlider::to), 255, "255"},
        {IndexShiftSlider::shift, 0.5, 0, "+0"},
        {IndexShiftSlider::shift, 0, -255, "-255"},
        {IndexShiftSlider::from, 1, 256, "256"},
        {IndexShiftSlider::to, 0, 1, "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(indexShiftWritten(c.slider, c.position), c.value);
        EXPECT_EQ(indexShiftText(c.slider, c.position), c.text);
    }
    // Each whole shift must survive the trip to a slider position and back. The position is a
    // fraction, so a conversion that cut a result just below a whole number would lose one. The
    // assertion ends the loop at the first mismatch.
    for (std::int64_t v = -255; v <= 255; ++v) {
        LayerEffect stored;
        stored.indexShiftAmount = v;
        ASSERT_EQ(indexShiftWritten(IndexShiftSlider::shift, indexShiftPosition(stored, IndexShiftSlider::shift)), v);
    }
}

} // namespace
} // namespace ferno
