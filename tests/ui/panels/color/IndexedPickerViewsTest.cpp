/*
 * Tests three picker views that offer fixed choices: palette swatches, a colour square divided
 * into palette zones, and columns of gray steps. Each view reads and writes its value through
 * callbacks, so the tests bind them to local variables and check those after sending mouse events.
 * No scheduler is involved, and a write is visible as soon as sendMouse() returns.
 */
#include "libraries/PaletteManager.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/color/IndexedPickerViews.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace ferno;
using ferno::test::sendMouse;

namespace {

void click(QWidget* w, QPointF at)
{
    sendMouse(w, QEvent::MouseButtonPress, at);
    sendMouse(w, QEvent::MouseButtonRelease, at);
}

} // namespace

// Clicks must write the stored colour with its alpha, and do so again when it is already selected.
// The outline marks each palette entry equal to the selected colour, so a duplicate lights up in
// both places.
TEST(CompactPalettePicker, ClickWritesTheSwatchWithAlphaAndOutlinesDuplicates)
{
    test::qtApp();
    PaletteManager manager;
    const PixelColor translucent {10, 20, 30, 128};
    const PixelColor dup {200, 0, 0, 255};
    manager.addPalette(Palette("Picks", {dup, translucent, Palette::emptySlotColor, dup}));
    PixelColor selected {0, 0, 0, 255};
    int writes = 0;
    CompactPalettePicker picker(manager, [&] { return selected; },
        [&](PixelColor c) {
            selected = c;
            ++writes;
        },
        18);
    picker.show();
    QApplication::processEvents();
    // cells() lists palette indices, while cellRect() takes a position in that list. The two agree
    // up to position 1 and part at the empty slot, where position 2 is palette index 3.
    ASSERT_EQ(picker.cells(), (std::vector<int> {0, 1, 3})); // the empty slot is no swatch
    EXPECT_EQ(picker.width(), 200);

    click(&picker, picker.cellRect(1).center());
    EXPECT_EQ(selected, translucent);
    EXPECT_EQ(writes, 1);
    click(&picker, picker.cellRect(1).center()); // the same colour again
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(selected, translucent);

    click(&picker, picker.cellRect(2).center()); // the cell after the slot is index 3
    EXPECT_EQ(selected, dup);
    EXPECT_EQ(picker.outlinedIndices(), (std::vector<int> {0, 3}));
    // The variable changes with no call to the picker, and outlinedIndices() still sees it,
    // because it asks the getter each time.
    selected = {200, 0, 0, 254}; // alpha counts
    EXPECT_TRUE(picker.outlinedIndices().empty());

    // It follows the manager: a palette without colours says so.
    manager.addPalette(Palette("Empty", {}));
    // A newly added palette becomes the one shown, with no event turn needed. A palette holding
    // nothing but an empty slot counts as having no colours, just like an empty one.
    EXPECT_TRUE(picker.showsNoPalette());
    manager.addPalette(Palette("Slots", {Palette::emptySlotColor}));
    EXPECT_TRUE(picker.showsNoPalette());
    manager.addPalette(Palette("Grown", std::vector<PixelColor>(25, dup)));
    EXPECT_EQ(picker.cells().size(), 25u);
    // Rows are 18 high with 1 between them: 3 * 18 + 2 = 56.
    EXPECT_EQ(picker.height(), 3 * 19 - 1); // rows of 10, 10 and 5
}

// Positions snap to the centre of the palette zone under the pointer. The palette is white, red
// and black at indices 0, 1 and 2, and the zone centres are looked up by the same indices.
TEST(IndexedColorSquare2D, DragJumpsBetweenZoneCentresAndSkipsTheSelectedMarker)
{
    test::qtApp();
    // The channels start on red while the selected colour is white, so the first cursor check
    // shows that the cursor follows the selection and not the channels.
    ColorChannels channels {0, 1, 1, 255, 0, 0};
    PixelColor selected {255, 255, 255, 255};
    IndexedColorSquare2D square({[&] { return channels; }, [&](const ColorChannels& c) { channels = c; }},
        [&] { return selected; }, ColorPickerMode::hue);
    square.setPalette({{255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}});
    square.resize(90, 90);
    square.show();
    QApplication::processEvents();
    const IndexedZoneMap map = square.zoneMap();
    // Shown: the cursor sits on the selected colour's zone.
    EXPECT_EQ(square.cursor(), (PickerPoint {map.zoneCenters[0]->first, map.zoneCenters[0]->second}));
    sendMouse(&square, QEvent::MouseButtonPress, {89, 1}); // top right: pure red
    EXPECT_EQ(square.cursor(), (PickerPoint {map.zoneCenters[1]->first, map.zoneCenters[1]->second}));
    EXPECT_DOUBLE_EQ(channels.saturation, map.zoneCenters[1]->first);
    // A y of 300 lies far outside the 90 point square and is held to the bottom edge, where the
    // zone is black.
    sendMouse(&square, QEvent::MouseMove, {45, 300}, Qt::NoButton); // below the square: black
    EXPECT_EQ(square.cursor(), (PickerPoint {map.zoneCenters[2]->first, map.zoneCenters[2]->second}));
    sendMouse(&square, QEvent::MouseButtonRelease, {45, 300});
    EXPECT_EQ(square.cache().builds(), 1); // picks reuse the map
}

// Dragging maps height to a gray level, 0 at the bottom and 1 at the top, in the steps of the
// column that was pressed.
TEST(GrayscalePanel, ColumnsSnapToTheirOwnSteps)
{
    test::qtApp();
    double level = 0.5;
    GrayscalePanel panel([&] { return level; }, [&](double v) { level = v; }, grayscaleBands);
    panel.resize(240, 200);
    panel.show();
    QApplication::processEvents();
    ASSERT_EQ(panel.columns().size(), 6u);
    GrayscaleBandView* eight = panel.columns().back();
    EXPECT_EQ(eight->steps(), 8);
    // Far below the 200 high panel, so the level stops at 0 instead of running past it.
    sendMouse(eight, QEvent::MouseButtonPress, {5, 1000});
    EXPECT_EQ(level, 0);
    sendMouse(eight, QEvent::MouseMove, {5, 0}, Qt::NoButton);
    EXPECT_EQ(level, 1);
    sendMouse(eight, QEvent::MouseButtonRelease, {5, 0});
    EXPECT_TRUE(eight->marker().onStep);
    // Rows count from the top, so level 1 is row 0.
    EXPECT_EQ(eight->marker().row, 0);
}
