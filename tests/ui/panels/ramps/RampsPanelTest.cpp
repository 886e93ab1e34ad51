/*
 * Drives a RampsPanel over a live editing session and checks both what the panel shows and what
 * ends up in the active palette's ramps. RampsHarness owns the session, a sixteen-colour palette,
 * the focus and the panel, and the tests act on them through buttons, drags, drops and menu rows.
 * Changes reach the panel and the palette through the scheduler, so a test calls settle() after
 * acting and before reading. Rows and strips are fetched again after a change, since the panel may
 * have replaced them.
 */
#include "ui/panels/ramps/RampsPanel.h"

#include "../../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include "editor/FocusHolder.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/kit/PixelSlider.h"
#include "ui/panels/ramps/RampStripView.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct RampsHarness {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<RampsPanel> panel;

    RampsHarness()
    {
        // The Qt application has to exist before the panel, which is a widget, is built.
        test::qtApp();
        session = env.makeSession(8, 8);
        std::vector<PixelColor> colors;
        // Reds from 0 to 240 in steps of 16: the last one still fits a byte, and the usable
        // indices are 0 to 15.
        for (int i = 0; i < 16; ++i) colors.push_back(PixelColor {std::uint8_t(i * 16), 0, 0, 255});
        palettes().addPalette(Palette("Strip Test", colors));
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        panel = std::make_unique<RampsPanel>(*focus);
        panel->resize(300, 500);
        panel->show();
    }
    // The panel was built on *focus, so it goes first, and both go while the session and the
    // environment are still alive.
    ~RampsHarness()
    {
        panel.reset();
        focus.reset();
    }
    PaletteManager& palettes() { return session->palettes().manager(); }
    ToolManager& tools() { return session->toolManager(); }
    void settle() { env.documents.scheduler.runPending(); }
    std::vector<ColorRamp> activeRamps() { return palettes().activePalette()->ramps; }
    // Adds the ramp directly to the palette manager, not through the panel, and settles so that
    // its row exists when the caller asks for it.
    ColorRamp add(std::vector<int> indices)
    {
        ColorRamp r {Uuid::random(), "R", std::move(indices)};
        palettes().addRamp(r);
        settle();
        return r;
    }
};

void dropText(QWidget* target, QPointF at, const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    // Delivered straight to the widget: the application holds no drag.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // QWidget::event is protected, but QObject::event is public and virtual, so the call through
    // the base still reaches the widget's own handler.
    static_cast<QObject*>(target)->event(&enter);
    // A failed ASSERT returns from this helper without sending the drop; the calling test carries
    // on.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(target)->event(&drop);
}

TEST(RampsPanel, HeaderFollowsRampPaintingAndTheSlider)
{
    RampsHarness h;
    EXPECT_EQ(h.panel->statusLabel()->text(), "Off");
    EXPECT_TRUE(h.panel->emptyState()->isVisibleTo(h.panel.get()));
    EXPECT_TRUE(h.panel->indexNote()->isVisibleTo(h.panel.get()));
    EXPECT_FALSE(h.panel->disableButton()->isVisibleTo(h.panel.get()));
    // Selected out of order on purpose: the ramp made from 7, 2, 5 must come out as 2, 5, 7.
    h.palettes().selectedIndices.set({7, 2, 5});
    h.settle();
    ASSERT_TRUE(h.panel->paletteButton()->isEnabled());
    EXPECT_FALSE(h.panel->interpolationRow()->isVisibleTo(h.panel.get()));
    h.panel->paletteButton()->click();
    h.settle();
    EXPECT_EQ(h.panel->statusLabel()->text(), "Ramp Paint");
    ASSERT_EQ(h.panel->rows().size(), 1u);
    EXPECT_EQ(h.panel->rows()[0]->ramp().indices, (std::vector {2, 5, 7}));
    EXPECT_TRUE(h.panel->rows()[0]->isActive());
    EXPECT_FALSE(h.panel->emptyState()->isVisibleTo(h.panel.get()));
    h.panel->toleranceSlider()->setValue(0);
    // Raised by hand in place of a mouse drag. A fraction just short of one half must still give
    // the whole tolerance 32.
    emit h.panel->toleranceSlider()->valueChanged(0.4999);
    EXPECT_EQ(h.tools().rampShadingTolerance(), 32);
    h.panel->disableButton()->click();
    h.settle();
    EXPECT_EQ(h.panel->statusLabel()->text(), "Off");
    EXPECT_EQ(h.tools().paintLogic(), InkType::normal);
}

