#include "CanvasViewTestSupport.h"

#include "canvas/input/SingleToolSource.h"
#include "render/Compositor.h"
#include "tools/KeyCode.h"
#include "tools/PencilTool.h"
#include "tools/transform/MoveTool.h"
#include "ui/canvas/CanvasInputBridge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>

namespace ferno::canvasviewtest {
namespace {

TEST(CanvasInputTranslation, CtrlIsCommandAltIsOptionMetaIsControl)
{
    EXPECT_EQ(modifierFlagsFromQt(Qt::ControlModifier).rawValue, ModifierFlags::command);
    EXPECT_EQ(modifierFlagsFromQt(Qt::AltModifier).rawValue, ModifierFlags::option);
    EXPECT_EQ(modifierFlagsFromQt(Qt::MetaModifier).rawValue, ModifierFlags::control);
    EXPECT_EQ(modifierFlagsFromQt(Qt::ShiftModifier | Qt::ControlModifier).rawValue,
        ModifierFlags::shift | ModifierFlags::command);
}

TEST(CanvasInputTranslation, KeysBecomeUsLayoutKeyCodes)
{
    const std::pair<int, std::uint16_t> cases[] = {
        {Qt::Key_R, keyCode::r},
        {Qt::Key_3, keyCode::digit3},
        {Qt::Key_NumberSign, keyCode::digit3}, // Shift+3
        {Qt::Key_ParenRight, keyCode::digit0}, // Shift+0
        {Qt::Key_Backslash, keyCode::backslash},
        {Qt::Key_Backtab, keyCode::tab},
        {Qt::Key_Left, keyCode::leftArrow},
        {Qt::Key_Up, keyCode::upArrow},
    };
    for (auto [qt, code] : cases) EXPECT_EQ(canvasKeyCodeFromQt(qt), code) << qt;
    EXPECT_FALSE(canvasKeyCodeFromQt(Qt::Key_F13));
}

struct BridgeFixture : CanvasFixture {
    PencilTool pencil;
    SingleToolSource tools {&pencil};
    CanvasView* view = nullptr;
    std::unique_ptr<CanvasInputBridge> bridge; // gone before the views

    BridgeFixture() : CanvasFixture(Artwork::make(8, 8))
    {
        view = &addView(CanvasView::PresenterChoice::painter, {80, 80});
        model->zoomLevel = 8;
        view->syncRendererViewState();
        bridge = std::make_unique<CanvasInputBridge>(
            *view, *state, *model, tools, CanvasInput::Environment {&env.scheduler, &env.center, env.settings.get()});
    }
    // The view point at the centre of pixel (x, y): the 64 x 64 canvas sits at (8, 8).
    QPointF at(int x, int y) const { return {8 + 8 * x + 4.0, 8 + 8 * y + 4.0}; }
    QWidget* surface() { return view->presenter().widget(); }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, surface()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
    }
    PixelColor pixel(int x, int y) { return state->shownArtwork().pixel(state->shownArtwork().layers[0].id, x, y); }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            env.scheduler.advance(0.3);
            env.scheduler.runPending();
        }
    }
};

