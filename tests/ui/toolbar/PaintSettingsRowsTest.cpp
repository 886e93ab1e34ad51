/*
 * Tests the settings rows of the pencil, brush, eraser and fill tools, their number field on its
 * own, the symmetry menu and the tip button. Input comes as typed keys, dragged captions, clicks
 * or emitted signals; results are read from the tools' properties, and properties set directly are
 * expected to reach the widgets. Typed numbers take effect with each key and are held to the
 * field's range, so a test clears a field before typing. The eraser tip test uses a full bar,
 * because its button opens a popup.
 */
#include "ui/toolbar/PaintSettingsRows.h"

#include "SettingsRowFixture.h"
#include "ToolbarTestSupport.h"
#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"

#include "base/ManualScheduler.h"
#include "libraries/BrushManager.h"
#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/browsers/TipBrowserView.h"
#include "ui/toolbar/BrushSizeDropdown.h"
#include "ui/toolbar/SymmetryMenuView.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

// Sends one left-button event with a position local to the target. A release reports no button as
// held, matching Qt's rule that buttons() describes the state after the event.
void mouse(QWidget* target, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags a caption sideways (and down, which counts for nothing).
void dragCaption(QWidget* caption, double dx)
{
    // Distances count from the press at x = 20. The move goes in two parts, to half of dx and then
    // all of it, and the release adds no further travel, so the last move settles the value.
    mouse(caption, QEvent::MouseButtonPress, {20, 5});
    mouse(caption, QEvent::MouseMove, {20 + dx / 2, 9});
    mouse(caption, QEvent::MouseMove, {20 + dx, 15});
    mouse(caption, QEvent::MouseButtonRelease, {20 + dx, 15});
}

TEST(ScrubNumberFieldView, ArithmeticAtReturnAndPlainNumbersWhileTyping)
{
    test::qtApp();
    // The field reads and writes this through two lambdas that capture it by reference; declared
    // first, it outlives the field.
    double stored = 10;
    ScrubNumberField field(QStringLiteral("Size"), {[&] { return stored; }, [&](double v) { stored = v; }},
        ScrubNumberRules(0, 100, 1), 24);
    field.lineEdit()->clear();
    // The first key makes a plain 2, which is applied. 2* and 2*8 are not plain numbers, so stored
    // stays at 2 until Return evaluates the product to 16.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("2*8"));
    EXPECT_EQ(stored, 2);
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(stored, 16);
    EXPECT_EQ(field.text(), QStringLiteral("16"));

    field.lineEdit()->clear();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("5+"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(stored, 5); // what typing applied stays
    EXPECT_EQ(field.text(), QStringLiteral("5"));

    // The value changes without the field being told, so refresh() has to read it again. A drag of
    // 10 pixels then adds 5, half a unit per pixel, and the opposite drag takes it back.
    stored = 10;
    field.refresh();
    dragCaption(field.caption(), 10);
    EXPECT_EQ(stored, 15);
    dragCaption(field.caption(), -10);
    EXPECT_EQ(stored, 10);
}

TEST(ScrubNumberFieldView, SuffixIsShownAndMayBeTyped)
{
    test::qtApp();
    double stored = 50;
    ScrubNumberField field(
        {}, {[&] { return stored; }, [&](double v) { stored = v; }}, ScrubNumberRules(0, 100, 1, "%"), 24);
    EXPECT_EQ(field.caption(), nullptr);
    field.lineEdit()->clear();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("12%"));
    EXPECT_EQ(stored, 12);
    stored = 300; // from outside: shown unclamped
    field.refresh();
    EXPECT_EQ(field.text(), QStringLiteral("300"));
}

TEST(PaintSettingsRows, PencilSizeTwoDisablesAndClearsPixelPerfect)
{
    RowFixture f;
    PixelSettingsView row(f.tools, f.scheduler);
    f.tools.pixelPerfectMode.set(true);
    EXPECT_TRUE(row.pixelPerfect()->isEnabled());
    EXPECT_TRUE(row.pixelPerfect()->isChecked());

    row.sizeField()->lineEdit()->clear();
    QTest::keyClicks(row.sizeField()->lineEdit(), QStringLiteral("2"));
    EXPECT_EQ(f.tools.pixelSize(), 2);
    EXPECT_FALSE(f.tools.pixelPerfectMode());
    EXPECT_FALSE(row.pixelPerfect()->isEnabled());
    EXPECT_FALSE(row.pixelPerfect()->isChecked());

    // Going back to size 1 enables the box but leaves it unchecked. If the old state were
    // restored, the click would turn the mode off and the last check would fail.
    f.tools.pixelSize.set(1);
    EXPECT_TRUE(row.pixelPerfect()->isEnabled());
    row.pixelPerfect()->click();
    EXPECT_TRUE(f.tools.pixelPerfectMode());
}

TEST(PaintSettingsRows, PencilDiamondSizesAreOddAndTheSliderReachesTheTop)
{
    RowFixture f;
    PixelSettingsView row(f.tools, f.scheduler);
    // The slider reports a fraction from 0 to 1 of the largest size, 128, so 0.5 gives 64.
    emit row.sizeSlider()->valueChanged(0.5);
    EXPECT_EQ(f.tools.pixelSize(), 64);
    emit row.sizeSlider()->valueChanged(1);
    EXPECT_EQ(f.tools.pixelSize(), 128);
    EXPECT_EQ(row.sizeField()->text(), QStringLiteral("128"));

    // A diamond takes odd sizes. The step becomes 2, a typed 4 goes up to 5, and the top of the
    // slider gives 127, because 128 is even.
    f.tools.pencilShape.set(BrushShape::diamond);
    EXPECT_EQ(row.sizeField()->rules().step, 2);
    row.sizeField()->lineEdit()->clear();
    QTest::keyClicks(row.sizeField()->lineEdit(), QStringLiteral("4"));
    EXPECT_EQ(f.tools.pixelSize(), 5);
    emit row.sizeSlider()->valueChanged(1);
    EXPECT_EQ(f.tools.pixelSize(), 127);
}

TEST(PaintSettingsRows, BrushOpacityStrengthAndDither)
{
    RowFixture f;
    BrushSettingsView row(f.tools, f.scheduler);
    EXPECT_EQ(row.opacityField()->text(), QStringLiteral("100"));
    // Opacity is stored as a fraction and shown in percent. Typing 150 passes through 1 and 15 and
    // ends at the limit of 100, stored as 1.0.
    row.opacityField()->lineEdit()->clear();
    QTest::keyClicks(row.opacityField()->lineEdit(), QStringLiteral("150"));
    EXPECT_EQ(f.tools.brushOpacity(), 1.0);
    f.tools.brushOpacity.set(0.5);
    EXPECT_EQ(row.opacityField()->text(), QStringLiteral("50"));

    EXPECT_TRUE(row.strengthControls()->isHidden());
    f.tools.brushSelectiveAAEnabled.set(true);
    EXPECT_FALSE(row.strengthControls()->isHidden());
    row.strengthField()->lineEdit()->clear();
    QTest::keyClicks(row.strengthField()->lineEdit(), QStringLiteral("25"));
    EXPECT_EQ(f.tools.brushSelectiveAAFactor(), 0.25);

    // Without a selected preset the picker shows "None" and changes nothing.
    EXPECT_EQ(row.ditherPicker()->selection(), 0);
    emit row.ditherPicker()->selectionChosen(2);
    EXPECT_EQ(row.ditherPicker()->selection(), 0);
}

// The eraser's opacity reads in percent, as the brush's does.
TEST(PaintSettingsRows, EraserOpacityInPercentAndPixelPerfectKept)
{
    RowFixture f;
    EraserSettingsView row(f.tools);
    f.tools.eraserOpacity.set(0.5);
    EXPECT_EQ(row.opacityField()->text(), QStringLiteral("50"));
    row.opacityField()->lineEdit()->clear();
    QTest::keyClicks(row.opacityField()->lineEdit(), QStringLiteral("255"));
    EXPECT_EQ(f.tools.eraserOpacity(), 1.0);
    row.opacityField()->lineEdit()->clear();
    QTest::keyClicks(row.opacityField()->lineEdit(), QStringLiteral("25"));
    EXPECT_EQ(f.tools.eraserOpacity(), 0.25);

    // The pencil row clears its pixel-perfect setting when the size grows to 2; the eraser keeps
    // the value and just disables the box. The typed 300 is held to 128.
    f.tools.eraserPixelPerfectMode.set(true);
    row.sizeField()->lineEdit()->clear();
    QTest::keyClicks(row.sizeField()->lineEdit(), QStringLiteral("300"));
    EXPECT_EQ(f.tools.eraserSize(), 128);
    EXPECT_FALSE(row.pixelPerfect()->isEnabled());
    EXPECT_TRUE(f.tools.eraserPixelPerfectMode()); // greyed, not cleared
}

// The eraser's tip button, as the bar builds it, opens the brush tip
// browser; a tip chosen there keeps the eraser a circle of its own size and
// leaves the pencil's and the brush's settings alone.
TEST(PaintSettingsRows, TheEraserTipButtonOpensTheTipBrowserAndKeepsItsCircle)
{
    toolbartest::BarHarness f(standardToolOptionsRows());
    // A square of 9 differs from the eraser's circle of 5 in both shape and size, so a leak from
    // the chosen preset into the eraser would show.
    BrushPreset square;
    square.name = "Big Square";
    square.shape = "Square";
    square.width = 9;
    square.height = 9;
    f.tools().brushManager.addPreset(square);
    f.tools().setCurrentTool(f.tools().eraserTool);
    f.tools().eraserSize.set(5);
    f.settle();
    auto* row = f.bar->currentRow()->findChild<EraserSettingsView*>();
    ASSERT_TRUE(row);
    BrushSizeDropdown* tip = row->tipButton();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->preview().shape, BrushShape::circle);
    EXPECT_EQ(tip->preview().size, 5);
    ASSERT_TRUE(tip->isEnabled());

    // Copies taken before the browser opens, as the baseline for the settings that the choice must
    // leave alone.
    const BrushShape pencilShape = f.tools().pencilShape();
    const BrushShape brushShape = f.tools().brushShape();
    const int brushSize = f.tools().brushSize();
    QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(8, 8));
    f.settle();
    ASSERT_TRUE(tip->popups() && tip->popups()->isPopupOpen(BrushSizeDropdown::tipBrowserPopupID));
    auto* browser = tip->popups()->popup(BrushSizeDropdown::tipBrowserPopupID)->findChild<TipBrowserView*>();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->slotStrip(), nullptr) << "no tool manager: no slots";
    TipRowView* chosen = nullptr;
    for (auto* r : browser->rows())
        if (r->tip().name == "Big Square") chosen = r;
    ASSERT_TRUE(chosen);
    QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(40, 10));
    f.settle();
    // The row is still read after the click, which works because choosing a tip leaves the browser
    // open until the button is clicked again.
    EXPECT_EQ(f.tools().brushManager.selectedPresetId(), chosen->tip().id);
    EXPECT_EQ(tip->preview().shape, BrushShape::circle);
    EXPECT_EQ(f.tools().eraserSize(), 5);
    EXPECT_EQ(f.tools().pencilShape(), pencilShape);
    EXPECT_EQ(f.tools().brushShape(), brushShape);
    EXPECT_EQ(f.tools().brushSize(), brushSize);

    // A second click closes it.
    QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(8, 8));
    f.settle();
    EXPECT_FALSE(tip->popups()->isPopupOpen(BrushSizeDropdown::tipBrowserPopupID));
}

