/*
 * Drives a colour swatch that opens a picker dialog, and a pair of foreground and background
 * squares, with synthetic mouse events, and checks what reaches the bound colours. SwatchRig owns
 * the colour and lends it to the swatch through a getter and a setter, so a test reads the outcome
 * from the rig. A press on the swatch opens the dialog; after a drag on its main surface the test
 * runs the manual scheduler's pending work before it compares colours. Closing the dialog takes
 * the picker away, so square() is for use while it is open.
 */
#include "base/ManualScheduler.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/color/ColorSquare2D.h"
#include "ui/panels/color/CompactColorSwatches.h"
#include "ui/panels/color/InlineColorSwatch.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace ferno {
namespace {

using test::sendMouse;

// The lambdas handed to the swatch capture this, so a rig has to stay where it was built; the
// tests keep it as a local and neither copy nor move it.
struct SwatchRig {
    ManualScheduler scheduler;
    PixelColor color {10, 200, 30, 255};
    int closed = 0;
    std::unique_ptr<QWidget> window;
    InlineColorSwatch* swatch = nullptr;

    explicit SwatchRig(InlineColorSwatch::Options options = {})
    {
        test::qtApp();
        AppSettings::shared().setColorPickerAreaStyle("square");
        window = std::make_unique<QWidget>();
        // Replaces any onClosed a test put into its options, so closed counts in every rig.
        options.onClosed = [this] { ++closed; };
        swatch = new InlineColorSwatch(scheduler,
            PickerColorBinding {[this] { return color; }, [this](PixelColor c) { color = c; }, nullptr},
            std::move(options), window.get());
        window->show();
        QApplication::processEvents();
    }
    ~SwatchRig()
    {
        window.reset();
        // Deleting the window can leave objects waiting on deleteLater; they are flushed here,
        // while color and closed still exist for the lambdas that point at them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void click() { sendMouse(swatch, QEvent::MouseButtonPress, {3, 3}); }
    PickerSurface* square() { return swatch->picker()->mainSurface(); }
};

TEST(InlineColorSwatch, ApplyKeepsThePickedColour)
{
    SwatchRig rig;
    rig.click();
    ASSERT_TRUE(rig.swatch->pickerDialog());
    EXPECT_EQ(rig.swatch->pickerDialog()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(rig.swatch->picker()->model().colorMode(), ColorMode::rgba);
    // Without a manager the picker offers the swatch's own palettes.
    EXPECT_NE(&rig.swatch->paletteManager(), nullptr);
    // Holds because the rig set the area style to "square" before the picker was opened.
    ASSERT_NE(dynamic_cast<ColorSquare2D*>(rig.square()), nullptr);
    test::drag(rig.square(), {5, 5}, {{60, 30}});
    rig.scheduler.runPending();
    const PixelColor picked = rig.color;
    EXPECT_NE(picked, (PixelColor {10, 200, 30, 255}));
    rig.swatch->applyButton()->click();
    EXPECT_FALSE(rig.swatch->pickerDialog());
    EXPECT_EQ(rig.color, picked);
    EXPECT_EQ(rig.closed, 1);
}

TEST(InlineColorSwatch, ClosingMidDragEndsTheDragAndKeepsTheColour)
{
    SwatchRig rig;
    rig.click();
    int starts = 0, ends = 0;
    PickerSurface* square = rig.square();
    square->onDragStart = [&] { ++starts; };
    square->onDragEnd = [&] { ++ends; };
    sendMouse(square, QEvent::MouseButtonPress, {40, 40});
    // No release follows: the dialog is rejected with the button still held, so the end of the
    // drag has to be reported by the closing itself.
    sendMouse(square, QEvent::MouseMove, {50, 20}, Qt::NoButton);
    rig.scheduler.runPending();
    const PixelColor dragged = rig.color;
    rig.swatch->pickerDialog()->reject();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(rig.swatch->picker());
    // A second run after closing would expose a late write that still reached the binding.
    rig.scheduler.runPending();
    EXPECT_EQ(rig.color, dragged);
    EXPECT_EQ(rig.closed, 1);
}

TEST(InlineColorSwatch, TheDocumentModeAndManagerAreUsedWhenGiven)
{
    PaletteManager palettes;
    InlineColorSwatch::Options options;
    options.paletteManager = &palettes;
    options.documentColorMode = ColorMode::grayscale;
    SwatchRig rig(options);
    rig.click();
    EXPECT_EQ(&rig.swatch->paletteManager(), &palettes);
    EXPECT_EQ(rig.swatch->picker()->model().colorMode(), ColorMode::grayscale);
}

TEST(InlineColorSwatch, ATransparentColourShowsOnlyTheCheckerboard)
{
    SwatchRig rig;
    // Set after the window is shown; grab() renders the swatch afresh and so reads this value
    // through the getter. Painted opaque, it would give red 255 against green 0 and break the
    // equalities below.
    rig.color = {255, 0, 0, 0};
    const QImage shot = rig.swatch->grab().toImage();
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(middle.red(), middle.green()); // grey squares, no red
    EXPECT_EQ(middle.green(), middle.blue());
}

TEST(CompactColorSwatches, WithoutTheBindingClicksDoNothingAndTheForegroundIsEdited)
{
    test::qtApp();
    PixelColor fg {255, 0, 0, 255}, bg {0, 0, 255, 255};
    int swaps = 0;
    CompactColorSwatches::Actions actions;
    actions.onSwap = [&] { ++swaps; };
    CompactColorSwatches pair(PickerColorBinding {[&] { return fg; }, [&](PixelColor c) { fg = c; }, nullptr},
        PickerColorBinding {[&] { return bg; }, [&](PixelColor c) { bg = c; }, nullptr}, actions, false);
    pair.show();
    QApplication::processEvents();
    EXPECT_FALSE(pair.foregroundField());
    sendMouse(pair.squares(), QEvent::MouseButtonPress, pair.backgroundSquare().bottomRight() - QPoint(2, 2));
    EXPECT_FALSE(pair.editsBackground());
    // The foreground square's border is the white one.
    const QImage shot = pair.squares()->grab().toImage();
    const QPoint border = pair.foregroundSquare().topLeft() + QPoint(pair.foregroundSquare().width() / 2, 0);
    EXPECT_EQ(shot.pixelColor(border), QColor(Qt::white));
    sendMouse(pair.swapButton(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(swaps, 1);
}

} // namespace
} // namespace ferno
