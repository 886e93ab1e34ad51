/*
 * Drives a shown palette grid view with synthetic mouse events and offscreen renderings, then
 * checks the model, the picked colours and the pixels that result. The fixture moves a model into
 * the view and gives it a manual scheduler, so work queued there runs only when a test calls
 * settle. Cell numbers run one ahead of colour indices because cell 0 is the erase cell: cell 4
 * shows colour 3. Drags are played straight on the model and their ghost cells read from a
 * rendering. The last two tests turn to the gradient strip's drop and the size of the drag image.
 */
#include "ui/panels/palette/PaletteGridView.h"

#include "../../panels/palette/PaletteGridFixture.h"
#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"

#include "base/ManualScheduler.h"
#include "documents/DocumentNotifications.h"
#include "tools/ToolManager.h"
#include "ui/panels/palette/SwatchPainting.h"
#include "ui/toolbar/GradientStopStrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

using namespace ferno;
using namespace ferno::palettetest;

namespace {

struct ToolHarnessHolder {
    // Members initialise in declaration order and the initialiser of tools already reads h, so h
    // has to stay above it.
    ferno::testing::ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings()}};
    ToolHarnessHolder() { tools.historyManager = &h.history(); }
};

// The services point into this object and the playback callback captures its address, so a fixture
// must stay where it was built. The view is declared last and is therefore destroyed first, while
// the scheduler and notification centre it was given still exist.
struct ViewFixture {
    Grid g;
    ManualScheduler scheduler;
    NotificationCenter center;
    Uuid documentID = Uuid::random();
    bool playing = false;
    PaletteGridModel* model = nullptr;
    std::unique_ptr<PaletteGridView> view;

    explicit ViewFixture(int colors = 20)
    {
        test::qtApp();
        g.user(colors);
        PaletteGridView::Services services;
        services.scheduler = &scheduler;
        services.notifications = &center;
        services.documentID = documentID;
        services.isPlaying = [this] { return playing; };
        // The raw pointer is taken before the move on the next line empties g.model; from then on
        // the tests reach the model through it.
        model = g.model.get();
        view = std::make_unique<PaletteGridView>(std::move(g.model), std::move(services));
        view->resize(8 * 25 - 1 + 16 + 20, 400);
        view->show();
        settle();
    }
    // Runs the queued work first, then the Qt events, then lays out explicitly, so that cell
    // rectangles and sizes read afterwards match the current palette.
    void settle()
    {
        scheduler.runPending();
        QApplication::processEvents();
        view->relayout();
    }
    PaletteSwatchGrid& grid() { return *view->grid(); }
    // Both events go out through sendEvent, which returns only after the grid has handled them, so
    // a pick can be checked at once without settle. As Qt expects, the press lists the button as
    // held and the release lists none.
    void press(int cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF p = grid().cellRect(cell).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid().mapToGlobal(p), button, button, modifiers);
        QApplication::sendEvent(&grid(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid().mapToGlobal(p), button, Qt::NoButton, modifiers);
        QApplication::sendEvent(&grid(), &release);
    }
    // The grid drawn into an image of its own size.
    QImage render()
    {
        QImage image(grid().size(), QImage::Format_ARGB32_Premultiplied);
        // Magenta marks what the painting left untouched, so a test can tell a drawn pixel from a
        // skipped one.
        image.fill(Qt::magenta);
        grid().render(&image);
        return image;
    }
};

TEST(PaletteGridView, ShowsThePaletteNameAndEnoughContentForEveryRow)
{
    ViewFixture f(40);
    EXPECT_EQ(f.view->headerButton()->text(), QStringLiteral("Mine"));
    const int width = f.view->scrollArea()->viewport()->width();
    EXPECT_EQ(f.model->frame().columns, PaletteGridModel::columnsFor(width, 100, 25));
    EXPECT_GE(f.model->frame().columns, 2);
    const PaletteGridGeometry geo = f.model->geometry();
    EXPECT_EQ(f.grid().height(), int(std::ceil(geo.contentHeight())) + 2);

    // An index with no palette behind it must give a placeholder name and hide the grid, not fail.
    f.g.m().activePaletteIndex.set(999);
    f.settle();
    EXPECT_EQ(f.view->headerButton()->text(), QStringLiteral("None"));
    EXPECT_FALSE(f.view->scrollArea()->isVisible());
}

TEST(PaletteGridView, ABareRightClickPicksTheBackgroundAndCtrlOrMetaDoNot)
{
    ViewFixture f;
    f.press(4, Qt::RightButton);
    EXPECT_EQ(f.g.bg, grey(3));
    EXPECT_EQ(f.g.m().selectedIndices(), (std::set<int> {3}));
    EXPECT_EQ(f.g.m().selectedColorIndex(), 3);

    for (const auto modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
        // Cell 6 would be colour 5, so an unchanged index of 3 shows that the modified click
        // selected nothing either.
        f.press(6, Qt::RightButton, modifier);
        EXPECT_EQ(f.g.bg, grey(3)) << "the menu's right click leaves the colours";
        EXPECT_EQ(f.g.m().selectedColorIndex(), 3);
    }
    // The erase cell's right click takes the background only.
    f.press(0, Qt::RightButton);
    EXPECT_EQ(f.g.bg, (PixelColor {0, 0, 0, 0}));
    EXPECT_EQ(f.g.m().selectedColorIndex(), 3);
}

