/*
 * Exercises CompactColorPicker on its own, bound to a tool manager's foreground colour through a
 * getter, a setter and a change signal. Mouse and key events go in at the widgets, and results are
 * read from the tool manager and the harness's history. Deferred picker work sits on a
 * ManualScheduler, so tests call runPending() or advance() before checking it. Preference changes
 * instead take effect on the next Qt turn. The settings are shared by the process, so a test that
 * changes them puts them back.
 */
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/color/ColorSquare2D.h"
#include "ui/panels/color/ColorWheelView.h"
#include "ui/panels/color/CompactColorPicker.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace ferno;
using ferno::test::sendMouse;

namespace {

// A picker bound to a tool hub's foreground colour, as the Color panel binds it.
struct PickerRig {
    // The picker is declared last and so destroyed first, while the tool manager, palettes,
    // scheduler and notification center it was given still exist. The tool manager in turn goes
    // before the harness whose history it points to.
    ferno::testing::ToolHarness h;
    std::unique_ptr<ToolManager> tm;
    PaletteManager palettes;
    ManualScheduler scheduler;
    NotificationCenter center;
    std::unique_ptr<CompactColorPicker> picker;

    explicit PickerRig(CompactColorPickerOptions options = {})
    {
        // Set before the picker is built, since the main surface follows this preference and the
        // drag tests need the square.
        AppSettings::shared().setColorPickerAreaStyle("square");
        tm = std::make_unique<ToolManager>(ToolManager::Services {&h.settings(), &h.mainQueue(), {}});
        // Colour steps land in the harness's history, which is what steps() reads.
        tm->historyManager = &h.history();
        tm->artworkProvider = [this] { return std::optional<Artwork>(h.artwork()); };
        tm->setForegroundColor({255, 0, 0, 255});
        // Tests start from red with an empty history, so the entries they count are their own.
        h.history().clear();
        // Overwrites any tool manager the caller put in the options; the rig's own is the one the
        // binding uses.
        options.toolManager = tm.get();
        picker = makePicker(options);
    }
    // Builds and shows a picker on the rig's existing tool manager, so a test can open a second
    // one after closing the first. The binding captures a raw pointer to that manager, which
    // therefore must outlive the picker.
    std::unique_ptr<CompactColorPicker> makePicker(CompactColorPickerOptions options)
    {
        ToolManager* m = tm.get();
        auto p = std::make_unique<CompactColorPicker>(scheduler,
            PickerColorBinding {[m] { return m->foregroundColor(); }, [m](PixelColor c) { m->setForegroundColor(c); },
                &m->foregroundColorChanged()},
            palettes, options);
        p->setNotificationCenter(center);
        p->show();
        QApplication::processEvents();
        return p;
    }
    const std::vector<HistoryEntry>& steps() { return h.history().entries(); }
};

} // namespace

// One press, eight moves from x = 20 to 90 and a release give one history entry. The scheduler
// runs after each event, so a step recorded per move could not hide behind a single flush.
TEST(CompactColorPicker, ASquareDragIsOneForegroundStep)
{
    test::qtApp();
    PickerRig rig;
    auto* square = rig.picker->mainSurface();
    ASSERT_NE(dynamic_cast<ColorSquare2D*>(square), nullptr);
    sendMouse(square, QEvent::MouseButtonPress, {10, 10});
    rig.scheduler.runPending();
    for (int x = 20; x < 100; x += 10) {
        sendMouse(square, QEvent::MouseMove, {double(x), 30}, Qt::NoButton);
        rig.scheduler.runPending();
    }
    sendMouse(square, QEvent::MouseButtonRelease, {100, 30});
    rig.scheduler.runPending();
    ASSERT_EQ(rig.steps().size(), 1u);
    EXPECT_EQ(rig.steps()[0].actionName, "Set Foreground Color");
    EXPECT_NE(rig.tm->foregroundColor(), (PixelColor {255, 0, 0, 255}));
}

