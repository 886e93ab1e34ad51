/*
 * Drives the gradient stop strip and the gradient settings row with synthetic Qt events and
 * directly emitted dropdown signals, then compares the tool state, the history and the visible
 * controls with literal values. The strip tests go through StripFixture, which loads a known list
 * of stops and turns a cell number into a mouse position, so a test can speak in cells. In some
 * places a setting is changed on the tools first and the row is expected to follow.
 */
#include "ui/toolbar/GradientSettingsView.h"

#include "SettingsRowFixture.h"

#include "model/PaletteSwatchDrag.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/GradientStopStrip.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

PixelColor grey(std::uint8_t v)
{
    return {v, v, v, 255};
}
const std::vector<PixelColor> abcd {grey(10), grey(20), grey(30), grey(40)};

// Stops fill the cells from 0 upward and the cells after them are empty slots. The base class is
// built first, so tools and scheduler exist before strip takes them.
struct StripFixture : RowFixture {
    GradientStopStrip strip {tools, scheduler};
    // The strip already exists when the stops are set, so it has to pick them up from the change.
    StripFixture(std::vector<PixelColor> stops = abcd)
    {
        tools.historyManager = &h.history();
        tools.gradientTool.gradientColors.set(std::move(stops));
        strip.show();
    }
    const std::vector<PixelColor>& stops() const { return tools.gradientTool.gradientColors(); }
    QPointF centre(int cell) const { return strip.row().cellRect(cell).center(); }

    void click(int cell, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt's buttons() tells what is held after the event, hence none on release. sendEvent
        // delivers at once, so the effects can be checked as soon as click returns.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre(cell), strip.mapToGlobal(centre(cell)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(&strip, &event);
        }
    }
    // Opens the cell's menu and returns its item of that title.
    StyledMenuItem* menuItem(int cell, const char* title)
    {
        // The press alone opens the menu, so no release is sent. The result is null when the menu
        // stays closed and also when it holds no child with that object name, so callers test it
        // before use.
        QMouseEvent press(QEvent::MouseButtonPress, centre(cell), strip.mapToGlobal(centre(cell)), Qt::RightButton,
            Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &press);
        if (!strip.menuPresenter().isOpen()) return nullptr;
        return strip.menuPresenter().pane()->findChild<StyledMenuItem*>(QString::fromLatin1(title));
    }
    static void choose(StyledMenuItem* item)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), item->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(item, &release);
    }
};

TEST(GradientStopStripView, AltClickAndDeleteSwatchEachRemoveAStop)
{
    StripFixture f;
    // Selecting the stop about to go shows that removal also clears the selection: taking index 2
    // out of 10, 20, 30, 40 leaves 10, 20, 40 with nothing selected, not grey(40) selected in its
    // place.
    f.tools.gradientTool.selectedColorIndex.set(2);
    f.click(2, Qt::AltModifier);
    EXPECT_EQ(f.stops(), (std::vector {grey(10), grey(20), grey(40)}));
    EXPECT_FALSE(f.tools.gradientTool.selectedColorIndex());

    StyledMenuItem* remove = f.menuItem(0, "Delete Swatch");
    ASSERT_TRUE(remove);
    EXPECT_FALSE(f.tools.gradientTool.selectedColorIndex()); // opening the menu selects nothing
    StripFixture::choose(remove);
    EXPECT_EQ(f.stops(), (std::vector {grey(20), grey(40)}));
    EXPECT_EQ(f.h.history().entries().back().actionName, "Remove Gradient Stop");

    f.click(1); // a plain click selects
    EXPECT_EQ(f.tools.gradientTool.selectedColorIndex(), 1);
    f.click(2); // the first empty slot adds the foreground
    EXPECT_EQ(f.stops().size(), 3u);
}

