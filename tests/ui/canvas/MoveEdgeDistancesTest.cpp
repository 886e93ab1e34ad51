// The move tool's distances to the canvas edges show as its settings say:
// with "Distances" on and one layer moved, whether or not a drag is under
// way; never with the setting off, while all layers move together, or for
// another tool.

#include "ManagedCanvasFixture.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno::canvasviewtest {
namespace {

// A 16 × 8 artwork at zoom 8 in a view of 240 × 150 (the canvas spans
// x 56...184, y 43...107); its layer's cel sits 4 pixels right and 2 down,
// so the left and top distances have something to show.
struct DistanceFixture : ManagedCanvasFixture {
    DistanceFixture()
        : ManagedCanvasFixture(shiftedLayer(), {240, 150})
    {
        manager.setCurrentTool(manager.moveTool);
        settle();
    }
    static Artwork shiftedLayer()
    {
        Artwork art = Artwork::make(16, 8);
        Trace cel;
        cel.image = PixelBuffer(16, 8);
        cel.image.writePixel(0, 0, PixelColor {255, 0, 0, 255});
        cel.position = Point {4, 2};
        art.frames[0].traces[art.layers[0].id] = std::move(cel);
        return art;
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, surface()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            env.scheduler.advance(0.3);
            env.scheduler.runPending();
        }
    }
    bool shown()
    {
        bridge->redraw();
        return view->overlay().inputs().showMoveEdgeDistances;
    }
    QImage grab()
    {
        bridge->redraw();
        return view->grabCanvas();
    }
};

TEST(MoveEdgeDistances, ShowOnlyWhenTheSettingAsksAndOneLayerMoves)
{
    struct Case {
        const char* name;
        bool setting;
        bool allLayers;
        bool moveTool;
        bool dragging;
        bool shown;
    };
    const Case cases[] = {
        {"off by default, even while dragging", false, false, true, true, false},
        {"off, resting", false, false, true, false, false},
        {"on, resting", true, false, true, false, true},
        {"on, dragging", true, false, true, true, true},
        {"on, all layers move together", true, true, true, true, false},
        {"on, another tool", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DistanceFixture f;
        EXPECT_FALSE(f.manager.moveShowEdgeDistances());
        f.manager.moveShowEdgeDistances.set(c.setting);
        f.manager.moveAllLayers.set(c.allLayers);
        if (!c.moveTool) f.manager.setCurrentTool(f.manager.pencilTool);
        if (c.dragging) {
            f.mouse(QEvent::MouseButtonPress, {100, 70}, Qt::LeftButton);
            f.mouse(QEvent::MouseMove, {108, 70}, Qt::LeftButton);
            f.mouse(QEvent::MouseMove, {116, 78}, Qt::LeftButton);
        }
        EXPECT_EQ(f.shown(), c.shown);
        if (c.dragging) f.mouse(QEvent::MouseButtonRelease, {116, 78}, Qt::NoButton);
    }
}

// What the switch changes on the canvas: the dashed lines and their labels
// between the layer and the canvas's left and top edges.
TEST(MoveEdgeDistances, TheSettingDrawsTheLinesAndLabels)
{
    DistanceFixture f;
    const QImage without = f.grab();
    f.manager.moveShowEdgeDistances.set(true);
    const QImage with = f.grab();
    // The left distance runs at the layer's middle height (y 43 + 8 * (2 + 4) = 91)
    // from the canvas edge (x 56) to the layer's (x 88); the top one at its
    // middle (x 56 + 8 * (4 + 8) = 152) from y 43 to 59.
    auto changedAlong = [&](bool horizontal) {
        int changed = 0;
        for (int t = 0; t < 14; ++t) {
            const QPoint p = horizontal ? QPoint(58 + t * 2, 91) : QPoint(152, 44 + t);
            changed += with.pixel(p) != without.pixel(p);
        }
        return changed;
    };
    EXPECT_GE(changedAlong(true), 5);
    EXPECT_GE(changedAlong(false), 5);
    f.manager.moveShowEdgeDistances.set(false);
    EXPECT_EQ(f.grab(), without);
}

} // namespace
} // namespace ferno::canvasviewtest
