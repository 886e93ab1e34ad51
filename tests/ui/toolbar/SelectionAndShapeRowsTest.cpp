/*
 * Drives the settings rows of the selection, line, shape and move tools through real key and mouse
 * input or the signals their sliders and dropdowns emit, then checks both the value stored in the
 * tool manager and what the row shows. Values are followed in two directions: from a control into
 * a setting, and from a setting changed elsewhere back to the control. The move row also needs a
 * session, since its align buttons edit a document. Many checks build on values left by earlier
 * lines of the same test, so the order of steps counts.
 */
#include "ui/toolbar/SelectionSettingsRows.h"
#include "ui/toolbar/ShapeSettingsRows.h"

#include "../../commands/LayerCommandsTestSupport.h"
#include "SettingsRowFixture.h"
#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"

#include "base/ManualScheduler.h"
#include "commands/AlignCommand.h"
#include "settings/PanelIconImage.h"
#include "tools/ModifierFlags.h"
#include "tools/ToolManager.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledDropdown.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "ui/toolbar/BrushSizeDropdown.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

// Return commits the text, so callers can check the stored setting on the next line. Clearing
// first keeps the old number from mixing with the typed one.
void typeInto(ScrubNumberField* field, const QString& text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

void clickBox(QCheckBox* box)
{
    // A QCheckBox takes clicks on its indicator and label, not across its whole width, so the
    // click lands near the left edge at half height; the middle of a stretched box could miss.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

TEST(SelectionModeButtons, HeldKeysShowTheirModeWithoutStoringIt)
{
    RowFixture f;
    SelectionModeButtons row(f.tools);
    const std::uint64_t shift = ModifierFlags::shift, alt = ModifierFlags::option, ctrl = ModifierFlags::command;
    // Held keys win over the stored mode rather than combine with it: shift with alt shows
    // intersect whether replace or add is stored. Adding command to alt still shows subtract, and
    // caps lock with control leaves the stored intersect in view.
    const struct {
        SelectionOperation stored;
        std::uint64_t keys;
        SelectionOperation shown;
    } cases[] = {
        {SelectionOperation::subtract, 0, SelectionOperation::subtract},
        {SelectionOperation::replace, shift, SelectionOperation::add},
        {SelectionOperation::replace, shift | alt, SelectionOperation::intersect},
        {SelectionOperation::add, shift | alt, SelectionOperation::intersect},
        {SelectionOperation::replace, alt | ctrl, SelectionOperation::subtract},
        {SelectionOperation::intersect, ModifierFlags::capsLock | ModifierFlags::control,
            SelectionOperation::intersect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.keys));
        f.tools.selectionMode.set(c.stored);
        f.tools.currentModifierFlags.set(c.keys);
        EXPECT_EQ(row.shownMode(), c.shown);
        // isHighlighted is a bool added as 0 or 1, so a sum of 1 means the previous mode's button
        // lost its mark when the new one gained it.
        int highlighted = 0;
        for (auto mode : {SelectionOperation::replace, SelectionOperation::add, SelectionOperation::subtract,
                 SelectionOperation::intersect})
            highlighted += row.button(mode)->isHighlighted();
        EXPECT_EQ(highlighted, 1);
        EXPECT_EQ(f.tools.selectionMode(), c.stored);
    }

    // Shift shows "add" while it is held; the stored mode comes back after.
    f.tools.selectionMode.set(SelectionOperation::replace);
    f.tools.currentModifierFlags.set(shift);
    EXPECT_TRUE(row.button(SelectionOperation::add)->isHighlighted());
    EXPECT_FALSE(row.button(SelectionOperation::replace)->isHighlighted());
    f.tools.currentModifierFlags.set(0);
    EXPECT_TRUE(row.button(SelectionOperation::replace)->isHighlighted());

    // A click stores its own mode whatever is held.
    f.tools.currentModifierFlags.set(alt);
    // With alt still down the click stores add, yet the row goes on showing subtract until the key
    // is released and the stored mode comes through.
    row.button(SelectionOperation::add)->click();
    EXPECT_EQ(f.tools.selectionMode(), SelectionOperation::add);
    EXPECT_EQ(row.shownMode(), SelectionOperation::subtract);
    f.tools.currentModifierFlags.set(0);
    EXPECT_EQ(row.shownMode(), SelectionOperation::add);
    EXPECT_EQ(row.button(SelectionOperation::intersect)->toolTip(), QStringLiteral("Intersect with Selection"));
    for (auto mode : {SelectionOperation::replace, SelectionOperation::add, SelectionOperation::subtract,
             SelectionOperation::intersect})
        EXPECT_TRUE(PanelIconImage::iconFile(row.button(mode)->objectName().toStdString()));
}

TEST(SelectionRows, WandToleranceToTheTopOfItsRangeAndSampleMode)
{
    RowFixture f;
    MagicWandSettingsView row(f.tools, f.scheduler);
    // Slider positions run from 0 to 1 and the fraction is dropped on the way to a tolerance: 0.5
    // of 255 is 127.5 and stores 127.
    emit row.toleranceSlider()->valueChanged(0.5);
    EXPECT_EQ(f.tools.wandTolerance(), 127);
    emit row.toleranceSlider()->valueChanged(1);
    EXPECT_EQ(f.tools.wandTolerance(), 255);
    typeInto(row.toleranceField(), QStringLiteral("300"));
    EXPECT_EQ(f.tools.wandTolerance(), 255);
    typeInto(row.toleranceField(), QStringLiteral("-3"));
    EXPECT_EQ(f.tools.wandTolerance(), 0);

    // A tolerance set elsewhere beyond the range is shown as it is.
    f.tools.wandTolerance.set(300);
    EXPECT_EQ(row.toleranceField()->text(), QStringLiteral("300"));
    EXPECT_GT(row.toleranceSlider()->value(), 1);

    emit row.sampleMode()->selectionChosen(2);
    EXPECT_EQ(f.tools.wandSampleMode(), "All");
    f.tools.wandSampleMode.set("Selected");
    EXPECT_EQ(row.sampleMode()->selection(), 1);
    clickBox(row.contiguous());
    EXPECT_FALSE(f.tools.wandContiguous());
    // Neither the sample mode nor the contiguous box writes the tolerance back, so the
    // out-of-range 300 survives them.
    EXPECT_EQ(f.tools.wandTolerance(), 300);
}

TEST(SelectionRows, PencilSelectSizeAndInverse)
{
    RowFixture f;
    SelectionToolSettingsView row(f.tools, SelectionToolSettingsView::Kind::pencil);
    // The size is held within 1 to 128 and loses its fraction: 500 gives 128, 0 gives 1 and 12.9
    // gives 12 rather than 13.
    const struct {
        const char* typed;
        int stored;
    } typed[] = {{"500", 128}, {"0", 1}, {"12.9", 12}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        typeInto(row.sizeField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(f.tools.pencilSelectSize(), c.stored);
    }
    emit row.sizeSlider()->valueChanged(0.25);
    EXPECT_EQ(f.tools.pencilSelectSize(), 32);
    EXPECT_EQ(row.sizeField()->text(), QStringLiteral("32"));
    clickBox(row.inverse());
    EXPECT_TRUE(f.tools.inverseSelection());

    // The tip button stands for the selection pencil's own size, always a
    // square whatever shape the pencil and the brush use.
    f.tools.pencilShape.set(BrushShape::circle);
    f.tools.brushShape.set(BrushShape::diamond);
    const auto* tip = row.findChild<BrushSizeDropdown*>(QStringLiteral("brushSizeDropdown"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->preview().shape, BrushShape::square);
    EXPECT_EQ(tip->preview().size, 32);
    f.tools.pencilSelectSize.set(7);
    EXPECT_EQ(tip->preview().size, 7);
    EXPECT_EQ(tip->preview().image(), (BrushSizePreview {1, BrushShape::square}).image());

    SelectionToolSettingsView marquee(f.tools, SelectionToolSettingsView::Kind::shape);
    EXPECT_EQ(marquee.sizeSlider(), nullptr);
    EXPECT_TRUE(marquee.inverse()->isChecked()); // one shared setting
}

TEST(ShapeRows, LineWidthReadoutAndTheDisabledAntiAliasing)
{
    RowFixture f;
    LineSettingsView row(f.tools);
    // Positions are cut down, not rounded, so 0.99 still gives 19 and 20 needs the very end. The
    // lowest position gives 1, not a width of 0.
    const struct {
        double position;
        int width;
    } moves[] = {{0, 1}, {0.5, 10}, {0.99, 19}, {1, 20}};
    for (const auto& c : moves) {
        emit row.widthSlider()->valueChanged(c.position);
        EXPECT_EQ(f.tools.lineWidth(), c.width) << c.position;
    }
    EXPECT_EQ(row.widthReadout()->text(), QStringLiteral("20px"));
    f.tools.lineWidth.set(25);
    EXPECT_EQ(row.widthReadout()->text(), QStringLiteral("25px"));
    EXPECT_GT(row.widthSlider()->value(), 1);
    EXPECT_FALSE(row.antiAliasing()->isEnabled());
    EXPECT_FALSE(row.antiAliasing()->isChecked());
    f.tools.lineAntiAliasing.set(true);
    EXPECT_FALSE(row.antiAliasing()->isChecked());
}

TEST(ShapeRows, FilledHidesTheWidthGroupAndKeepsTheRadius)
{
    RowFixture f;
    ShapeToolSettingsView rect(f.tools, ShapeToolSettingsView::Shape::rectangle);
    ShapeToolSettingsView ellipse(f.tools, ShapeToolSettingsView::Shape::ellipse);
    // isVisible is false for a widget that was not shown, so both rows are shown before the
    // visibility checks below can mean anything.
    rect.show();
    ellipse.show();
    EXPECT_EQ(rect.hint()->text(), QStringLiteral("Shift = square"));
    EXPECT_EQ(ellipse.hint()->text(), QStringLiteral("Shift = circle"));
    EXPECT_EQ(ellipse.radiusSlider(), nullptr);

    emit rect.widthSlider()->valueChanged(1);
    EXPECT_EQ(f.tools.rectangleLineWidth(), 10);
    EXPECT_EQ(rect.widthReadout()->text(), QStringLiteral("10px"));
    emit rect.radiusSlider()->valueChanged(0.99);
    EXPECT_EQ(f.tools.rectangleCornerRadius(), 19);
    EXPECT_EQ(rect.radiusReadout()->text(), QStringLiteral("19"));

    clickBox(rect.filled());
    EXPECT_TRUE(f.tools.rectangleFilled());
    EXPECT_FALSE(rect.widthGroup()->isVisible());
    EXPECT_TRUE(rect.radiusSlider()->isVisible());
    EXPECT_TRUE(ellipse.widthGroup()->isVisible()) << "each shape keeps its own fill";
    clickBox(rect.filled());
    EXPECT_TRUE(rect.widthGroup()->isVisible());
    EXPECT_EQ(f.tools.rectangleLineWidth(), 10);

    emit ellipse.widthSlider()->valueChanged(0.5);
    EXPECT_EQ(f.tools.ellipseLineWidth(), 5);
    EXPECT_EQ(f.tools.rectangleLineWidth(), 10);
}

TEST(MoveRow, TargetsByLayerKindSnapThresholdAndCheckboxes)
{
    layertest::LayerSession s;
    ManualScheduler scheduler;
    // Qt needs its application object before any widget is built, and this test has no RowFixture
    // to create it.
    test::qtApp();
    ToolManager& tools = s.tools();
    MoveSettingsView row(*s.session, tools, scheduler, nullptr);
    row.show();
    emit row.targetDropdown()->selectionChosen(1);
    EXPECT_EQ(tools.moveAutoSelectTarget(), "Group");

    // Index 2 stands for "Tile" while the active layer is a tilemap. Once it isn't, the stored
    // target has no matching entry and the selection becomes -1, so code that reads it must allow
    // for that.
    row.setActiveLayerTilemap(true);
    emit row.targetDropdown()->selectionChosen(2);
    EXPECT_EQ(tools.moveAutoSelectTarget(), "Tile");
    row.setActiveLayerTilemap(false);
    EXPECT_EQ(tools.moveAutoSelectTarget(), "Tile") << "the row does not rewrite a stored target";
    EXPECT_EQ(row.targetDropdown()->selection(), -1);

    clickBox(row.snap());
    EXPECT_TRUE(tools.moveSnapToEdges());
    EXPECT_TRUE(row.threshold()->isEnabled());
    // The threshold shows its value beside its unit, and takes a typed one.
    EXPECT_EQ(row.threshold()->text(), QStringLiteral("4"));
    // Selecting the old 4 makes the typed 9 replace it instead of joining it. No Return follows:
    // the threshold is stored as the digit is typed.
    row.threshold()->lineEdit()->selectAll();
    QTest::keyClicks(row.threshold()->lineEdit(), QStringLiteral("9"));
    EXPECT_EQ(tools.moveSnapThreshold(), 9);
    tools.moveSnapThreshold.set(4);
    EXPECT_EQ(row.threshold()->text(), QStringLiteral("4"));
    clickBox(row.snap());
    EXPECT_FALSE(row.threshold()->isEnabled());
    EXPECT_EQ(tools.moveSnapThreshold(), 4);

    // Each pair ties a box to the setting it must turn on. The settings have to start false for
    // one click to give true; snap is handled above because it also enables the threshold.
    for (auto [box, setting] :
        {std::pair {row.allLayers(), &tools.moveAllLayers}, std::pair {row.autoSelect(), &tools.moveAutoSelect},
            std::pair {row.moveAlpha(), &tools.moveAlpha}, std::pair {row.weighted(), &tools.moveWeightedCenter},
            std::pair {row.distances(), &tools.moveShowEdgeDistances}}) {
        clickBox(box);
        EXPECT_TRUE((*setting)()) << box->text().toStdString();
    }
    EXPECT_EQ(
        row.alignButton(AlignDirection::left)->toolTip(), QStringLiteral("Align left edge to canvas (or selection)"));
}

TEST(MoveRow, AnAlignButtonAlignsTheActiveLayerOnce)
{
    layertest::LayerSession s;
    Artwork art = layertest::artworkWith({"A"}, 1, 8, 4);
    Trace cel;
    // The 8 by 4 cel is empty but for an opaque column at x 5, so the expected offsets can be
    // worked out by hand.
    cel.image = PixelBuffer::filled(8, 4, 0);
    for (int y = 0; y < 4; ++y) cel.image.writePixel(5, y, PixelColor {9, 9, 9, 255});
    art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
    s.load(art);
    ManualScheduler scheduler;
    test::qtApp();
    MoveSettingsView row(*s.session, s.tools(), scheduler, nullptr);
    clickBox(row.weighted());
    const std::size_t before = s.steps();
    // Centring puts the column at 8 / 2 = 4, so the cel moves by 4 - 5 = -1. The second click
    // finds it already there and must add no history step.
    row.alignButton(AlignDirection::centerH)->click();
    EXPECT_EQ(s.art().activeCelPosition(0), (Point {-1, 0}));
    row.alignButton(AlignDirection::centerH)->click();
    EXPECT_EQ(s.steps(), before + 1) << "an align that moves nothing records nothing";
    // The last column is 7 and the drawn one is 5, so the position becomes 2. It is counted from
    // the cel's origin, not from the -1 left by the centring.
    row.alignButton(AlignDirection::right)->click();
    EXPECT_EQ(s.art().activeCelPosition(0), (Point {2, 0}));
}

} // namespace
} // namespace ferno::testing
