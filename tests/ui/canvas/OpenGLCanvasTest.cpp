// Run under Xvfb (ctest's opengl_under_xvfb); they skip where no OpenGL 3.3
// context can be made.

#include "ui/canvas/CanvasViewTestSupport.h"

#include "ui/canvas/OpenGLCanvasPresenter.h"

#include "base/AllocationFaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <array>
#include <QMainWindow>

namespace ferno {
namespace {

using namespace canvasviewtest;
using Choice = CanvasView::PresenterChoice;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on. It expands to several
// statements, so it belongs at the top level of a test body, before anything that needs a context.
#define SKIP_WITHOUT_OPENGL()                                                                                          \
    test::qtApp();                                                                                                     \
    if (!OpenGLCanvasPresenter::isAvailable()) GTEST_SKIP() << "no OpenGL 3.3 core context here"

OpenGLCanvasPresenter& glPresenter(CanvasView& view)
{
    // The reference form of the cast throws std::bad_cast when the view holds another presenter,
    // so there is no null to check for.
    return dynamic_cast<OpenGLCanvasPresenter&>(view.presenter());
}

TEST(OpenGLCanvas, PictureEqualsThePainterPresenters)
{
    SKIP_WITHOUT_OPENGL();
    CanvasFixture f(testArtwork());
    CanvasView& cpu = f.addView(Choice::painter, {52, 40});
    CanvasView& gpu = f.addView(Choice::openGL, {52, 40});
    ASSERT_TRUE(gpu.usesGpu());
    gpu.show();
    cpu.show();
    for (const bool bounds : {false, true})
    for (const SceneCase& c : sceneCases()) {
        f.env.settings->setTileModeShowCanvasBounds(bounds);
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " pan " << c.pan.width << "," << c.pan.height
                                        << " mirror " << c.mirror << " tile " << int(c.tile) << " bounds " << bounds);
        // Both views were made from one fixture and share its model, so the case is applied once
        // and each view then takes it up.
        applyCase(*f.model, c);
        cpu.syncRendererViewState();
        gpu.syncRendererViewState();
        const QImage a = cpu.grabCanvas();
        const QImage b = gpu.grabCanvas();
        ASSERT_TRUE(glPresenter(gpu).isReady());
        EXPECT_EQ(differingPixels(a, b), 0);
        // The third picture is worked out from the scene state and the picture, so an error that
        // both presenters share still shows.
        EXPECT_EQ(differingPixels(b, expectedImage(gpu.presenter().sceneState(), b.size(), gpu.presenter().picture())), 0);
    }
}

// A software renderer draws the OpenGL widget, and the whole window with
// it, on the CPU at every frame: the automatic choice takes the painter there.
TEST(OpenGLCanvas, TheAutomaticChoiceTakesThePainterOnASoftwareRenderer)
{
    SKIP_WITHOUT_OPENGL();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    // The surface takes the format the context really got, and takes it before create(), so that
    // the two are compatible for makeCurrent.
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    // glGetString needs a current context, so this may run only between makeCurrent and
    // doneCurrent. The strings are copies and stay usable afterwards.
    auto text = [&](GLenum name) {
        return std::string(reinterpret_cast<const char*>(context.functions()->glGetString(name)));
    };
    const std::string vendor = text(GL_VENDOR), renderer = text(GL_RENDERER);
    context.doneCurrent();
    SCOPED_TRACE(vendor + " / " + renderer);
    const bool software = isSoftwareRenderer(vendor, renderer);

    CanvasFixture f(testArtwork());
    EXPECT_EQ(f.addView(Choice::automatic).usesGpu(), !software);
    // This setting belongs to the class and outlives the test, so it is put back to false below.
    // Each check adds a new view, as the choice is made per view.
    CanvasView::setSoftwareOpenGLAccepted(true);
    EXPECT_TRUE(f.addView(Choice::automatic).usesGpu());
    CanvasView::setSoftwareOpenGLAccepted(false);
    EXPECT_EQ(f.addView(Choice::automatic).usesGpu(), !software);
}

TEST(OpenGLCanvas, StrokeUploadsOnlyItsDirtyRectangle)
{
    SKIP_WITHOUT_OPENGL();
    // The largest values are 39 * 6 = 234 and 29 * 8 = 232, so no channel wraps and no two pixels
    // share a colour.
    CanvasFixture f(artworkOf(40, 30, [](int x, int y) { return PixelColor {std::uint8_t(x * 6), std::uint8_t(y * 8), 90, 255}; }));
    CanvasView& gpu = f.addView(Choice::openGL, {120, 90});
    gpu.show();
    (void)gpu.grabCanvas();
    auto& gl = glPresenter(gpu);
    EXPECT_EQ(gl.lastUploadPixels(), 40u * 30u);

    const Artwork& art = f.state->shownArtwork();
    PixelBuffer stroke = art.frames[0].trace(art.layers[0].id)->image;
    // Cleared before the writes, so that the dirty rectangle grows from the stroke alone.
    stroke.clearDirtyState();
    for (int x = 10; x <= 12; ++x)
        for (int y = 5; y <= 6; ++y) stroke.writePixel(x, y, PixelColor {255, 255, 255, 255});
    stroke.advanceGeneration();
    gpu.updateLayerPixels(art.layers[0].id, stroke, {0, 0});
    const QImage shot = gpu.grabCanvas();
    EXPECT_EQ(gl.lastUploadPixels(), 6u);
    const PixelRect r = gl.lastUploadRect();
    // Both corners are inclusive: columns 10 to 12 and rows 5 to 6 make the 3 * 2 = 6 pixels
    // counted above.
    EXPECT_EQ((std::array {r.minX, r.minY, r.maxX, r.maxY}), (std::array {10, 5, 12, 6}));
    EXPECT_EQ(differingPixels(shot, expectedImage(gl.sceneState(), shot.size(), gl.picture())), 0);
    // Inside the stroke; before it this pixel was (66, 48, 90).
    EXPECT_EQ(gl.picture().pixelColor(11, 6), QColor(255, 255, 255));
}

TEST(OpenGLCanvas, PictureReturnsAfterMovingToAnotherWindow)
{
    SKIP_WITHOUT_OPENGL();
    CanvasFixture f(testArtwork());
    CanvasView& gpu = f.addView(Choice::openGL, {52, 40});
    f.model->zoomLevel = 3;
    gpu.syncRendererViewState();
    QMainWindow first;
    QMainWindow second;
    gpu.setParent(&first);
    first.setCentralWidget(&gpu);
    first.resize(52, 40);
    first.show();
    const QImage before = gpu.grabCanvas();
    const int setups = glPresenter(gpu).glSetupCount();

    (void)first.takeCentralWidget();
    second.setCentralWidget(&gpu);
    second.resize(52, 40);
    second.show();
    // Lets the show and the resize take effect before the second grab.
    QApplication::processEvents();
    const QImage after = gpu.grabCanvas();
    // Not a strict rise: the count may stay the same if the move needs no new setup. The picture
    // has to match either way.
    EXPECT_GE(glPresenter(gpu).glSetupCount(), setups);
    EXPECT_EQ(differingPixels(before, after), 0);
    EXPECT_EQ(differingPixels(after, expectedImage(gpu.presenter().sceneState(), after.size(), gpu.presenter().picture())), 0);
    (void)second.takeCentralWidget();
    // The windows are destroyed before the fixture, and a QMainWindow deletes its child widgets,
    // so the view has to leave them first.
    gpu.setParent(nullptr);
}

TEST(OpenGLCanvas, APictureWithoutMemoryForItsTextureSaysSoUntilItIsBack)
{
    SKIP_WITHOUT_OPENGL();
    // 4,800 bytes of picture: past what the fault below lets through.
    CanvasFixture f(artworkOf(40, 30, [](int x, int y) {
        return PixelColor {std::uint8_t(x * 6), std::uint8_t(y * 8), 90, 255};
    }));
    CanvasView& gpu = f.addView(Choice::openGL, {120, 90});
    gpu.show();
    const QImage shown = gpu.grabCanvas();
    auto& gl = glPresenter(gpu);
    ASSERT_FALSE(gl.lacksTexture());

    // A new context takes the picture whole again: the texture finds no memory.
    QMainWindow other;
    {
        // The fault lasts until the closing brace, so the move and its first paint have to happen
        // inside this block, while the window outlives it.
        const allocationFaults::Scope noMemory(1024);
        other.setCentralWidget(&gpu);
        other.resize(120, 90);
        other.show();
        QApplication::processEvents();
        const QImage empty = gpu.grabCanvas();
        EXPECT_TRUE(gl.lacksTexture());
        EXPECT_GT(differingPixels(empty, shown), 0) << "the canvas says so over the checkerboard";
    }
    // With memory the picture comes back at the next paint, without the word.
    gpu.update();
    const QImage back = gpu.grabCanvas();
    // gl was taken before the move, so the same presenter answers before, during and after the
    // shortage.
    EXPECT_FALSE(gl.lacksTexture());
    EXPECT_EQ(differingPixels(back, expectedImage(gl.sceneState(), back.size(), gl.picture())), 0);
    (void)other.takeCentralWidget();
    // Detached for the same reason as in the test above: the window goes before the fixture.
    gpu.setParent(nullptr);
}

} // namespace
} // namespace ferno