// A drag can end without a release in two ways: the picker is destroyed, or its area is rebuilt.
// Both must record the pending step and clear the tool manager's drag state, or later colour
// changes would go unrecorded.
TEST(CompactColorPicker, DestroyedOrRebuiltMidDragStillEndsTheDrag)
{
    test::qtApp();
    PickerRig rig;
    sendMouse(rig.picker->mainSurface(), QEvent::MouseButtonPress, {10, 10});
    rig.scheduler.runPending();
    rig.picker.reset(); // closed while the button is held
    rig.scheduler.runPending();
    ASSERT_EQ(rig.steps().size(), 1u); // the drag ended, so its one step is there
    // A later colour change records its own step again: the drag flag is off.
    // (Plain colour changes record through the gradient's stops, which the
    // harness starts without.)
    rig.tm->gradientTool.gradientColors.set({rig.tm->foregroundColor(), rig.tm->backgroundColor()});
    rig.tm->setForegroundColor({1, 2, 3, 255});
    // One step from the ended drag and one from the plain colour change.
    EXPECT_EQ(rig.steps().size(), 2u);

    rig.picker = rig.makePicker({.toolManager = rig.tm.get()});
    // The second half counts from here, since the history still holds the steps of the first.
    const auto count = rig.steps().size();
    sendMouse(rig.picker->alphaSurface(), QEvent::MouseButtonPress, {10, 5});
    rig.scheduler.runPending();
    EXPECT_EQ(rig.steps().size(), count); // still dragging: nothing recorded yet
    rig.picker->setColorMode(ColorMode::grayscale); // the area is rebuilt under the drag
    rig.scheduler.runPending();
    EXPECT_EQ(rig.picker->arrangement(), PickerArrangement::grayscale);
    EXPECT_EQ(rig.steps().size(), count + 1);
    rig.tm->setForegroundColor({9, 9, 9, 255});
    // The rebuild added one step for the alpha drag, and this plain change adds the next, which
    // shows that the drag is over.
    EXPECT_EQ(rig.steps().size(), count + 2);
}

TEST(CompactColorPicker, EyedropperTwiceRestoresTheToolAndKeepsTheColour)
{
    test::qtApp();
    PickerRig rig;
    Tool* before = &rig.tm->currentTool();
    const PixelColor colour = rig.tm->foregroundColor();
    // The argument says whether a pick is already running: false here, which switches to the
    // eyedropper, and true on the second call, which cancels and brings back the earlier tool.
    rig.picker->toggleEyedropperPick(rig.tm->isPickingColorFromPanel());
    EXPECT_EQ(&rig.tm->currentTool(), static_cast<Tool*>(&rig.tm->eyedropperTool));
    EXPECT_EQ(rig.picker->eyedropperButton()->toolTip(), "Cancel color pick");
    rig.picker->toggleEyedropperPick(rig.tm->isPickingColorFromPanel());
    EXPECT_EQ(&rig.tm->currentTool(), before);
    EXPECT_EQ(rig.tm->foregroundColor(), colour);
    EXPECT_EQ(rig.picker->eyedropperButton()->toolTip(), "Pick color from canvas");
}

// With onEyedropperPick set, a picked colour goes to that callback in place of the foreground or
// background.
TEST(CompactColorPicker, AnOverridePickChangesNeitherColour)
{
    test::qtApp();
    std::optional<PixelColor> picked;
    CompactColorPickerOptions options;
    options.onEyedropperPick = [&](PixelColor c) { picked = c; };
    PickerRig rig(options);
    const PixelColor fg = rig.tm->foregroundColor(), bg = rig.tm->backgroundColor();
    rig.picker->toggleEyedropperPick(false);
    // Calls the eyedropper's callback directly, standing in for a click on the canvas. Delivering
    // the colour also ends the pick.
    rig.tm->eyedropperTool.onColorPicked(PixelColor {7, 8, 9, 255});
    EXPECT_EQ(picked, (PixelColor {7, 8, 9, 255}));
    EXPECT_EQ(rig.tm->foregroundColor(), fg);
    EXPECT_EQ(rig.tm->backgroundColor(), bg);
    EXPECT_FALSE(rig.tm->isPickingColorFromPanel());

    // A pick still running when the picker goes away ends with it.
    rig.picker->toggleEyedropperPick(false);
    rig.picker.reset();
    EXPECT_FALSE(rig.tm->isPickingColorFromPanel());
}

