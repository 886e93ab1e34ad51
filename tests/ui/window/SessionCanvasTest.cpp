// A session's canvas: its teardown, whoever starts it.

#include "editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/window/SessionCanvas.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The window holding the canvas may be deleted before the session's canvas:
// the input bridge goes with the view, before Qt deletes the presenter
// under it.
TEST(SessionCanvas, ItsCanvasMayGoWithTheWindowFirst)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession();
    auto canvas = std::make_unique<SessionCanvas>(*session);
    auto window = std::make_unique<QMainWindow>();
    CanvasView& view = canvas->view(window.get());
    window->setCentralWidget(&view);
    window->resize(200, 160);
    window->show();
    ASSERT_TRUE(canvas->input());
    EXPECT_TRUE(session->toolManager().makeToolContext());
    // The pointer over the canvas, as when a quit key is pressed.
    QWidget* surface = view.presenter().widget();
    const QPointF middle(surface->width() / 2.0, surface->height() / 2.0);
    QEnterEvent enter(middle, middle, surface->mapToGlobal(middle));
    QApplication::sendEvent(surface, &enter);

    window.reset();
    EXPECT_EQ(canvas->input(), nullptr);
    // The document and its tools stay usable until the canvas goes.
    EXPECT_FALSE(session->toolManager().makeToolContext());
    canvas.reset();
    EXPECT_FALSE(session->toolManager().makeToolContext());
}

} // namespace
} // namespace ferno