TEST(PaintSettingsRows, FillToleranceBothControlsAndTarget)
{
    RowFixture f;
    FillSettingsView row(f.tools, f.scheduler);
    // The field and the slider share one value and one top: 200 is held to 128, and the slider's
    // 0.5 then gives 64 in both.
    row.toleranceField()->lineEdit()->clear();
    QTest::keyClicks(row.toleranceField()->lineEdit(), QStringLiteral("200"));
    EXPECT_EQ(f.tools.fillTolerance(), 128);
    emit row.toleranceSlider()->valueChanged(0.5);
    EXPECT_EQ(f.tools.fillTolerance(), 64);
    EXPECT_EQ(row.toleranceField()->text(), QStringLiteral("64"));

    f.tools.fillColorTarget.set("Background");
    EXPECT_EQ(row.colorTarget()->selection(), 1);
    emit row.colorTarget()->selectionChosen(0);
    EXPECT_EQ(f.tools.fillColorTarget(), "Foreground");
    // Turning on all layers must not touch the contiguous setting, which stays on.
    row.allLayers()->click();
    EXPECT_TRUE(f.tools.fillAllLayers());
    EXPECT_TRUE(f.tools.fillContiguous());
}

TEST(PaintSettingsRows, SymmetryButtonsFollowTheState)
{
    RowFixture f;
    SymmetryMenuView menu(f.tools, f.scheduler);
    EXPECT_TRUE(menu.centerButton()->isHidden());
    EXPECT_EQ(menu.dropdown()->toolTip(), QStringLiteral("Symmetry: Off"));
    emit menu.dropdown()->selectionChosen(4); // "Diagonal"
    EXPECT_EQ(f.tools.symmetryState().mode.rawValue, 4);
    EXPECT_FALSE(menu.centerButton()->isHidden());
    EXPECT_FALSE(menu.flipButton()->isHidden());
    menu.flipButton()->click();
    EXPECT_TRUE(f.tools.symmetryState().diagonalFlipped);
    // The state is one value in one property, so it is copied, changed and set as a whole. The
    // axis moves to 3 to give the centre button something to reset.
    SymmetryState s = f.tools.symmetryState();
    s.axisX = 3;
    s.mode = SymmetryMode {12};
    f.tools.symmetryState.set(s);
    EXPECT_EQ(menu.dropdown()->selection(), -1); // "Dual Diagonal" is no option
    EXPECT_EQ(menu.dropdown()->toolTip(), QStringLiteral("Symmetry: Dual Diagonal"));
    menu.centerButton()->click();
    EXPECT_EQ(f.tools.symmetryState().axisX, -1);
    emit menu.dropdown()->selectionChosen(1);
    EXPECT_TRUE(menu.flipButton()->isHidden());
}

} // namespace
} // namespace ferno::testing