TEST(CompactColorPicker, ALetterShowsNumbersOnlyAndPostsOneWarning)
{
    test::qtApp();
    PickerRig rig;
    std::vector<std::string> objects;
    // The returned observation is held for the length of the test so the handler keeps receiving
    // warnings. One entry in the list means one warning for the one key press.
    auto observation = rig.center.observe("panelWarning", [&](const Notification& n) {
        objects.push_back(n.info<std::string>("object").value_or(""));
        EXPECT_EQ(n.info<std::string>("message"), "Numbers only");
    });
    QLineEdit* red = rig.picker->field(ColorField::red);
    ASSERT_NE(red, nullptr);
    red->setFocus();
    red->setText("12");
    // QLineEdit::setText() does not emit textEdited, so the model is given the same text by hand.
    rig.picker->model().editText(ColorField::red, "12");
    // Puts the cursor at the end, where an accepted letter would give 12a.
    red->setCursorPosition(2);
    test::sendKey(red, Qt::Key_A, "a");
    EXPECT_EQ(red->text(), "12");
    EXPECT_EQ(objects, (std::vector<std::string> {"Color Picker"}));
    EXPECT_FALSE(rig.picker->warningLabel()->isHidden());
    // The label's timeout runs on the manual scheduler, so the test moves the clock and does not
    // wait.
    rig.scheduler.advance(1.5);
    EXPECT_TRUE(rig.picker->warningLabel()->isHidden());

    // Escape ends editing and applies nothing.
    test::sendKey(red, Qt::Key_Escape);
    EXPECT_FALSE(red->hasFocus());
    rig.scheduler.runPending();
    EXPECT_TRUE(rig.steps().empty());
}

TEST(CompactColorPicker, PickerTypeFollowsThePreference)
{
    test::qtApp();
    PickerRig rig;
    EXPECT_EQ(rig.picker->arrangement(), PickerArrangement::square);
    AppSettings::shared().setColorPickerAreaStyle("rybWheel");
    AppSettings::shared().setColorWheelHarmony("triadic");
    // Both preferences are written before this turn, so the rebuilt wheel has to pick up its kind
    // and its harmony together.
    QApplication::processEvents(); // the area is rebuilt on the next turn
    EXPECT_EQ(rig.picker->arrangement(), PickerArrangement::wheel);
    auto* wheel = dynamic_cast<ColorWheelView*>(rig.picker->mainSurface());
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->kind(), ColorWheelKind::ryb);
    EXPECT_EQ(wheel->harmony(), ColorHarmony::triadic);
    AppSettings::shared().setColorPickerAreaStyle("square");
    // PickerRig resets the area style but not the harmony, so leaving triadic here would carry
    // over into later tests.
    AppSettings::shared().setColorWheelHarmony("none");
    QApplication::processEvents();
    EXPECT_EQ(rig.picker->arrangement(), PickerArrangement::square);
    rig.picker->setSidebarWidth(100);
    // The picker takes the sidebar width less 20, held between 138 and 418. A sidebar of 100 would
    // give 80 and is raised to 138; one of 500 would give 480 and is cut to 418.
    EXPECT_EQ(rig.picker->width(), 138);
    // 138 less 18 for the bar and the gap.
    EXPECT_EQ(rig.picker->mainSurface()->width(), 120);
    rig.picker->setSidebarWidth(500);
    EXPECT_EQ(rig.picker->width(), 418);
}

// The bar beside the square and the gap between them come from the
// options: the square takes what is left of the width, the picker the rest.
TEST(CompactColorPicker, TheBarWidthAndGapShapeTheArea)
{
    test::qtApp();
    struct Case {
        double bar, gap, side, width;
    };
    // A column of 300: 300 - 20 - bar - gap for the square.
    for (const Case c : {Case {14, 4, 262, 280}, Case {20, 8, 252, 280}, Case {10, 0, 270, 280}}) {
        SCOPED_TRACE(c.bar);
        CompactColorPickerOptions options;
        options.sidebarWidth = 300;
        options.barWidth = c.bar;
        options.gap = c.gap;
        PickerRig rig(options);
        PickerSurface* square = rig.picker->mainSurface();
        PickerSurface* bar = rig.picker->barSurface();
        ASSERT_TRUE(square && bar);
        EXPECT_EQ(square->width(), int(c.side));
        EXPECT_EQ(bar->width(), int(c.bar));
        // The square's side sets the bar's height, so a wider bar or gap also makes the bar
        // shorter.
        EXPECT_EQ(bar->height(), int(c.side));
        EXPECT_EQ(bar->x() - (square->x() + square->width()), int(c.gap));
        EXPECT_EQ(rig.picker->width(), int(c.width));
        // The alpha strip spans the square, the gap and the bar together.
        EXPECT_EQ(rig.picker->alphaSurface()->width(), int(c.width));
    }
}
