/*
 * Sends mouse events straight to the picker's surfaces and checks the values they write and the
 * number of drags they report. Holder plays the part of the picker: its binding hands the views
 * the channels and takes back a whole new set, while hook counts drag starts and ends. Positions
 * are taken relative to the view's size and pinned to its edges, with the top of a vertical axis
 * as the high end. A drag that has started must report its end once, whether through a release,
 * hiding, destruction or a lost mouse grab.
 */
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/color/AlphaBar.h"
#include "ui/panels/color/ColorSquare2D.h"
#include "ui/panels/color/ColorWheelView.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace ferno;
using ferno::test::sendMouse;

namespace {

// The six numbers held by the test, as a picker would, and the hooks counted.
struct Holder {
    ColorChannels channels {0, 1, 1, 255, 0, 0};
    int starts = 0;
    int ends = 0;
    int writes = 0;
    ChannelBinding binding()
    {
        return {[this] { return channels; },
            [this](const ColorChannels& c) {
                channels = c;
                ++writes;
            }};
    }
    void hook(PickerSurface& view)
    {
        view.onDragStart = [this] { ++starts; };
        view.onDragEnd = [this] { ++ends; };
    }
};

// Views turn mouse positions into values by their size, so the size has to be settled before the
// first event is sent.
template <typename View> void showAt(View& view, int w, int h)
{
    view.resize(w, h);
    view.show();
    QApplication::processEvents();
}

} // namespace

TEST(PickerSurfaceViews, OneDragStartsOnceAndEndsOnceAndSticksToTheEdge)
{
    test::qtApp();
    Holder holder;
    ColorSquare2D square(holder.binding(), ColorPickerMode::red);
    holder.hook(square);
    showAt(square, 200, 100);

    sendMouse(&square, QEvent::MouseButtonPress, {100, 25});
    EXPECT_EQ(holder.starts, 1); // the press already acts
    // Half the width gives green 0.5 × 255 = 127.5; a quarter of the way down gives blue (1 −
    // 0.25) × 255 = 191.25, as blue grows upwards. Neither is rounded.
    EXPECT_EQ(holder.channels.green, 127.5);
    EXPECT_EQ(holder.channels.blue, 191.25);
    sendMouse(&square, QEvent::MouseMove, {400, -50}, Qt::NoButton);
    sendMouse(&square, QEvent::MouseMove, {-30, 300}, Qt::NoButton);
    EXPECT_EQ(holder.channels.green, 0);
    EXPECT_EQ(holder.channels.blue, 0);
    // Both axes are pinned: x to 0 and y to 1. The cursor counts y from the top, so blue 0 sits at
    // 1.
    EXPECT_EQ(square.cursor(), (PickerPoint {0, 1}));
    EXPECT_EQ(holder.starts, 1);
    EXPECT_EQ(holder.ends, 0);
    sendMouse(&square, QEvent::MouseButtonRelease, {-30, 300});
    EXPECT_EQ(holder.ends, 1);
    sendMouse(&square, QEvent::MouseButtonRelease, {-30, 300}); // a stray release ends nothing
    EXPECT_EQ(holder.ends, 1);
}

TEST(PickerSurfaceViews, DragEndsOnceWhenTheViewGoesAwayMidDrag)
{
    test::qtApp();
    Holder holder;
    {
        auto wheel = std::make_unique<ColorWheelView>(holder.binding(), ColorWheelKind::rgb);
        holder.hook(*wheel);
        showAt(*wheel, 100, 100);
        sendMouse(wheel.get(), QEvent::MouseButtonPress, {50, 50});
        EXPECT_EQ(holder.starts, 1);
    } // destroyed while the button is held
    EXPECT_EQ(holder.ends, 1);

    // The counters run on from the wheel: this drag is the second start, and the alpha bar's below
    // brings the third end.
    ColorSlider1D strip(holder.binding(), ColorPickerMode::hue);
    holder.hook(strip);
    showAt(strip, 14, 100);
    sendMouse(&strip, QEvent::MouseButtonPress, {5, 50});
    EXPECT_EQ(holder.starts, 2);
    strip.hide();
    EXPECT_EQ(holder.ends, 2);
    strip.show();
    sendMouse(&strip, QEvent::MouseButtonRelease, {5, 50});
    EXPECT_EQ(holder.ends, 2); // not ended twice

    // Reads a constant and drops its writes, since the drag hooks are all this part looks at.
    AlphaBar bar([] { return 0.0; }, [](double) {}, [] { return RGBBytes {}; });
    holder.hook(bar);
    showAt(bar, 100, 14);
    sendMouse(&bar, QEvent::MouseButtonPress, {5, 5});
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(&bar, &ungrab);
    EXPECT_EQ(holder.ends, 3);
}