TEST(GradientStopStripView, MenuItemsAreDisabledWhereTheyCannotAct)
{
    struct Case {
        std::size_t stops;
        int cell;
        bool duplicate, set, remove; // enabled
    };
    const Case cases[] = {
        {4, 0, true, true, true}, {4, 7, false, false, false}, // an empty slot
        {1, 0, true, true, false}, // the last stop stays
        {16, 5, false, true, true}, // full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stops) + " stops, cell " + std::to_string(c.cell));
        StripFixture f(std::vector<PixelColor>(c.stops, grey(9)));
        // Judges an item by its effect, not by a flag: the stops and the foreground are compared
        // with copies taken before the choice. Both are then put back and the menu closed, so the
        // next title starts from the same state. A missing item counts as disabled.
        const auto enabled = [&](const char* title) {
            StyledMenuItem* item = f.menuItem(c.cell, title);
            if (!item) return false;
            // A disabled row does nothing when chosen.
            const auto before = f.stops();
            const auto fg = f.tools.foregroundColor();
            StripFixture::choose(item);
            const bool acted = f.stops() != before || f.tools.foregroundColor() != fg;
            f.tools.gradientTool.gradientColors.set(before);
            f.tools.setForegroundColor(fg);
            f.strip.menuPresenter().dismiss();
            return acted;
        };
        f.tools.userModifiedGradient.set(true);
        // The foreground must differ from the grey(9) stops, or Set Foreground would change
        // nothing and look disabled. Duplicating equal stops still shows, because the list grows.
        f.tools.setForegroundColor(grey(200));
        EXPECT_EQ(enabled("Duplicate Swatch"), c.duplicate);
        EXPECT_EQ(enabled("Set Foreground"), c.set);
        EXPECT_EQ(enabled("Delete Swatch"), c.remove);
    }
}

TEST(GradientStopStripView, SetForegroundLeavesTheSelectedStop)
{
    StripFixture f;
    // Stop 1 is selected while the colour comes from cell 3: the foreground becomes grey(40), and
    // stop 1 must keep grey(20) and not take on the new foreground.
    f.click(1);
    ASSERT_EQ(f.tools.gradientTool.selectedColorIndex(), 1);
    StyledMenuItem* item = f.menuItem(3, "Set Foreground");
    ASSERT_TRUE(item);
    StripFixture::choose(item);
    EXPECT_EQ(f.tools.foregroundColor(), grey(40));
    EXPECT_EQ(f.stops(), abcd);
}

TEST(GradientStopStripView, DropsTakeCheckedPaletteSwatchesOnly)
{
    StripFixture f;
    const auto steps = f.h.history().entries().size();
    const QString type = QString::fromLatin1(paletteSwatchDrag::mimeType.data(), paletteSwatchDrag::mimeType.size());
    // A null argument leaves that format out of the data altogether, which is different from
    // sending it empty. Passing {} gives such a null value.
    const auto drop = [&](const QByteArray& swatches, const QString& text, int cell) {
        QMimeData data;
        if (!swatches.isNull()) data.setData(type, swatches);
        if (!text.isNull()) data.setText(text);
        // Qt delivers a drop only to a widget that took the drag's entry.
        QDragEnterEvent enter(f.centre(cell).toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.strip, &enter);
        QDropEvent event(f.centre(cell), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.strip, &event);
    };
    // Hostile or stray data: out-of-range channels, a stop index from no
    // drag of this strip, oversized and malformed payloads.
    drop("[[300,0,0,255]]", {}, 1);
    // Four stops are present, so 2 is an index in range and a range check alone would let it
    // through.
    drop({}, QStringLiteral("2"), 0);
    // The blanks sit inside the outer brackets, so the text stays well formed and its length, 11
    // bytes past maxPayloadBytes, is what must get it refused.
    drop("[[1,2,3,4]" + QByteArray(int(paletteSwatchDrag::maxPayloadBytes), ' ') + "]", {}, 1);
    drop("[[1,2,3,4],", QStringLiteral("0"), 1);
    drop(QByteArray(400, '['), {}, 1);
    EXPECT_EQ(f.stops(), abcd);
    EXPECT_EQ(f.h.history().entries().size(), steps);

    const QByteArray good = QByteArray::fromStdString(encodePaletteSwatches({grey(1), grey(2), grey(3)}));
    // Three swatches dropped on cell 1 overwrite cells 1 to 3; the count stays at four because
    // they end exactly at the last stop.
    drop(good, {}, 1);
    EXPECT_EQ(f.stops(), (std::vector {grey(10), grey(1), grey(2), grey(3)}));
    EXPECT_EQ(f.h.history().entries().back().actionName, "Palette to Gradient");
}

