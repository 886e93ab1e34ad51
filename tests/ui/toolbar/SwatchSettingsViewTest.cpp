/*
 * Exercises the swatch tool's settings row inside a toolbar: which actions are enabled, how
 * choices reach the tool, and how the strip of collected swatches answers clicks, menu choices and
 * handle drags. The fixture makes the swatch tool current, which brings up the row; the tests then
 * change the collection through the tool manager or send mouse events to the strip. The last test
 * follows the swatches on into the active palette, the history and the shade ramp.
 */
#include "ToolbarTestSupport.h"

#include "editor/EditorSession.h"
#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "shell/PaletteLibrary.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/MenuViews.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/SettingsBarButton.h"
#include "ui/toolbar/SwatchSettingsView.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno {
namespace {

PixelColor grey(int v)
{
    return PixelColor {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
}

void press(QWidget* target, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    Qt::MouseButton button = Qt::LeftButton)
{
    // In Qt a release event names the button that went up in button() but no longer lists it in
    // buttons(), so the held set is empty then.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(target, &event);
}

void click(QWidget* target, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(target, QEvent::MouseButtonPress, at, modifiers);
    press(target, QEvent::MouseButtonRelease, at, modifiers);
}

// Select the swatch tool before calling row(): it looks the view up in the bar's current row on
// every call and gives null if that row has none, and strip() and slot() count on it being there.
struct SwatchRowFixture : toolbartest::BarHarness {
    SwatchRowFixture()
        : BarHarness(standardToolOptionsRows())
    {
        bar->resize(1500, bar->height());
        tools().setCurrentTool(tools().swatchTool);
        settle();
    }
    PaletteManager& palettes() { return session->palettes().manager(); }
    SwatchSettingsView* row() { return bar->currentRow()->findChild<SwatchSettingsView*>(); }
    SwatchStripView* strip() { return row()->strip(); }
    QPointF slot(int p) { return strip()->slotRect(p).center(); }
};

TEST(SwatchSettingsView, RowShowsTheCollectionAndEnablesTheActionsThatNeedIt)
{
    SwatchRowFixture f;
    SwatchSettingsView* row = f.row();
    ASSERT_NE(row, nullptr);
    std::vector<QString> order;
    // Layout items that are not widgets are skipped, but widgets without a name stay in as empty
    // strings, so the expected list also fixes where they stand between the named controls.
    for (int i = 0; i < row->layout()->count(); ++i)
        if (QWidget* w = row->layout()->itemAt(i)->widget()) order.push_back(w->objectName());
    EXPECT_EQ(order,
        (std::vector<QString> {"swatchAreaSize", "", "swatchSampleMode", "", "swatchCount", "swatchStrip",
            "Create Ramp", "swatchSortBy", "", "swatchTolerance", "Limit", "", "Palette From Swatches",
            "Add to Palette", "Clear"}));
    EXPECT_EQ(row->createRamp()->toolTip(), "Create a ramp from collected swatches");
    EXPECT_EQ(row->clear()->toolTip(), "Clear all collected swatches");

    // Empty: the palette actions are off, "Limit" and "Clear" stay on.
    EXPECT_EQ(row->count()->text(), " 0");
    for (SettingsBarButton* b : {row->createRamp(), row->paletteFromSwatches(), row->addToPalette()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(row->limit()->isEnabled());
    EXPECT_TRUE(row->clear()->isEnabled());

    f.tools().swatchColors.set({grey(1), grey(2), grey(3), grey(4), grey(5)});
    EXPECT_EQ(row->count()->text(), " 5");
    for (SettingsBarButton* b : {row->createRamp(), row->paletteFromSwatches(), row->addToPalette()})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    f.tools().swatchVisibleCount.set(3);
    EXPECT_EQ(row->count()->text(), " 3");

    QTest::mouseClick(row->clear(), Qt::LeftButton);
    EXPECT_TRUE(f.tools().swatchColors().empty());
    EXPECT_FALSE(row->addToPalette()->isEnabled());
}

TEST(SwatchSettingsView, ChoicesAndToleranceReachTheSwatchTool)
{
    SwatchRowFixture f;
    SwatchSettingsView* row = f.row();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->areaSize()->selection(), 1); // "2×2"
    EXPECT_EQ(row->sortBy()->selection(), 3); // "Hue"
    f.choose(row->areaSize(), 3);
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, \x97 would swallow the last 4. The two escaped bytes are the UTF-8 multiplication
    // sign.
    EXPECT_EQ(f.tools().swatchAreaSize(),
        "4\xC3\x97"
        "4");
    EXPECT_EQ(f.tools().swatchTool.sampleSize, 4);
    f.choose(row->sampleMode(), 0);
    EXPECT_EQ(f.tools().swatchTool.sampleMode, "This Layer");
    f.choose(row->sortBy(), 5);
    EXPECT_EQ(f.tools().swatchSortBy(), "Value");

    struct Typed {
        const char* text;
        int stored;
    };
    // Input is held to 0 to 255 and cut to a whole number, so 12.7 gives 12. The setting and the
    // tool's own copy are both checked.
    for (const Typed t : {Typed {"300", 255}, Typed {"12.7", 12}, Typed {"-4", 0}}) {
        row->toleranceField()->lineEdit()->setFocus();
        row->toleranceField()->lineEdit()->selectAll();
        QTest::keyClicks(row->toleranceField()->lineEdit(), QString::fromLatin1(t.text));
        QTest::keyClick(row->toleranceField()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(f.tools().swatchTolerance(), t.stored) << t.text;
        EXPECT_EQ(f.tools().swatchTool.tolerance, t.stored) << t.text;
    }
}

TEST(SwatchSettingsView, DoubleClickAltClickAndDeleteSwatchOnTheStrip)
{
    SwatchRowFixture f;
    // The row starts sorted by hue; "None" keeps slot p equal to index p of the collection, which
    // the checks below rely on.
    f.tools().swatchSortBy.set("None");
    const PixelColor clear {40, 50, 60, 0};
    f.tools().swatchColors.set({grey(10), clear, grey(30), grey(40)});
    SwatchStripView* strip = f.strip();
    ASSERT_NE(strip, nullptr);

    press(strip, QEvent::MouseButtonDblClick, f.slot(1));
    EXPECT_EQ(f.tools().foregroundColor(), clear) << "alpha included";

    // Alt-click removes and clears the selection.
    click(strip, f.slot(2));
    click(strip, f.slot(3), Qt::ShiftModifier);
    EXPECT_EQ(strip->model().selectedSwatchIndices(), (std::set<int> {2, 3}));
    // Removing slot 0 moves the rest down by one, so the old selection of 2 and 3 would no longer
    // match the swatches that were picked.
    click(strip, f.slot(0), Qt::AltModifier);
    EXPECT_EQ(f.tools().swatchColors(), (std::vector<PixelColor> {clear, grey(30), grey(40)}));
    EXPECT_EQ(strip->model().selectedColorIndex(), std::nullopt);
    EXPECT_TRUE(strip->model().selectedSwatchIndices().empty());
    // The second press of an Alt double-click picks up nothing.
    press(strip, QEvent::MouseButtonDblClick, f.slot(0), Qt::AltModifier);
    EXPECT_EQ(f.tools().foregroundColor(), clear);

    // The same through the context menu.
    click(strip, f.slot(1));
    click(strip, f.slot(2), Qt::ShiftModifier);
    press(strip, QEvent::MouseButtonPress, f.slot(1), Qt::NoModifier, Qt::RightButton);
    ASSERT_TRUE(strip->contextMenu().isOpen());
    auto* item = strip->contextMenu().pane()->findChild<StyledMenuItem*>(QStringLiteral("Delete Swatch"));
    ASSERT_NE(item, nullptr);
    // Slots 1 and 2 are both selected, yet the menu deletes just the swatch it was opened on, grey
    // 30, and leaves grey 40.
    test::sendMouse(item, QEvent::MouseButtonPress, {5, 5});
    test::sendMouse(item, QEvent::MouseButtonRelease, {5, 5});
    f.settle();
    EXPECT_FALSE(strip->contextMenu().isOpen());
    EXPECT_EQ(f.tools().swatchColors(), (std::vector<PixelColor> {clear, grey(40)}));
    EXPECT_EQ(strip->model().selectedColorIndex(), std::nullopt);
    EXPECT_TRUE(strip->model().selectedSwatchIndices().empty());

    // An empty slot offers no menu and takes no click.
    press(strip, QEvent::MouseButtonPress, f.slot(9), Qt::NoModifier, Qt::RightButton);
    EXPECT_FALSE(strip->contextMenu().isOpen());
    press(strip, QEvent::MouseButtonDblClick, f.slot(9));
    EXPECT_EQ(f.tools().foregroundColor(), clear);
}

TEST(SwatchSettingsView, HandleDragSetsTheCountInUse)
{
    SwatchRowFixture f;
    SwatchStripView* strip = f.strip();
    f.tools().swatchVisibleCount.set(10);
    const QPointF grip = strip->handleRect().center();
    // Eight pixels left is not enough to lose a swatch, nine is. The second drag gets there in
    // moves of 4 and 5, so the distance counts from where the grip was taken, not from the last
    // move.
    test::drag(strip, grip, {grip + QPointF(-8, 0)});
    EXPECT_EQ(f.tools().swatchVisibleCount(), 10);
    test::drag(strip, grip, {grip + QPointF(-4, 0), grip + QPointF(-9, 0)});
    EXPECT_EQ(f.tools().swatchVisibleCount(), 9);
    EXPECT_FALSE(strip->model().isDraggingHandle());
    // The handle has moved with the count, so its place is read again. Dragging far past the left
    // end stops at 1, not 0.
    const QPointF moved = strip->handleRect().center();
    test::drag(strip, moved, {moved + QPointF(-400, 0)});
    EXPECT_EQ(f.tools().swatchVisibleCount(), 1);
}

TEST(SwatchSettingsView, CreateRampMakesTheNextRampTheShadeRamp)
{
    SwatchRowFixture f;
    Palette palette("Swatch Row Greys", {grey(0), grey(50), grey(100), grey(150)});
    f.palettes().addPalette(palette);
    f.settle();
    // Palette indices are looked up by colour: grey 100 is index 2, grey 7 is not in the palette
    // and is left out, grey 50 is index 1. That gives {2, 1}, in the order of the collection.
    f.tools().swatchColors.set({grey(100), grey(7), grey(50)});
    const std::size_t steps = f.session->history().entryCount();
    QTest::mouseClick(f.row()->createRamp(), Qt::LeftButton);
    const auto active = f.palettes().activePalette();
    ASSERT_TRUE(active);
    ASSERT_EQ(active->ramps.size(), 1u);
    EXPECT_EQ(active->ramps[0].name, "Ramp 1");
    EXPECT_EQ(active->ramps[0].indices, (std::vector<int> {2, 1}));
    EXPECT_EQ(f.session->history().entryCount(), steps + 1);
    EXPECT_EQ(f.tools().rampIndices(), (std::vector<int> {2, 1}));
    EXPECT_EQ(f.tools().paintLogic(), InkType::rampShading);
    EXPECT_EQ(f.tools().inkType(), InkType::rampShading);

    // The same swatches make a second ramp under the next number; an equal ramp is not reused.
    QTest::mouseClick(f.row()->createRamp(), Qt::LeftButton);
    EXPECT_EQ(f.palettes().activePalette()->ramps.back().name, "Ramp 2");
}

} // namespace
} // namespace ferno