TEST(RampsPanel, TextDroppedOnTheStripInsertsWhereItLands)
{
    RampsHarness h;
    h.add({4, 8, 15});
    RampStripView* strip = h.panel->rows().at(0)->strip();
    ASSERT_TRUE(strip);
    // Blanks are trimmed, and the empty entry and the "x" are skipped, which leaves 3, 5, 7. At x
    // = 11 they land between 4 and 8.
    dropText(strip, {11, 8}, QStringLiteral(" 3, 5,, x ,7"));
    h.settle();
    EXPECT_EQ(h.activeRamps()[0].indices, (std::vector {4, 3, 5, 7, 8, 15}));
    strip = h.panel->rows().at(0)->strip();
    // The first number overflows 64 bits and the second is past the sixteen colours, so the ramp
    // keeps its six entries.
    dropText(strip, {10, 8}, QStringLiteral("99999999999999999999,200"));
    h.settle();
    EXPECT_EQ(h.activeRamps()[0].indices.size(), 6u) << "nothing usable, nothing inserted";
}

TEST(RampsPanel, DraggingAColourAlongReordersAndOutRemovesIt)
{
    RampsHarness h;
    h.add({4, 8, 15});
    RampStripView* strip = h.panel->rows().at(0)->strip();
    const QPointF second = strip->cellRect(1).center();
    // A 6 px step sideways, then a point over the first cell: 8 moves in front of 4.
    test::drag(strip, second, {second + QPointF(-6, 0), QPointF(4, 8)});
    h.settle();
    EXPECT_EQ(h.activeRamps()[0].indices, (std::vector {8, 4, 15}));
    strip = h.panel->rows().at(0)->strip();
    const QPointF first = strip->cellRect(0).center();
    // Ending 33 px above the cell's centre counts as dragging out, so 8 leaves and 4, 15 stay.
    test::drag(strip, first, {first + QPointF(0, -10), first + QPointF(0, -33)});
    h.settle();
    EXPECT_EQ(h.activeRamps()[0].indices, (std::vector {4, 15}));
}

TEST(RampsPanel, RowMenuSortsTheRamp)
{
    RampsHarness h;
    h.add({12, 3, 7});
    RampRow* row = h.panel->rows().at(0);
    const auto menu = row->menuRows();
    const auto sortByIndex = std::find_if(menu.begin(), menu.end(), [](const StyledMenuRow& r) {
        return r.title == "Sort by Index";
    });
    ASSERT_NE(sortByIndex, menu.end());
    sortByIndex->action();
    h.settle();
    EXPECT_EQ(h.activeRamps()[0].indices, (std::vector {3, 7, 12}));
    EXPECT_EQ(h.session->history().entries().back().actionName, "Sort Ramp");
    // Rename through the row's field.
    const auto rename = std::find_if(menu.begin(), menu.end(), [](const StyledMenuRow& r) {
        return r.title == "Rename...";
    });
    // This action comes from the menu taken before the sort, so it has to work on a ramp that has
    // changed since.
    rename->action();
    h.settle();
    QLineEdit* field = h.panel->rows().at(0)->renameField();
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("Skin"));
    test::sendKey(field, Qt::Key_Return);
    h.settle();
    EXPECT_EQ(h.activeRamps()[0].name, "Skin");
    // The name field exists only during a rename; Return stores the name and takes the field away.
    EXPECT_FALSE(h.panel->rows().at(0)->renameField());
}

} // namespace
} // namespace ferno
