/*
 * Checks the zoom, hand and eyedropper rows against the tool manager and canvas model they are
 * bound to, in both directions: a click or typed value must reach the model, and a change in the
 * model must show in the row. Zoom changes made through the rows arrive by way of the scheduler,
 * so the tests call settle() before they read the zoom level. The zoom and hand rows also have to
 * work with a null canvas.
 */
#include "ui/toolbar/ViewToolRows.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "tools/ModifierFlags.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct RowsFixture : editortest::EditorFixture {
    RowsFixture()
    {
        test::qtApp();
        // A 64 by 32 canvas in an 880 by 480 view; the zoom expected from Fit depends on these
        // four numbers.
        canvas.documentCanvasSize = Size {64, 32};
        canvas.canvasViewSize = Size {880, 480};
    }
    void settle() { env.scheduler.advance(1.0); }
};

TEST(ViewToolRowsTest, ZoomModeButtonsFollowTheStoredModeAndAlt)
{
    RowsFixture f;
    ZoomSettingsView row(f.tools, &f.canvas);
    EXPECT_TRUE(row.inButton()->isOn());
    EXPECT_FALSE(row.outButton()->isOn());
    // Alt swaps only which button looks pressed; the stored mode stays "In".
    f.tools.currentModifierFlags.set(ModifierFlags::option);
    EXPECT_TRUE(row.outButton()->isOn());
    EXPECT_FALSE(row.inButton()->isOn());
    // A click while Alt is held still stores the clicked mode.
    QTest::mouseClick(row.inButton(), Qt::LeftButton);
    EXPECT_EQ(f.tools.zoomMode.get(), "In");
    EXPECT_EQ(f.tools.zoomTool.mode, "In");
    // Alt is released first, so that the lit button shows the stored mode again.
    f.tools.currentModifierFlags.set(0);
    QTest::mouseClick(row.outButton(), Qt::LeftButton);
    EXPECT_EQ(f.tools.zoomTool.mode, "Out");
    EXPECT_TRUE(row.outButton()->isOn());
}

TEST(ViewToolRowsTest, PercentFieldShowsTheZoomAndTypedValuesClampToItsRange)
{
    RowsFixture f;
    ZoomSettingsView row(f.tools, &f.canvas);
    f.canvas.setDisplayZoomLevel(2.5);
    EXPECT_EQ(row.percentField()->lineEdit()->text(), "250");
    // Showing the zoom does not write it back.
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 1);

    QLineEdit* edit = row.percentField()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // 5 percent is below the field's minimum of 10, so the field shows 10 and the canvas goes to
    // 0.1.
    QTest::keyClicks(edit, "5");
    QTest::keyClick(edit, Qt::Key_Return);
    f.settle();
    EXPECT_EQ(row.percentField()->value(), 10);
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 0.1);

    QTest::mouseClick(row.findChild<SettingsBarButton*>("Fit"), Qt::LeftButton);
    f.settle();
    // At 12.5 the canvas measures 800 by 400, which leaves 80 of the view free on each axis.
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 12.5);
    QTest::mouseClick(row.findChild<SettingsBarButton*>("Actual"), Qt::LeftButton);
    f.settle();
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 1);
}

TEST(ViewToolRowsTest, WithoutACanvasTheZoomRowShows100AndDoesNothing)
{
    RowsFixture f;
    ZoomSettingsView row(f.tools, nullptr);
    EXPECT_EQ(row.percentField()->lineEdit()->text(), "100");
    // Nothing is checked after this click or the next: the test passes if both return without
    // touching the null canvas.
    QTest::mouseClick(row.findChild<SettingsBarButton*>("Fill"), Qt::LeftButton);
    HandSettingsView hand(nullptr);
    QTest::mouseClick(hand.findChild<SettingsBarButton*>("Re-center"), Qt::LeftButton);
}

TEST(ViewToolRowsTest, HandRecentersThePan)
{
    RowsFixture f;
    HandSettingsView row(&f.canvas);
    auto* button = row.findChild<SettingsBarButton*>("Re-center");
    EXPECT_EQ(button->toolTip(), "Reset pan and zoom to 100%");
    f.canvas.panOffset = Size {30, 12};
    f.canvas.zoomLevel = 3;
    QTest::mouseClick(button, Qt::LeftButton);
    // The pan is reset by the click itself, while the zoom is read only after settle().
    EXPECT_EQ(f.canvas.panOffset, (Size {0, 0}));
    f.settle();
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 1);
}

TEST(ViewToolRowsTest, EyedropperSampleModeIsBound)
{
    RowsFixture f;
    EyedropperSettingsView row(f.tools, f.env.scheduler);
    EXPECT_EQ(row.dropdown()->selection(), 2); // "All"
    // Emitting the signal stands for a menu pick, so no popover has to open. Rows 0, 1 and 2 are
    // "This Layer", "Selected" and "All".
    emit row.dropdown()->selectionChosen(1);
    EXPECT_EQ(f.tools.eyedropperSampleMode.get(), "Selected");
    // The flag is off for "This Layer" only; "Selected" sets it too, so the flag alone cannot tell
    // the two wider modes apart.
    EXPECT_TRUE(f.tools.eyedropperTool.sampleAllLayers);
    emit row.dropdown()->selectionChosen(0);
    EXPECT_EQ(f.tools.eyedropperSampleMode.get(), "This Layer");
    EXPECT_FALSE(f.tools.eyedropperTool.sampleAllLayers);
    // The other direction: a mode stored from outside moves the dropdown.
    f.tools.eyedropperSampleMode.set("All");
    EXPECT_EQ(row.dropdown()->selection(), 2);
}

} // namespace
} // namespace ferno
