/*
 * Checks the pointer the user sees over the canvas, first as single cursors and then through a
 * live view. The first test asks qCursorFor for image and system cursors and compares size, hot
 * spot, pixel density and pixmap identity. The second sends mouse moves to the presenter's widget,
 * with a CanvasInputBridge attached, and reads back the widget's cursor and the overlay's inputs.
 * It relies on the pixmap reuse checked in the first, since it recognises the fill cursor by its
 * cache key.
 */
#include "CanvasViewTestSupport.h"

#include "canvas/input/CanvasCursorChoice.h"
#include "canvas/input/SingleToolSource.h"
#include "tools/PencilTool.h"
#include "tools/ToolStandIns.h"
#include "ui/canvas/CanvasCursors.h"
#include "ui/canvas/CanvasInputBridge.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ferno::canvasviewtest {
namespace {

TEST(CanvasCursors, ImageCursorsBecomeBitmapCursorsWithTheirHotSpots)
{
    // QPixmap needs a running GUI application, so this comes before the first cursor is made.
    test::qtApp();
    const struct Case {
        CanvasCursor cursor;
        QSize size; // points
        // Counted from the top left pixel, so {0, 19} in a 20 by 20 image is its bottom left
        // corner.
        QPoint hot;
    } cases[] {{CanvasCursor::fill, {20, 20}, {0, 0}}, {CanvasCursor::eyedropper, {20, 20}, {0, 19}},
        {CanvasCursor::crosshair, {15, 15}, {7, 7}}, {CanvasCursor::crossAdd, {26, 26}, {10, 16}},
        {CanvasCursor::magicWandSubtract, {20, 20}, {3, 4}}, {CanvasCursor::zoomIn, {26, 26}, {13, 13}}};
    // FERNO_CURSOR_DUMP=folder saves each as a PNG to look at.
    const char* dump = std::getenv("FERNO_CURSOR_DUMP");
    for (const Case& c : cases) {
        const QCursor cursor = qCursorFor(c.cursor);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << int(c.cursor);
        EXPECT_EQ(cursor.pixmap().size(), c.size) << int(c.cursor);
        EXPECT_EQ(cursor.hotSpot(), c.hot) << int(c.cursor);
        // Drawn, not blank.
        const QImage image = cursor.pixmap().toImage();
        int opaque = 0;
        // Counts pixels with alpha above 200 out of 255, so faint edges or a soft shadow alone
        // don't pass as a drawing.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 200;
        EXPECT_GT(opaque, 10) << int(c.cursor);
        // Made once: the same pixmap is handed out again.
        EXPECT_EQ(qCursorFor(c.cursor).pixmap().cacheKey(), cursor.pixmap().cacheKey());
        if (dump) image.save(QDir(dump).filePath(QString("cursor-%1.png").arg(int(c.cursor))));
    }
    // And every image cursor at two pixels a point.
    if (dump)
        for (int c = 0; c <= int(CanvasCursor::slice); ++c)
            if (const auto shape = canvasCursorImage(CanvasCursor(c), CursorLibrary::shared()))
                qImageFromCursorImage(*shape->image)
                    .save(QDir(dump).filePath(QString("image-%1.png").arg(c, 2, 10, QChar('0'))));
    // Dense screens get the full image at the point size.
    const QCursor dense = qCursorFor(CanvasCursor::fill, 2);
    // QPixmap::size is in device pixels: 20 points at 2 pixels a point give 40, and the ratio
    // below brings it back to 20 on screen.
    EXPECT_EQ(dense.pixmap().size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(dense.pixmap().devicePixelRatio(), 2.0);
    // The system's own.
    EXPECT_EQ(qCursorFor(CanvasCursor::hidden).shape(), Qt::BlankCursor);
    EXPECT_EQ(qCursorFor(CanvasCursor::notAllowed).shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(qCursorFor(CanvasCursor::openHand).shape(), Qt::OpenHandCursor);
    EXPECT_EQ(qCursorFor(CanvasCursor::resizeUpDown).shape(), Qt::SizeVerCursor);
}

TEST(CanvasCursors, TheCanvasShowsTheCursorOfTheToolUnderThePointer)
{
    CanvasFixture f(Artwork::make(8, 8));
    PencilTool pencil;
    StandInTool fill {"Fill", "drop", ToolCommand::fill};
    SingleToolSource tools {&pencil};
    CanvasView& view = f.addView(CanvasView::PresenterChoice::painter, {80, 80});
    // 8 artwork pixels at zoom 8 cover 64 of the view's 80 points, which leaves room beside the
    // artwork for the move to {3, 3}.
    f.model->zoomLevel = 8;
    view.syncRendererViewState();
    auto bridge = std::make_unique<CanvasInputBridge>(view, *f.state, *f.model, tools,
        CanvasInput::Environment {&f.env.scheduler, &f.env.center, f.env.settings.get()});
    QWidget* surface = view.presenter().widget();
    auto move = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, surface->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the cursor can be read right after a move.
        QApplication::sendEvent(surface, &e);
    };
    // The pencil: no system pointer over the artwork; its outline follows the pointer.
    move({30, 30});
    EXPECT_EQ(surface->cursor().shape(), Qt::BlankCursor);
    // The position is in widget points, not artwork pixels: the artwork is only 8 pixels wide.
    EXPECT_EQ(view.overlay().inputs().mousePosition, (Point {30, 30}));
    EXPECT_TRUE(view.overlay().inputs().isMouseInCanvas);
    // Beside the artwork: the arrow.
    move({3, 3});
    EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(view.overlay().inputs().isMouseInCanvas);
    // The fill tool: its own image.
    tools.selectTool(fill);
    move({30, 30});
    EXPECT_EQ(surface->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(surface->cursor().pixmap().cacheKey(), qCursorFor(CanvasCursor::fill).pixmap().cacheKey());
    // The bridge was built on references to the view, the model and the tools, so it goes while
    // they still exist.
    bridge.reset();
}

} // namespace
} // namespace ferno::canvasviewtest