TEST(PaletteGridView, RefreshesOnItsOwnDocumentsChangesOutsidePlaybackOnly)
{
    ViewFixture f;
    const int before = f.view->refreshCount();
    postDocumentMutated(f.center, "drawing", f.documentID);
    EXPECT_EQ(f.view->refreshCount(), before + 1);
    postDocumentMutated(f.center, "drawing", Uuid::random());
    EXPECT_EQ(f.view->refreshCount(), before + 1) << "another document's change";

    // Repaints still owed from the first notification are flushed here; otherwise they would be
    // counted as painted during playback.
    f.settle();
    QApplication::processEvents();
    const int paints = f.grid().paintCount();
    f.playing = true;
    postDocumentMutated(f.center, "drawing", f.documentID);
    QApplication::processEvents();
    EXPECT_EQ(f.view->refreshCount(), before + 1);
    EXPECT_EQ(f.grid().paintCount(), paints) << "nothing repainted during playback";
    f.playing = false;
    postDocumentMutated(f.center, "drawing", f.documentID);
    // Exactly two: the change posted during playback is not made up for later, and only the new
    // notification counts.
    EXPECT_EQ(f.view->refreshCount(), before + 2);
}

TEST(PaletteGridView, EmptySlotsDrawDashedAndEveryOtherValueAsItsColour)
{
    ViewFixture f;
    // Cells 1 to 5 show these in order. The first two differ only in alpha, 0 against 1, and just
    // the one with alpha 0 is an empty slot.
    f.g.lib.user("Looks", {PixelColor {1, 1, 1, 0}, PixelColor {1, 1, 1, 1}, PixelColor {0, 0, 0, 0},
                              PixelColor {200, 30, 30, 254}, PixelColor {200, 30, 30, 255}});
    f.settle();
    const QImage image = f.render();
    const auto at = [&](int cell) {
        const QPoint c = f.grid().cellRect(cell).center().toPoint();
        return image.pixelColor(c);
    };
    const QColor empty = at(1);
    EXPECT_NE(empty, QColor(1, 1, 1)) << "no colour is drawn in an empty slot";
    // (1, 1, 1, 1) is a colour (almost clear, over the checkerboard), like
    // the transparent (0, 0, 0, 0): both show the board, not the dashed slot.
    EXPECT_NE(at(2), empty);
    // An alpha of 1 in 255 shifts a channel of the board by less than one level, so a tolerance of
    // 2 covers blending and rounding.
    EXPECT_NEAR(at(2).red(), at(3).red(), 2);
    EXPECT_NEAR(at(2).green(), at(3).green(), 2);
    EXPECT_NE(at(3), QColor(Qt::magenta)) << "a transparent colour shows the checkerboard";
    EXPECT_EQ(at(5), QColor(200, 30, 30));
}

// The rows in view are kept as one picture between paintings; whatever a
// cell shows must still reach the screen at once.
TEST(PaletteGridView, KeptRowsRedrawOnEveryChangeOfWhatTheyShow)
{
    ViewFixture f(10);
    const auto centre = [&](const QImage& image, int cell) {
        return image.pixelColor(f.grid().cellRect(cell).center().toPoint());
    };
    const QImage first = f.render();
    // A part exposed alone comes from the same picture.
    const QRect part = f.grid().cellRect(3).toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage exposed(f.grid().size(), QImage::Format_ARGB32_Premultiplied);
    exposed.fill(Qt::magenta);
    // The target offset equals the region's own corner, so the part lands at the same coordinates
    // as in the full picture and the pixels can be compared one to one.
    f.grid().render(&exposed, part.topLeft(), QRegion(part));
    for (const QPoint at : {part.topLeft() + QPoint(2, 2), part.center(), part.bottomRight() - QPoint(2, 2)})
        EXPECT_EQ(exposed.pixelColor(at), first.pixelColor(at)) << at.x() << "," << at.y();

    // A colour changed in the palette.
    Palette changed = f.g.active();
    // Colour 2 is what cell 3 shows.
    changed.colors[2] = PixelColor {10, 200, 40, 255};
    f.g.m().updatePalette(f.g.m().activePaletteIndex(), changed);
    f.settle();
    EXPECT_EQ(centre(f.render(), 3), QColor(10, 200, 40));

    // The foreground becomes that colour: its corner notch appears.
    const QRectF cell = f.grid().cellRect(3);
    const QPoint corner = (cell.bottomRight() - QPointF(2, 2)).toPoint();
    const QColor before = f.render().pixelColor(corner);
    f.g.fg = PixelColor {10, 200, 40, 255};
    // No settle follows, so the notch has to be there at the very next painting.
    f.grid().update();
    EXPECT_NE(f.render().pixelColor(corner), before);

    // A drag's ghost cells go with the drag.
    f.g.m().selectedIndices.set({0, 1});
    const QRectF target = f.grid().cellRect(13);
    f.model->updateSelectionDrag(target.center().x(), target.center().y(), f.model->frame().columns);
    f.settle();
    const QRect ghost = f.grid().cellRect(12).toRect();
    const QPoint inGhost(ghost.left() + 1, ghost.center().y());
    EXPECT_NE(f.render().pixelColor(inGhost), QColor(Qt::magenta));
    f.model->endSelectionDrag();
    f.g.m().selectedIndices.set({});
    f.settle();
    // The block landed where its ghosts stood: the cells show its colours.
    const auto& colors = f.g.active().colors;
    // Cell 12 shows colour 11, so the palette must have grown from ten to at least twelve colours
    // before that index is read.
    ASSERT_GT(colors.size(), 11u);
    const PixelColor landed = colors[11];
    EXPECT_EQ(centre(f.render(), 12), QColor(landed.r, landed.g, landed.b));
}