TEST(PickerSurfaceViews, ModeChangeMidDragKeepsOneDrag)
{
    test::qtApp();
    Holder holder;
    ColorSquare2D square(holder.binding(), ColorPickerMode::hue);
    holder.hook(square);
    showAt(square, 100, 100);
    sendMouse(&square, QEvent::MouseButtonPress, {30, 30});
    // The button is still down here; the change of mode must neither end the drag nor let the next
    // move start a second one.
    square.setMode(ColorPickerMode::red);
    // The cursor comes from the bindings again until the next change.
    EXPECT_EQ(square.cursor(), cursorPosition(ColorPickerMode::red, holder.channels, square.tintShadeCursor()));
    sendMouse(&square, QEvent::MouseMove, {60, 60}, Qt::NoButton);
    sendMouse(&square, QEvent::MouseButtonRelease, {60, 60});
    EXPECT_EQ(holder.starts, 1);
    EXPECT_EQ(holder.ends, 1);
}

TEST(PickerSurfaceViews, PicturesResampleOnKeyChangesOnly)
{
    test::qtApp();
    Holder holder;
    holder.channels = {0.0, 0.5, 0.5, 10, 20, 30};
    ColorSquare2D square(holder.binding(), ColorPickerMode::hue);
    showAt(square, 200, 150);
    square.repaint();
    EXPECT_EQ(square.picture().renderCount(), 1);
    EXPECT_EQ(square.picture().image().size(), QSize(100, 75));
    // Negative zero compares equal to 0.0 though its bits differ, so a key compared by its bits
    // would render the picture a second time.
    holder.channels.hue = -0.0; // the same key
    holder.channels.saturation = 0.9; // a channel the square itself spans
    square.repaint();
    square.resize(300, 300); // a new size alone keeps the picture
    square.repaint();
    EXPECT_EQ(square.picture().renderCount(), 1);
    holder.channels.hue = 0.4;
    square.repaint();
    EXPECT_EQ(square.picture().renderCount(), 2);

    ColorWheelView wheel(holder.binding(), ColorWheelKind::ryb, ColorHarmony::triadic);
    showAt(wheel, 120, 120);
    EXPECT_EQ(wheel.renderCount(), 1);
    sendMouse(&wheel, QEvent::MouseButtonPress, {100, 40});
    sendMouse(&wheel, QEvent::MouseButtonRelease, {100, 40});
    holder.channels.brightness = 0.2;
    wheel.repaint();
    EXPECT_EQ(wheel.renderCount(), 1); // colour changes cost no rendering
    // The triadic harmony shows three markers; the normal map set below shows one, though the
    // harmony itself is not changed.
    EXPECT_EQ(wheel.markers().size(), 3u);
    wheel.setKind(ColorWheelKind::normalMap);
    EXPECT_EQ(wheel.renderCount(), 2);
    EXPECT_EQ(wheel.markers().size(), 1u);
}

TEST(PickerSurfaceViews, AlphaBarMapsHalfWidthAndPins)
{
    test::qtApp();
    double alpha = 0;
    AlphaBar bar([&] { return alpha; }, [&](double a) { alpha = a; }, [] { return RGBBytes {255, 0, 0}; });
    showAt(bar, 200, 14);
    // 100 of 200 across gives 0.5 × 255 = 127.5, kept as a fraction.
    sendMouse(&bar, QEvent::MouseButtonPress, {100, 7});
    EXPECT_EQ(alpha, 127.5);
    sendMouse(&bar, QEvent::MouseMove, {-80, 7}, Qt::NoButton);
    EXPECT_EQ(alpha, 0);
    sendMouse(&bar, QEvent::MouseMove, {900, 40}, Qt::NoButton); // still follows outside the bar
    EXPECT_EQ(alpha, 255);
    // At full alpha the thumb's offset stops 8 short of the bar's width of 200.
    EXPECT_EQ(bar.thumbOffset(), 192);
    sendMouse(&bar, QEvent::MouseButtonRelease, {900, 40});
}

TEST(PickerSurfaceViews, BrightnessBarAndStripWriteTheirChannel)
{
    test::qtApp();
    Holder holder;
    WheelBrightnessBar bar(holder.binding());
    showAt(bar, 14, 100);
    // A quarter of the way down from the top: 1 − 25 / 100 = 0.75.
    sendMouse(&bar, QEvent::MouseButtonPress, {5, 25});
    EXPECT_EQ(holder.channels.brightness, 0.75);
    sendMouse(&bar, QEvent::MouseButtonRelease, {5, 25});

    ColorSlider1D strip(holder.binding(), ColorPickerMode::green);
    showAt(strip, 14, 100);
    // Above the strip, so the position is pinned to the top, which is the full 255 for green and
    // thumb position 0.
    sendMouse(&strip, QEvent::MouseButtonPress, {5, -20});
    EXPECT_EQ(holder.channels.green, 255);
    EXPECT_EQ(strip.thumbPosition(), 0);
    sendMouse(&strip, QEvent::MouseButtonRelease, {5, -20});
}
