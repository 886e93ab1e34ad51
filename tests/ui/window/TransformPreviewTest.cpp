// The Preview panel during a transform shows what the canvas shows: the
// piece where it floats, its old place empty, before Apply.

#include "editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "CanvasPointer.h"

#include "canvas/CanvasViewModel.h"
#include "editor/FocusHolder.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/panels/preview/PreviewPanel.h"
#include "ui/window/SessionCanvas.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Lifts a coloured square on a 16 x 16 artwork with the transform tool, drags it, and compares
// what the canvas and the Preview panel show. Mouse events enter through the canvas view, and the
// results are read back from the panel's picture, a grab of the canvas and the view model's
// composite. Time passes only as the environment's scheduler is advanced, so the clicks and drags
// end by settling. The same two pixels are checked while the piece floats and again after the
// commit.
constexpr PixelColor kPiece {200, 40, 40, 255};

struct TransformPreview {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<SessionCanvas> canvas;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<PreviewPanel> preview;
    CanvasView* view = nullptr;

    TransformPreview()
    {
        test::qtApp();
        session = env.makeSession(16, 16);
        Artwork art = Artwork::make(16, 16);
        Trace cel;
        cel.image = PixelBuffer(16, 16);
        // The square covers 2 to 9 both ways. Moved by (5, 4) it covers 7 to 14 across and 6 to 13
        // down, so (14, 13) is its last corner and (3, 3) is left empty.
        for (int y = 2; y < 10; ++y)
            for (int x = 2; x < 10; ++x) cel.image.writePixel(x, y, kPiece);
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        canvas = std::make_unique<SessionCanvas>(*session);
        window = std::make_unique<QMainWindow>();
        view = &canvas->view(window.get());
        window->setCentralWidget(view);
        window->resize(320, 240);
        window->show();
        session->canvasViewModel().zoomLevel = 8;
        // The zoom was written straight to the view model, so the view is synced by hand before
        // points are mapped through it.
        view->syncRendererViewState();
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        preview = std::make_unique<PreviewPanel>(*focus);
        preview->resize(300, 224);
        preview->show();
        settle();
        ToolManager& tools = session->toolManager();
        tools.setCurrentTool(tools.transformTool);
    }
    // The panel goes before the focus holder it was built on. The window owns the view as its
    // central widget, so it goes before the canvas that supplied the view; `view` dangles from
    // then on.
    ~TransformPreview()
    {
        preview.reset();
        window.reset();
        canvas.reset();
    }
    // The view point at the centre of canvas pixel (x, y).
    QPointF at(double x, double y) const { return test::canvasPixelCentre(*canvas, *session, x, y); }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButtons buttons) { test::sendCanvasMouse(*view, type, p, buttons); }
    void click(double x, double y)
    {
        mouse(QEvent::MouseButtonPress, at(x, y), Qt::LeftButton);
        // Qt reports the buttons still held after an event, hence none on a release.
        mouse(QEvent::MouseButtonRelease, at(x, y), Qt::NoButton);
        settle();
    }
    void drag(double fromX, double fromY, double toX, double toY)
    {
        mouse(QEvent::MouseButtonPress, at(fromX, fromY), Qt::LeftButton);
        // From (4, 4) to (9, 8) the moves land on (5.25, 5), (6.5, 6), (7.75, 7) and (9, 8), so
        // the release adds no further distance.
        for (int step = 1; step <= 4; ++step) {
            env.documents.scheduler.advance(1.0 / 60);
            mouse(QEvent::MouseMove, at(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4),
                Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, at(toX, toY), Qt::NoButton);
        settle();
    }
    void settle()
    {
        // Five rounds, 1.5 seconds in all, let work queued by one round run in a later one.
        for (int i = 0; i < 5; ++i) {
            env.documents.scheduler.advance(0.3);
            env.documents.scheduler.runPending();
        }
    }
    // The preview's picture at canvas pixel (x, y).
    QColor shown(int x, int y) { return preview->picture().pixelColor(x, y); }
};

TEST(TransformPreview, ThePreviewShowsTheFloatingPieceWhereTheCanvasDoes)
{
    TransformPreview t;
    ASSERT_EQ(t.shown(3, 3), QColor(200, 40, 40));
    t.click(4, 4); // lifts the piece (pixels 2...9)
    ASSERT_TRUE(t.session->toolManager().transformTool.isActive());
    t.drag(4, 4, 9, 8); // 5 right, 4 down, away from the pivot's mark
    ASSERT_EQ(t.session->toolManager().transformTool.translateOffset, (Point {5, 4}));
    EXPECT_EQ(t.shown(14, 13), QColor(200, 40, 40)) << "the piece where it floats";
    EXPECT_EQ(t.shown(3, 3).alpha(), 0) << "its old place is empty";
    // As the canvas shows it.
    const QImage onCanvas = t.view->grabCanvas();
    EXPECT_EQ(onCanvas.pixelColor(t.at(14, 13).toPoint()), QColor(200, 40, 40));
    // Only the piece's colour must be gone here; the grab need not be transparent, as the panel's
    // picture is.
    EXPECT_EQ(onCanvas.pixelColor(t.at(3, 3).toPoint()) == QColor(200, 40, 40), false);

    // A preview that is not live takes the same picture on Refresh.
    t.session->canvasViewModel().updateCompositeImage(t.session->document().shownArtwork());
    ASSERT_TRUE(t.session->canvasViewModel().compositeFromCanvas);
    // The line above checks that the callback is set; this one runs it and needs it to succeed.
    ASSERT_TRUE(t.session->canvasViewModel().compositeFromCanvas());
    const auto image = t.session->canvasViewModel().compositeImage();
    ASSERT_TRUE(image);
    // Four bytes a pixel, row by row: at width 16 this is (13 * 16 + 14) * 4 = 888, the red byte.
    // The alpha byte read below for (3, 3) is at 207.
    const std::size_t at = (std::size_t(13) * std::size_t(image->width) + 14) * 4;
    EXPECT_EQ(image->pixels[at], 200);
    EXPECT_EQ(image->pixels[(std::size_t(3) * std::size_t(image->width) + 3) * 4 + 3], 0);

    // Applied, the document holds what the previews showed.
    t.session->toolManager().transformTool.commitTransform(*t.session->toolManager().makeToolContext());
    t.settle();
    EXPECT_EQ(t.shown(14, 13), QColor(200, 40, 40));
    EXPECT_EQ(t.shown(3, 3).alpha(), 0);
}

} // namespace
} // namespace ferno