TEST(PaletteGridView, ABlockDraggedPastTheEndShowsItsGhostCells)
{
    ViewFixture f(10);
    f.g.m().selectedIndices.set({0, 1, 2});
    const int columns = f.model->frame().columns;
    // Cell 14 stands for slot 13, one past the end of the block: three colours ending there take
    // slots 10, 11 and 12, which are cells 11, 12 and 13.
    const QRectF target = f.grid().cellRect(14);
    f.model->updateSelectionDrag(target.center().x(), target.center().y(), columns);
    EXPECT_EQ(f.model->selectionDragTarget(), 13);
    f.settle();
    const QImage image = f.render();
    // Ghost cells 10, 11 and 12 stand at grid positions 11, 12 and 13.
    for (int n : {11, 12, 13}) {
        const QRect r = f.grid().cellRect(n).toRect();
        EXPECT_NE(image.pixelColor(r.left() + 1, r.center().y()), QColor(Qt::magenta)) << n;
    }
    f.model->endSelectionDrag();
    // The block lands where its ghost cells stood: after the seven others,
    // at 10, 11 and 12.
    ASSERT_EQ(f.g.active().colors.size(), 13u);
    // Thirteen colours less the block of three and the seven others leave slots 7 to 9 as the gap
    // the drop opened.
    EXPECT_EQ(f.g.active().colors[10], grey(0));
    EXPECT_EQ(f.g.active().colors[12], grey(2));
    EXPECT_EQ(f.g.m().activeSortOrder(), PaletteSortOrder::custom);
}

TEST(PaletteGridView, TheGradientStripTakesTheColoursOfASwatchDrag)
{
    ViewFixture f;
    f.g.m().selectedIndices.set({2, 3, 4});
    // The caller owns the returned data; takeDrop below gets it by reference, so it is still freed
    // here.
    std::unique_ptr<QMimeData> data(swatchDragMimeData(f.model->dragPayload(3)));
    EXPECT_EQ(data->text(), QStringLiteral("3"));

    ToolHarnessHolder holder;
    holder.tools.gradientTool.gradientColors.set({grey(100), grey(101)});
    GradientStopStrip strip(holder.tools, f.scheduler);
    strip.show();
    // Dropped on the second stop, the three selected colours replace it: two stops become four,
    // and the first stop stays.
    strip.takeDrop(*data, strip.row().cellRect(1).center());
    EXPECT_EQ(holder.tools.gradientTool.gradientColors(), (std::vector<PixelColor> {grey(100), grey(2), grey(3), grey(4)}));
}

TEST(PaletteGridView, TheDragImageHasAColumnPerSquareRootOfTheCount)
{
    // A QPixmap needs a running application object, and this test has no fixture to create one.
    test::qtApp();
    const QPixmap one = swatchArrayGhost({grey(1)}, 24, 1);
    const QPixmap five = swatchArrayGhost(std::vector<PixelColor>(5, grey(1)), 24, 1);
    const QPixmap forty = swatchArrayGhost(std::vector<PixelColor>(40, grey(1)), 24, 1);
    // Plate: columns × 24 + gaps + 2 × 3 padding, plus 4 of shadow each side.
    EXPECT_EQ(one.width(), 24 + 6 + 8);
    // The root of 5 is about 2.2 and rounds up to three columns, so two rows: 72 + 2 + 6 + 8 = 88
    // wide.
    EXPECT_EQ(five.width(), 3 * 24 + 2 + 6 + 8);
    EXPECT_EQ(five.height(), 2 * 24 + 1 + 6 + 8 + 2);
    // The root of 40 is about 6.3, yet the plate has six columns and not seven. Seven rows are
    // then needed, giving 42 places for 40 squares.
    EXPECT_EQ(forty.width(), 6 * 24 + 5 + 6 + 8);
    EXPECT_EQ(forty.height(), 7 * 24 + 6 + 6 + 8 + 2);
}

} // namespace
