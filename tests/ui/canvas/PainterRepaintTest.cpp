// What the painter presenter puts on screen after each change: only what
// changed is repainted, and the screen then holds what a whole paint shows.
// The screen is read back from the window (the offscreen platform keeps it
// in the backing store, Xvfb in the X window).

#include "ui/canvas/CanvasViewTestSupport.h"

#include "documents/DocumentNotifications.h"
#include "ui/canvas/OpenGLCanvasPresenter.h"
#include "ui/canvas/PainterCanvasPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace ferno {
namespace {

using namespace canvasviewtest;
using Choice = CanvasView::PresenterChoice;

// Collects the regions Qt asks the presenter to paint.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    long long area() const
    {
        long long sum = 0;
        for (const QRect& r : painted) sum += (long long)r.width() * r.height();
        return sum;
    }
};

QImage onScreen(QWidget& widget)
{
    QWidget* top = widget.window();
    const QPoint at = widget.mapTo(top, QPoint(0, 0));
    return widget.screen()
        ->grabWindow(top->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Two frames of 16 x 16 that differ in a block of 3 x 2 at (5, 9).
Artwork twoFrames()
{
    Artwork art = artworkOf(16, 16, [](int x, int y) {
        return PixelColor {std::uint8_t(15 * x), std::uint8_t(15 * y), 120, std::uint8_t((x + y) % 4 == 0 ? 128 : 255)};
    });
    Frame second = art.frames[0];
    PixelBuffer& image = second.trace(art.layers[0].id)->image;
    for (int y = 9; y <= 10; ++y)
        for (int x = 5; x <= 7; ++x) image.writePixel(x, y, PixelColor {255, 255, 255, 255});
    image.advanceGeneration();
    second.id = Uuid::random();
    art.frames.push_back(second);
    return art;
}

// The canvas in a window with room for a second canvas beside it (one
// window: an inactive one would leave its canvas behind the document).
struct RepaintFixture {
    CanvasFixture f {twoFrames()};
    QWidget window;
    CanvasView* view = nullptr;
    PaintRecorder recorder;

    RepaintFixture()
    {
        window.resize(330, 120);
        view = &addView(Choice::painter, 0);
        window.show();
        // On a display the window shows once the server says so.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        f.model->zoomLevel = 4; // the canvas lies at (48, 28) to (112, 92)
        f.model->onViewportChanged();
        f.env.scheduler.advance(CanvasView::viewportIdleDelay + 0.01);
        settle();
        view->presenter().widget()->installEventFilter(&recorder);
    }
    // The window owns it.
    CanvasView& addView(Choice choice, int left)
    {
        auto* added = new CanvasView(*f.state, *f.model,
            CanvasView::Environment {&f.env.scheduler, &f.env.center, f.env.settings.get(), &f.gesture}, choice,
            &window);
        added->setGeometry(left, 0, 160, 120);
        added->show();
        return *added;
    }
    QWidget& surface() { return *view->presenter().widget(); }
    void settle()
    {
        f.env.scheduler.runPending();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    void showFrame(int frame)
    {
        FernoFileDocument doc = f.state->document();
        doc.artwork.activeFrameIndex = frame;
        f.state->clearSilentArtwork(std::move(doc));
        postDocumentMutated(f.env.center, aspect::activeFrame, f.state->id());
        settle();
    }
    // What was painted since the last look; then whether the screen shows
    // what a whole paint of the canvas does.
    long long paintedSinceLastLook()
    {
        const long long area = recorder.area();
        const QImage screen = onScreen(surface());
        const QImage whole = view->grabCanvas();
        EXPECT_EQ(differingPixels(screen, whole, 0), 0);
        recorder.painted = QRegion();
        return area;
    }
    // The compositor's own picture, as the view would show it.
    QImage compositorPicture() const
    {
        const CanvasCompositor& c = view->compositor();
        return QImage(c.pixels().data(), c.width(), c.height(), QImage::Format_RGBA8888).copy();
    }
};

TEST(PainterRepaint, APlayedFrameRepaintsOnlyThePixelsThatChanged)
{
    RepaintFixture r;
    const int wholeView = 160 * 120;
    // The block of 3 x 2 canvas pixels is 12 x 8 view points at zoom 4, a point wider each side.
    const int block = (12 + 2) * (8 + 2);
    // Stopped, then playing: the loop's second pass comes whole from the
    // playback cache, and still only the block is repainted.
    for (const bool playing : {false, true})
        for (const bool mirror : {false, true}) {
            SCOPED_TRACE(testing::Message() << (mirror ? "mirrored" : "unmirrored") << (playing ? ", playing" : ""));
            if (playing && !r.view->timelinePlaying) {
                std::map<std::string, std::any> info;
                info.emplace(std::string(infoKey::documentStateID), r.view->documentStateID());
                r.f.env.center.post("playbackDidStart", nullptr, std::move(info));
            }
            r.f.model->setMirrorView(mirror);
            r.settle();
            (void)r.paintedSinceLastLook();
            for (const int frame : {1, 0, 1, 0}) {
                SCOPED_TRACE(frame);
                r.showFrame(frame);
                const long long painted = r.paintedSinceLastLook();
                EXPECT_GT(painted, 0);
                EXPECT_LE(painted, block) << "of " << wholeView;
                // The screen shows the compositor's frame.
                const QImage screen = onScreen(r.surface());
                EXPECT_EQ(differingPixels(screen,
                              expectedImage(r.view->presenter().sceneState(), screen.size(), r.compositorPicture())),
                    0);
            }
        }
    EXPECT_GT(r.view->compositor().playbackCache().hits(), 0u);
}

TEST(PainterRepaint, OverlayChangesRepaintWhereTheOverlayWasAndIs)
{
    RepaintFixture r;
    const int wholeView = 160 * 120;
    // The lines lie on pixel edges, the last one just past the canvas.
    const int canvasArea = (64 + 1 + 2) * (64 + 1 + 2);

    // The grid: the canvas, not the view around it.
    r.f.model->setShowGrid(true);
    r.settle();
    long long painted = r.paintedSinceLastLook();
    EXPECT_GT(painted, 0);
    EXPECT_LE(painted, canvasArea);

    // Marching ants around canvas pixels (2, 2) to (6, 6): they crawl with the clock.
    FernoFileDocument doc = r.f.state->document();
    doc.artwork.selection = Selection {Rect {{2, 2}, {4, 4}}, SelectionType::rectangle, std::nullopt};
    r.f.state->clearSilentArtwork(std::move(doc));
    postDocumentMutated(r.f.env.center, aspect::general, r.f.state->id());
    r.settle();
    const int antsBox = (16 + 4 + 2) * (16 + 4 + 2);
    painted = r.paintedSinceLastLook();
    EXPECT_GT(painted, 0);
    EXPECT_LE(painted, antsBox);
    r.f.env.scheduler.advance(0.25);
    r.settle();
    painted = r.paintedSinceLastLook();
    EXPECT_GT(painted, 0);
    EXPECT_LE(painted, antsBox);

    // A frame played under the grid and the ants.
    r.showFrame(1);
    painted = r.paintedSinceLastLook();
    EXPECT_GT(painted, 0);
    EXPECT_LE(painted, antsBox + (12 + 2) * (8 + 2));

    // The ants gone, and the grid: each leaves no trace.
    doc = r.f.state->document();
    doc.artwork.selection.reset();
    r.f.state->clearSilentArtwork(std::move(doc));
    postDocumentMutated(r.f.env.center, aspect::general, r.f.state->id());
    r.settle();
    EXPECT_LE(r.paintedSinceLastLook(), antsBox);
    r.f.model->setShowGrid(false);
    r.settle();
    EXPECT_LE(r.paintedSinceLastLook(), canvasArea);

    // A change of the view repaints it whole.
    r.f.model->zoomLevel = 3;
    r.f.model->onViewportChanged();
    r.f.env.scheduler.advance(CanvasView::viewportIdleDelay + 0.01);
    r.settle();
    EXPECT_EQ(r.paintedSinceLastLook(), wholeView);
}

// An overlay whose look depends on the pixels below it (the text caret
// inverts them) is painted on the picture, not drawn apart and laid on.
TEST(PainterRepaint, AnOverlayThatInvertsThePictureIsPaintedOnIt)
{
    test::qtApp();
    PainterCanvasPresenter presenter;
    presenter.resize(40, 30);
    std::vector<std::uint8_t> pixels(40 * 30 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 200;
        pixels[i + 1] = 50;
        pixels[i + 2] = 10;
        pixels[i + 3] = 255;
    }
    presenter.setCanvasPicture(pixels, 40, 30, {0, 0, 39, 29});
    CanvasSceneState scene;
    scene.canvasWidth = 40;
    scene.canvasHeight = 30;
    presenter.setSceneState(scene);
    presenter.setOverlayPass([](QPainter& painter, QSize) {
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(QRect(10, 10, 5, 5), Qt::white);
        return true;
    });
    presenter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&presenter));
    presenter.redraw();
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_EQ(QColor(onScreen(presenter).pixel(12, 12)), QColor(55, 205, 245));
    EXPECT_EQ(QColor(presenter.grabImage().pixel(12, 12)), QColor(55, 205, 245));
    EXPECT_EQ(QColor(onScreen(presenter).pixel(20, 20)), QColor(200, 50, 10));
}

// Under Xvfb (the "gl" tests): the frames the painter shows look as the
// OpenGL presenter draws them.
TEST(OpenGLPainterRepaint, APlayedFrameShowsWhatTheOpenGLPresenterShows)
{
    test::qtApp();
    if (!OpenGLCanvasPresenter::isAvailable()) GTEST_SKIP() << "no OpenGL 3.3 core context here";
    RepaintFixture r;
    CanvasView& gpu = r.addView(Choice::openGL, 170);
    ASSERT_TRUE(gpu.usesGpu());
    for (const int frame : {1, 0}) {
        SCOPED_TRACE(frame);
        r.showFrame(frame);
        (void)r.paintedSinceLastLook(); // the OpenGL widget has the window composited whole
        EXPECT_EQ(differingPixels(onScreen(r.surface()), gpu.grabCanvas()), 0);
    }
}

} // namespace
} // namespace ferno