namespace ferno::testing {
namespace {

// A 4 x 4 custom tip lands on the button's pixels 21...24 across and 7...10
// down (centred in the 16-pixel picture, one point per pixel).
TEST(PaintSettingsRows, TheTipButtonShowsColourAndSoftTipsAsTheyPaint)
{
    RowFixture f;
    BrushSizeDropdown tip(f.tools.brushShape, &f.tools);
    f.tools.brushShape.set(BrushShape::custom);
    f.tools.brushCustomWidth.set(4);
    f.tools.brushCustomHeight.set(4);
    f.tools.brushCustomPixels.set(std::vector<std::uint8_t>(16, 255));
    std::vector<std::uint8_t> colours;
    // Four bytes per pixel, in the order red, green, blue, alpha. i % 4 is the column, so columns
    // 0 and 1 get red 220 and columns 2 and 3 get blue 200.
    for (int i = 0; i < 16; ++i) {
        const bool left = i % 4 < 2;
        colours.insert(colours.end(), {std::uint8_t(left ? 220 : 0), 0, std::uint8_t(left ? 0 : 200), 255});
    }
    f.tools.brushCustomColorPixels.set(colours);
    QImage shown = tip.grab().toImage();
    EXPECT_EQ(shown.pixelColor(21, 8), QColor(220, 0, 0));
    EXPECT_EQ(shown.pixelColor(24, 8), QColor(0, 0, 200));

    // A soft tip without colours: its coverage shows, half-covered pixels
    // lighter than whole ones.
    f.tools.brushCustomColorPixels.set(std::nullopt);
    std::vector<std::uint8_t> soft(16, 255);
    // Index 5 is row 1, column 1 of the 4 x 4 tip, which is drawn at pixel (22, 8).
    soft[5] = 96;
    f.tools.brushCustomPixels.set(soft);
    shown = tip.grab().toImage();
    EXPECT_EQ(shown.pixelColor(21, 7), QColor(0, 0, 0));
    // (22, 8) and (26, 12) lie on like squares of the checkerboard.
    const QColor half = shown.pixelColor(22, 8);
    const QColor ground = shown.pixelColor(26, 12);
    EXPECT_NE(half, QColor(0, 0, 0)) << "not drawn solid black";
    EXPECT_LT(half.lightness(), ground.lightness()) << "darker than the ground";
    // Black at coverage 96 leaves (255 - 96) / 255 of the ground, about 0.62: a ground of 200
    // gives 124. The margin of 2 allows for rounding.
    EXPECT_NEAR(half.red(), ground.red() * (255 - 96) / 255, 2);
}

} // namespace
} // namespace ferno::testing
