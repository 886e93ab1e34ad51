// The status bar's pointer readout follows the pointer over the canvas
// while a button is held too, through the canvas's real mouse events: a
// drag that ends off the canvas never leaves the place where it began.

#include "editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "CanvasPointer.h"

#include "canvas/CanvasViewModel.h"
#include "editor/CursorState.h"
#include "editor/FocusHolder.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/toolbar/BarControls.h"
#include "ui/toolbar/StatusBar.h"
#include "ui/window/SessionCanvas.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMainWindow>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct CanvasWithStatusBar {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<SessionCanvas> canvas;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<FocusHolder> focus;
    CursorState cursor;
    std::unique_ptr<StatusBar> status;
    CanvasView* view = nullptr;

    CanvasWithStatusBar()
    {
        test::qtApp();
        session = env.makeSession(16, 16);
        canvas = std::make_unique<SessionCanvas>(*session);
        canvas->onCursorMove = [this](Point pixel, PixelColor color, const std::vector<std::string>& names) {
            cursor.report(pixel, color, names);
        };
        window = std::make_unique<QMainWindow>();
        view = &canvas->view(window.get());
        window->setCentralWidget(view);
        window->resize(320, 240);
        window->show();
        session->canvasViewModel().zoomLevel = 8;
        view->syncRendererViewState();
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        status = std::make_unique<StatusBar>(cursor, *focus);
        status->resize(900, StatusBar::barHeight);
        status->show();
        ToolManager& tools = session->toolManager();
        tools.setCurrentTool(tools.pencilTool);
        settle();
        QWidget* surface = view->presenter().widget();
        const QPointF inside = at(1, 1);
        QEnterEvent enter(inside, inside, surface->mapToGlobal(inside));
        QApplication::sendEvent(surface, &enter);
    }
    ~CanvasWithStatusBar()
    {
        status.reset();
        window.reset();
        canvas.reset();
    }
    // The view point at the centre of canvas pixel (x, y); outside the
    // artwork for x or y beyond 0 ... 15.
    QPointF at(double x, double y) const { return test::canvasPixelCentre(*canvas, *session, x, y); }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButtons buttons) { test::sendCanvasMouse(*view, type, p, buttons); }
    // Moves in steps a pointer takes, each 1/30 s after the last.
    void moveTo(QPointF from, QPointF to, Qt::MouseButtons buttons)
    {
        for (int step = 1; step <= 6; ++step) {
            env.documents.scheduler.advance(1.0 / 30);
            mouse(QEvent::MouseMove, from + (to - from) * step / 6.0, buttons);
        }
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            env.documents.scheduler.advance(0.3);
            env.documents.scheduler.runPending();
        }
        QApplication::processEvents();
    }
    std::string position() const
    {
        auto* readout = status->findChild<ReadoutText*>(QStringLiteral("statusPosition"));
        return readout ? readout->text().toStdString() : "<none>";
    }
};

TEST(StatusBarPointer, ADragIsFollowedAndOneEndingOffTheCanvasLeavesNoStalePlace)
{
    CanvasWithStatusBar c;
    c.moveTo(c.at(1, 1), c.at(3, 3), Qt::NoButton);
    ASSERT_EQ(c.position(), "(X:  3, Y:  3)") << "hovering reads the pixel";

    // A stroke from (3, 3) to (12, 9): the bar follows it.
    c.mouse(QEvent::MouseButtonPress, c.at(3, 3), Qt::LeftButton);
    c.moveTo(c.at(3, 3), c.at(12, 9), Qt::LeftButton);
    EXPECT_EQ(c.position(), "(X: 12, Y:  9)") << "while the button is held";

    // On past the right edge of the artwork, released there: the bar reads
    // the edge the pointer left by, as a hover off the canvas leaves it.
    c.moveTo(c.at(12, 9), c.at(21, 9), Qt::LeftButton);
    c.mouse(QEvent::MouseButtonRelease, c.at(21, 9), Qt::NoButton);
    c.settle();
    EXPECT_EQ(c.position(), "(X: 15, Y:  9)");
    const Artwork art = c.session->document().artwork().artwork;
    EXPECT_EQ(art.pixel(art.layers[0].id, 12, 9).a, 255) << "the stroke was drawn";

    // A drag that leaves over the top and comes back to be released inside
    // reads where it was released.
    c.mouse(QEvent::MouseButtonPress, c.at(6, 6), Qt::LeftButton);
    c.moveTo(c.at(6, 6), c.at(6, -5), Qt::LeftButton);
    EXPECT_EQ(c.position(), "(X:  6, Y:  0)");
    c.moveTo(c.at(6, -5), c.at(8, 4), Qt::LeftButton);
    c.mouse(QEvent::MouseButtonRelease, c.at(8, 4), Qt::NoButton);
    c.settle();
    EXPECT_EQ(c.position(), "(X:  8, Y:  4)");
}

} // namespace
} // namespace ferno