TEST(CanvasInputBridge, AMouseDragDrawsWithThePencilAndShowsAtOnce)
{
    BridgeFixture f;
    EXPECT_EQ(f.bridge->canvasRect(), (Rect {{8, 8}, {64, 64}}));
    f.mouse(QEvent::MouseButtonPress, f.at(1, 2), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(f.view->isMousePressed);
    f.mouse(QEvent::MouseMove, f.at(4, 2), Qt::NoButton, Qt::LeftButton);
    // On screen before the release.
    const QImage shown = f.view->grabCanvas();
    EXPECT_EQ(shown.pixelColor(f.at(3, 2).toPoint()), QColor(0, 0, 0));
    f.mouse(QEvent::MouseButtonRelease, f.at(4, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(f.view->isMousePressed);
    f.settle();
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(f.pixel(x, 2), (PixelColor {0, 0, 0, 255})) << x;
    EXPECT_EQ(f.pixel(5, 2), (PixelColor {0, 0, 0, 0}));
    ASSERT_EQ(f.state->historyManager().entryCount(), 1);
    EXPECT_EQ(f.state->historyManager().entries()[0].actionName, "Pencil Stroke");
    EXPECT_TRUE(f.state->isDirty());
    // Still shown once the document has taken the stroke, and after a key.
    EXPECT_EQ(f.view->grabCanvas().pixelColor(f.at(3, 2).toPoint()), QColor(0, 0, 0));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier);
    QApplication::sendEvent(f.view, &key);
    f.settle();
    EXPECT_EQ(f.view->grabCanvas().pixelColor(f.at(3, 2).toPoint()), QColor(0, 0, 0));
}

// A long pencil drag over a painted picture: each event recomposites and
// hands to the presenter only the pixels it drew (the line from the last
// point), never the stroke so far or the whole canvas; the picture stays
// exactly what compositing the working copy whole gives; and the working
// copy's pixels are written in place, never copied for an event.
TEST(CanvasInputBridge, EachDragEventRedrawsOnlyWhatItDrew)
{
    constexpr int side = 256;
    CanvasFixture f(artworkOf(side, side, [](int x, int y) {
        return PixelColor {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255};
    }));
    CanvasView& view = f.addView(CanvasView::PresenterChoice::painter, {300, 300});
    f.model->zoomLevel = 1;
    view.syncRendererViewState();
    PencilTool pencil;
    SingleToolSource tools {&pencil};
    tools.editSettings().foregroundColor = {250, 10, 10, 255};
    CanvasInputBridge bridge(
        view, *f.state, *f.model, tools, CanvasInput::Environment {&f.env.scheduler, &f.env.center, f.env.settings.get()});
    CanvasInput& input = bridge.input();
    const Rect r = bridge.canvasRect();
    auto event = [&](IntPoint p) {
        PointerEvent e;
        e.location = {r.minX() + p.x + 0.5, r.minY() + p.y + 0.5};
        return e;
    };
    auto wholeComposite = [&] {
        const Artwork& art = *input.workingArtwork();
        return compositeFrame(art, art.activeFrameIndex, {.drawReferenceLayers = true});
    };
    auto shownBytes = [&] {
        const QImage& picture = view.presenter().picture();
        std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4);
        for (int y = 0; y < side; ++y) std::memcpy(bytes.data() + std::size_t(y) * side * 4, picture.constScanLine(y), side * 4);
        return bytes;
    };

    IntPoint last {10, 10};
    input.mouseDown(event(last));
    ASSERT_TRUE(input.workingArtwork());
    const std::uint8_t* storage = input.workingArtwork()->frames[0].traces.begin()->second.image.pixels().data();
    for (int i = 1; i <= 25; ++i) {
        const IntPoint p {10 + 9 * i, 10 + 6 * i};
        f.env.scheduler.advance(1.0 / 120);
        const int composites = view.compositeCount();
        input.mouseDragged(event(p));
        SCOPED_TRACE(i);
        ASSERT_EQ(view.compositeCount(), composites + 1);
        const PixelRect drawn {std::min(last.x, p.x), std::min(last.y, p.y), std::max(last.x, p.x), std::max(last.y, p.y)};
        const PixelRect rect = view.lastCompositeRect();
        EXPECT_FALSE(rect.isEmpty());
        EXPECT_TRUE(rect.minX >= drawn.minX && rect.minY >= drawn.minY && rect.maxX <= drawn.maxX && rect.maxY <= drawn.maxY)
            << rect.minX << "," << rect.minY << " " << rect.maxX << "," << rect.maxY;
        EXPECT_EQ(view.presenter().lastPictureRect(), rect);
        EXPECT_EQ(input.workingArtwork()->frames[0].traces.begin()->second.image.pixels().data(), storage);
        EXPECT_TRUE(shownBytes() == wholeComposite());
        last = p;
    }
    input.mouseUp(event(last));
    for (int i = 0; i < 4; ++i) {
        f.env.scheduler.advance(0.5);
        f.env.scheduler.runPending();
    }
    // The document has the stroke, and its cel's dirty rectangle still counts all of it.
    const Artwork& art = f.state->shownArtwork();
    const PixelBuffer& image = art.frames[0].traces.begin()->second.image;
    EXPECT_EQ(art.pixel(art.layers[0].id, 19, 16), (PixelColor {250, 10, 10, 255}));
    const PixelRect dirty = image.dirtyRect();
    EXPECT_TRUE(dirty.minX <= 10 && dirty.minY <= 10 && dirty.maxX >= 235 && dirty.maxY >= 160);
    EXPECT_TRUE(shownBytes() == compositeFrame(art, art.activeFrameIndex, {.drawReferenceLayers = true}));
}

// Dragging a selection with the move tool: the marching ants go with the
// pixels while the button is held, not only once the document has the move.
TEST(CanvasInputBridge, TheAntsFollowADraggedSelection)
{
    Artwork art = artworkOf(8, 8, [](int x, int y) {
        return x >= 1 && x <= 2 && y >= 1 && y <= 2 ? PixelColor {200, 30, 30, 255} : PixelColor {};
    });
    art.selection = Selection {Rect {{1, 1}, {2, 2}}, SelectionType::rectangle, std::nullopt};
    CanvasFixture f(std::move(art));
    CanvasView& view = f.addView(CanvasView::PresenterChoice::painter, {80, 80});
    f.model->zoomLevel = 8;
    view.syncRendererViewState();
    MoveTool move;
    SingleToolSource tools {&move};
    CanvasInputBridge bridge(
        view, *f.state, *f.model, tools, CanvasInput::Environment {&f.env.scheduler, &f.env.center, f.env.settings.get()});
    // Black ant pixels along the selection's top edge at pixel column x0.
    auto antsAlongTop = [&](int x0) {
        const QImage shot = view.grabCanvas();
        int ants = 0;
        for (int y : {15, 16})
            for (int x = 8 + 8 * x0; x < 8 + 8 * (x0 + 2); ++x) ants += (shot.pixel(x, y) & 0xFFFFFF) == 0;
        return ants;
    };
    ASSERT_GE(antsAlongTop(1), 4);
    ASSERT_EQ(antsAlongTop(5), 0);
    CanvasInput& input = bridge.input();
    const Rect r = bridge.canvasRect();
    auto event = [&](double x, double y) {
        PointerEvent e;
        e.location = {r.minX() + x * 8 + 4, r.minY() + y * 8 + 4};
        return e;
    };
    input.mouseDown(event(1, 1));
    for (int step = 1; step <= 4; ++step) {
        f.env.scheduler.advance(1.0 / 60);
        input.mouseDragged(event(1 + step, 1));
    }
    ASSERT_TRUE(input.workingArtwork());
    EXPECT_GE(antsAlongTop(5), 4);
    EXPECT_EQ(antsAlongTop(1), 0);
    input.mouseUp(event(5, 1));
    for (int i = 0; i < 4; ++i) {
        f.env.scheduler.advance(0.5);
        f.env.scheduler.runPending();
    }
    EXPECT_EQ(f.state->shownArtwork().selection->bounds, (Rect {{5, 1}, {2, 2}}));
    EXPECT_GE(antsAlongTop(5), 4);
}

TEST(CanvasInputBridge, APenStrokeDrawsOnceWithItsPressure)
{
    BridgeFixture f;
    const QPointingDevice stylus("test pen", 4711, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    auto pen = [&](QEvent::Type type, QPointF p, Qt::MouseButtons buttons, double pressure) {
        QTabletEvent e(type, &stylus, p, f.surface()->mapToGlobal(p), pressure, 0,
            0, 0, 0, 0, Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        // Straight to the filter: the application's own tablet routing keeps
        // state across tests that a hand-made event does not set up.
        EXPECT_TRUE(static_cast<QObject*>(f.bridge.get())->eventFilter(f.surface(), &e));
        EXPECT_TRUE(e.isAccepted());
    };
    // The pen's pressure reaches the core event as it is.
    {
        QTabletEvent e(QEvent::TabletMove, &stylus, f.at(5, 5), f.surface()->mapToGlobal(f.at(5, 5)), 0.8, 0, 0, 0,
            0, 0, Qt::NoModifier, Qt::NoButton, Qt::LeftButton);
        EXPECT_FLOAT_EQ(pointerEventFromQt(e).pressure, 0.8f);
        EXPECT_EQ(pointerEventFromQt(e).device, PointerDevice::tabletPoint);
    }
    // Full pressure, so the pencil (which lays each pixel of a light stroke
    // with the pressure's chance) draws every pixel of the line.
    pen(QEvent::TabletPress, f.at(2, 5), Qt::LeftButton, 1.0);
    pen(QEvent::TabletMove, f.at(5, 5), Qt::LeftButton, 1.0);
    pen(QEvent::TabletRelease, f.at(5, 5), Qt::NoButton, 0);
    f.settle();
    EXPECT_EQ(f.pixel(2, 5), (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(f.pixel(5, 5), (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(f.state->historyManager().entryCount(), 1);
}

TEST(CanvasInputBridge, CtrlWheelZoomsAndThePlainWheelPans)
{
    BridgeFixture f;
    // With the Scroll Wheel setting on "Pan"; "Zoom", the default, swaps them.
    f.env.settings->setZoomWithScrollWheel(false);
    const QPointF p = f.at(6, 6);
    QWheelEvent zoom(p, f.surface()->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.surface(), &zoom);
    EXPECT_GT(f.model->zoomLevel, 8);
    const double z = f.model->zoomLevel;
    const double panBefore = f.model->panOffset.height;
    QWheelEvent pan(p, f.surface()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.surface(), &pan);
    EXPECT_EQ(f.model->zoomLevel, z);
    EXPECT_EQ(f.model->panOffset.height, panBefore - 15); // a notch pans 15 points
}

} // namespace
} // namespace ferno::canvasviewtest
