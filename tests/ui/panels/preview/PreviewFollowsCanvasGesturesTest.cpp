// The Preview panel shows what the canvas shows after every gesture on the
// canvas that writes the document without an effect's card: the handles of
// a gradient and of a dynamic light, strokes, fills, shapes and moves. Each
// press holds the canvas's pictures back from the previews until the
// pointer is up; none may stay held after it.

#include "../../canvas/ManagedCanvasFixture.h"

#include "ui/kit/RgbaPicture.h"
#include "ui/panels/preview/PreviewPanel.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ferno::canvasviewtest {
namespace {

constexpr int side = 64;

// Diagonal bands of three colours on an opaque ground, with a clear corner.
Artwork banded(std::optional<LayerEffect> effect)
{
    Artwork art = artworkOf(side, side, [](int x, int y) {
        if (x < 8 && y < 8) return PixelColor {0, 0, 0, 0};
        static constexpr PixelColor bands[] = {{200, 40, 40, 255}, {40, 160, 60, 255}, {50, 70, 210, 255}};
        return bands[((x + y) / 6) % 3];
    });
    if (effect) art.layers[0].effects = {*effect};
    return art;
}

// A 64 × 64 picture at zoom 8 in an 800 × 640 view (the canvas spans
// x 144...656 and y 64...576), with the Preview panel over the same document and
// canvas view model.
struct PreviewGestureFixture : ManagedCanvasFixture {
    std::unique_ptr<PreviewPanel> panel;

    explicit PreviewGestureFixture(std::optional<LayerEffect> effect)
        : ManagedCanvasFixture(banded(std::move(effect)), {800, 640})
    {
        bridge->redraw();
        panel = std::make_unique<PreviewPanel>(state, model.get());
        panel->resize(300, 224);
        panel->show();
        settle();
    }
    ~PreviewGestureFixture() { panel.reset(); }

    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            env.scheduler.advance(0.3);
            env.scheduler.runPending();
            QApplication::processEvents();
        }
    }
    // The view point over canvas position (x, y).
    QPoint at(double x, double y) const { return QPoint(int(std::floor(144 + 8 * x)), int(std::floor(64 + 8 * y))); }
    // A press, moves of 10 points and a release, through the canvas's window.
    void drag(QPoint from, QPoint by)
    {
        QWindow* window = view->window()->windowHandle();
        ASSERT_TRUE(window);
        const QPoint start = surface()->mapTo(view->window(), from);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        const int steps = std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / 10);
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(window, start + by * i / steps);
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + by);
    }
    QImage canvasPicture() const
    {
        const CanvasCompositor& c = view->compositor();
        return rgbaPicture(c.pixels(), c.width(), c.height()).convertToFormat(QImage::Format_RGBA8888);
    }
    QImage previewPicture() { return panel->picture().convertToFormat(QImage::Format_RGBA8888); }
};

int differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

TEST(PreviewFollowsCanvasGestures, ThePanelShowsTheCanvasAfterEveryRoute)
{
    struct Route {
        const char* name;
        std::optional<LayerEffect> effect;
        std::function<void(PreviewGestureFixture&)> gesture;
        const char* step;
    };
    const LayerEffect gradient = LayerEffect::make(LayerEffectType::gradient);
    const LayerEffect light = LayerEffect::make(LayerEffectType::dynamicLight);
    const Route routes[] = {
        {"the gradient's end handle", gradient,
            [&](PreviewGestureFixture& f) {
                f.manager.selectedGradientEffect.set(ToolManager::GradientEffectHandle {0, gradient.id});
                // The line runs across the diagonal's length, from (-13.25, 32) to (77.25, 32).
                f.drag(f.at(77.75, 32.5), QPoint(-200, 120));
            },
            "Adjust Gradient"},
        {"the gradient's start handle", gradient,
            [&](PreviewGestureFixture& f) {
                f.manager.selectedGradientEffect.set(ToolManager::GradientEffectHandle {0, gradient.id});
                f.drag(f.at(-12.75, 32.5), QPoint(200, -160));
            },
            "Adjust Gradient"},
        {"the dynamic light's origin", light,
            [&](PreviewGestureFixture& f) {
                f.manager.selectedDynamicLightEffect.set(ToolManager::GradientEffectHandle {0, light.id});
                f.drag(f.at(32.5, 32.5), QPoint(200, 0));
            },
            "Adjust Dynamic Light"},
        {"a pencil stroke", std::nullopt,
            [](PreviewGestureFixture& f) {
                f.manager.setCurrentTool(f.manager.pencilTool);
                f.drag(f.at(10.5, 20.5), QPoint(200, 40));
            },
            "Pencil Stroke"},
        {"a pencil stroke under a dynamic light", light,
            [](PreviewGestureFixture& f) {
                f.manager.setCurrentTool(f.manager.pencilTool);
                f.drag(f.at(10.5, 20.5), QPoint(200, 40));
            },
            "Pencil Stroke"},
        {"a fill", std::nullopt,
            [](PreviewGestureFixture& f) {
                f.manager.setCurrentTool(f.manager.fillTool);
                f.drag(f.at(2.5, 2.5), QPoint(0, 0));
            },
            nullptr},
        {"a rectangle", std::nullopt,
            [](PreviewGestureFixture& f) {
                f.manager.setCurrentTool(f.manager.rectangleTool);
                f.drag(f.at(12.5, 12.5), QPoint(160, 120));
            },
            nullptr},
        {"a line", std::nullopt,
            [](PreviewGestureFixture& f) {
                f.manager.setCurrentTool(f.manager.lineTool);
                f.drag(f.at(4.5, 40.5), QPoint(300, -100));
            },
            nullptr},
        {"a move", std::nullopt,
            [](PreviewGestureFixture& f) {
                f.manager.setCurrentTool(f.manager.moveTool);
                f.drag(f.at(30.5, 30.5), QPoint(64, 40));
            },
            nullptr},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        PreviewGestureFixture f(route.effect);
        const QImage before = f.canvasPicture();
        ASSERT_EQ(before.size(), QSize(side, side));
        ASSERT_EQ(differing(f.previewPicture(), before), 0);
        const auto steps = f.state->historyManager().entryCount();

        route.gesture(f);
        f.settle();

        // The gesture wrote the document, the canvas changed, and the panel
        // shows what the canvas shows.
        ASSERT_EQ(f.state->historyManager().entryCount(), steps + 1);
        if (route.step) {
            EXPECT_EQ(f.state->historyManager().entries().back().actionName, route.step);
        }
        const QImage after = f.canvasPicture();
        EXPECT_GT(differing(after, before), 0);
        EXPECT_EQ(differing(f.previewPicture(), after), 0);

        // Undo and redo still reach the panel.
        f.state->historyManager().undo();
        f.settle();
        EXPECT_EQ(differing(f.previewPicture(), f.canvasPicture()), 0);
        EXPECT_EQ(differing(f.canvasPicture(), before), 0);
        f.state->historyManager().redo();
        f.settle();
        EXPECT_EQ(differing(f.previewPicture(), f.canvasPicture()), 0);
    }
}

} // namespace
} // namespace ferno::canvasviewtest