TEST(GradientSettingsRow, DitherGroupFollowsThePattern)
{
    RowFixture f;
    GradientSettingsView row(f.tools, f.scheduler);
    f.tools.gradientDithering.set(false);
    EXPECT_TRUE(row.ditherSettings()->isHidden());
    row.ditherBox()->click();
    EXPECT_TRUE(f.tools.gradientDithering());
    EXPECT_TRUE(f.tools.gradientTool.useDithering());
    EXPECT_FALSE(row.ditherSettings()->isHidden());

    struct Case {
        int option;
        GradientTool::DitherPattern pattern;
        bool stops, intensity, density;
    };
    using P = GradientTool::DitherPattern;
    // Option numbers are positions in the dropdown, not the order tried here: 3 gives smooth and 0
    // gives bayer4x4. Bayer comes last, after the density button was shown, so it also proves that
    // the button is hidden again.
    for (const Case& c : {Case {3, P::smooth, true, false, false}, Case {2, P::noise, false, true, false},
             Case {4, P::other, false, false, true}, Case {0, P::bayer4x4, false, false, false}}) {
        SCOPED_TRACE(c.option);
        emit row.patternDropdown()->selectionChosen(c.option);
        EXPECT_EQ(f.tools.gradientTool.ditherPattern(), c.pattern);
        EXPECT_EQ(row.patternDropdown()->selection(), c.option);
        EXPECT_EQ(!row.stopsField()->isHidden(), c.stops);
        EXPECT_EQ(!row.intensityField()->isHidden(), c.intensity);
        EXPECT_EQ(!row.densityButton()->isHidden(), c.density);
    }

    f.tools.gradientDitherPattern.set(P::smooth);
    // Typing would otherwise extend the old text. The keys arrive one by one, so the field sees 1
    // and then 12, which is held to the upper limit of 9.
    row.stopsField()->lineEdit()->clear();
    QTest::keyClicks(row.stopsField()->lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(f.tools.gradientSmoothStops(), 9);
    EXPECT_EQ(f.tools.gradientTool.smoothStops(), 9);
    f.tools.gradientDitherPattern.set(P::noise);
    row.intensityField()->lineEdit()->clear();
    QTest::keyClicks(row.intensityField()->lineEdit(), QStringLiteral("11"));
    EXPECT_EQ(f.tools.gradientNoiseIntensity(), 10);

    f.tools.gradientOtherIndices.set({0, 8, 16});
    // Indices 0, 8 and 16 are the multiples of 8 in this range, so those three cells are opaque
    // and the other fourteen are dimmed.
    for (int density = 0; density <= 16; ++density)
        EXPECT_EQ(row.densityButton()->cellOpacity(density), density % 8 == 0 ? 1.0 : 0.2) << density;
}

TEST(GradientSettingsRow, ChoicesReverseAndTheControlsNotThereYet)
{
    RowFixture f;
    f.tools.gradientTool.gradientColors.set(abcd);
    f.tools.gradientTool.selectedColorIndex.set(0);
    GradientSettingsView row(f.tools, f.scheduler);
    row.reverseButton()->click();
    EXPECT_EQ(f.tools.gradientTool.gradientColors(), (std::vector {grey(40), grey(30), grey(20), grey(10)}));
    // The selection is a position, not a colour: it stays at 0 although the stop there changes
    // from grey(10) to grey(40).
    EXPECT_EQ(f.tools.gradientTool.selectedColorIndex(), 0);
    EXPECT_EQ(row.reverseButton()->toolTip(), QStringLiteral("Reverse Direction"));

    emit row.previewDropdown()->selectionChosen(1);
    EXPECT_EQ(f.tools.gradientTool.previewMode(), GradientTool::PreviewMode::line);
    emit row.modeDropdown()->selectionChosen(1);
    EXPECT_EQ(f.tools.gradientTool.applicationMode(), GradientTool::ApplicationMode::effect);
    // Changed on the tool, not through the dropdown, which must then move back from 1 to 0 by
    // itself.
    f.tools.gradientTool.applicationMode.set(GradientTool::ApplicationMode::destructive);
    EXPECT_EQ(row.modeDropdown()->selection(), 0);

    EXPECT_FALSE(row.preview()->isEnabled());
    EXPECT_EQ(row.preview()->toolTip(), QStringLiteral("Not available yet"));
    EXPECT_FALSE(row.densityButton()->isEnabled());
    EXPECT_EQ(row.densityButton()->toolTip(), QStringLiteral("Dither Browser (coming soon)"));

    // Showing the row brings the library's active pattern into the tool.
    f.tools.gradientTool.customPattern.set(CustomDitherPattern {});
    row.show();
    EXPECT_EQ(f.tools.gradientTool.customPattern(), f.tools.ditherManager.activeCustomPattern());

    EXPECT_TRUE(standardToolOptionsRows().row(ToolOptionsRow::gradient));
}

} // namespace
} // namespace ferno::testing
