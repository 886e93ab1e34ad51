// View ▸ Mirror: canvas input un-mirrors the pointer, so every mark that
// takes a press must be drawn where that press lands on the mirrored view.

#include "ManagedCanvasFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno::canvasviewtest {
namespace {

// A 16 × 8 artwork at zoom 8, panned 16 points right, in a mirrored view
// of 240 × 150: unmirrored the canvas spans x 72...200, as shown 40...168,
// and y 43...107.
struct MirrorFixture : ManagedCanvasFixture {
    explicit MirrorFixture(Artwork art)
        : ManagedCanvasFixture(std::move(art), {240, 150})
    {
        model->panOffset = {16, 0};
        model->setMirrorView(true);
        view->syncRendererViewState();
        settle();
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, surface()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
    }
    void click(QPointF p)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // Where the mirrored view shows the centre of canvas pixel (x, y).
    static QPointF shown(double x, double y) { return {240 - (72 + 8 * x + 4), 43 + 8 * y + 4}; }
    QImage grab()
    {
        bridge->redraw();
        return view->grabCanvas();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            env.scheduler.advance(0.3);
            env.scheduler.runPending();
        }
    }
};

// The box around the pixels where two grabs differ.
QRect changedBox(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MirroredCanvasMarks, APressOnADrawnGradientHandleGrabsIt)
{
    Artwork art = Artwork::make(16, 8);
    Trace cel;
    cel.image = PixelBuffer(16, 8);
    art.frames[0].traces[art.layers[0].id] = cel;
    LayerEffect gradient;
    gradient.type = LayerEffectType::gradient;
    gradient.gradientStartX = 2;
    gradient.gradientStartY = 4;
    gradient.gradientEndX = 12;
    gradient.gradientEndY = 4;
    art.layers[0].effects = {gradient};
    const Uuid id = art.layers[0].effects[0].id;
    MirrorFixture f(std::move(art));
    const QImage without = f.grab();
    f.manager.selectedGradientEffect.set(ToolManager::GradientEffectHandle {0, id});
    const QImage with = f.grab();

    // The line and its two discs of radius 5, where the picture shows pixels
    // (2, 4) and (12, 4): the start on the right.
    const QRect drawn = changedBox(with, without);
    ASSERT_FALSE(drawn.isEmpty());
    const QPointF start = f.shown(2, 4), end = f.shown(12, 4);
    EXPECT_NEAR(drawn.right(), start.x() + 5, 2);
    EXPECT_NEAR(drawn.left(), end.x() - 5, 2);
    EXPECT_NEAR(drawn.center().y(), start.y(), 2);

    // A press on the drawn start disc grabs the start; the drag takes it to
    // the pixel shown under the pointer.
    const QPointF onDisc(drawn.right() - 5, drawn.center().y());
    f.mouse(QEvent::MouseButtonPress, onDisc, Qt::LeftButton);
    EXPECT_EQ(f.bridge->input().gradientHandleDragTarget(), GradientHandleDragTarget::start);
    f.mouse(QEvent::MouseMove, f.shown(5, 1), Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, f.shown(5, 1), Qt::NoButton);
    f.settle();
    const Artwork& after = f.state->shownArtwork();
    const LayerEffect moved = after.effectiveEffects(0, after.activeFrameIndex).at(0);
    EXPECT_EQ(moved.gradientStartX, 5);
    EXPECT_EQ(moved.gradientStartY, 1);
    EXPECT_EQ(moved.gradientEndX, 12);

    // The end disc, drawn on the left, is grabbed there.
    f.mouse(QEvent::MouseButtonPress, QPointF(drawn.left() + 5, drawn.center().y()), Qt::LeftButton);
    EXPECT_EQ(f.bridge->input().gradientHandleDragTarget(), GradientHandleDragTarget::end);
    f.mouse(QEvent::MouseButtonRelease, QPointF(drawn.left() + 5, drawn.center().y()), Qt::NoButton);
}

TEST(MirroredCanvasMarks, TheTextFrameCoversItsGlyphsAndDoneAboveTheCanvasCommits)
{
    MirrorFixture f(Artwork::make(16, 8));
    f.manager.setCurrentTool(f.manager.textTool);
    TextTool& text = f.manager.textTool;
    f.click(f.shown(1, 0));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
    QApplication::sendEvent(f.view, &key);
    QKeyEvent key2(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
    QApplication::sendEvent(f.view, &key2);
    f.settle();
    ASSERT_TRUE(text.isEditing());
    text.caretBlinkOn = false;
    const QImage shot = f.grab();
    const QColor accent = f.view->overlay().inputs().accent;
    auto isAccent = [&](QRgb p) {
        return std::abs(qRed(p) - accent.red()) <= 3 && std::abs(qGreen(p) - accent.green()) <= 3
            && std::abs(qBlue(p) - accent.blue()) <= 3;
    };

    // The glyphs (in colour on the grey checks) lie inside the accent frame, on the canvas as shown.
    QRect glyphs, frame, done;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            const bool onCanvas = x >= 40 && x < 168 && y >= 43 && y < 107;
            if (isAccent(p))
                (y >= 42 ? frame : done) |= QRect(x, y, 1, 1);
            else if (onCanvas
                && std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80)
                glyphs |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(glyphs.isEmpty());
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(frame.adjusted(0, 0, 1, 1).contains(glyphs))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " glyphs "
        << glyphs.x() << "," << glyphs.y() << " " << glyphs.width() << "x" << glyphs.height();
    // The text starts at pixel (1, 0): its frame's right edge is that pixel's right edge as shown.
    EXPECT_NEAR(frame.right(), 240 - (72 + 8), 1);

    // Done hangs above the canvas (kept inside the view); a press there commits the text.
    ASSERT_FALSE(done.isEmpty());
    EXPECT_LT(done.bottom(), 43);
    const std::size_t layers = f.state->shownArtwork().layers.size();
    f.click(done.center());
    f.settle();
    EXPECT_FALSE(text.isEditing());
    const Artwork& after = f.state->shownArtwork();
    ASSERT_EQ(after.layers.size(), layers);
    ASSERT_TRUE(after.layers.back().text);
    EXPECT_EQ(after.layers.back().text->plainText(), "hi");
}

// The symmetry axis (whose handle takes presses) and the pencil's outline
// stand on the pixels the mirrored picture shows there.
TEST(MirroredCanvasMarks, TheSymmetryAxisAndTheBrushOutlineFollowThePicture)
{
    MirrorFixture f(Artwork::make(16, 8));
    const QImage plain = f.grab();
    SymmetryState symmetry;
    symmetry.enabled = true;
    symmetry.mode.rawValue = SymmetryMode::vertical;
    f.manager.symmetryState.set(symmetry);
    const QImage withAxis = f.grab();
    symmetry.enabled = false;
    f.manager.symmetryState.set(symmetry);
    // The axis at canvas x 7.5: view x 132 unmirrored, 108 as shown.
    const QRect axis = changedBox(withAxis, plain);
    ASSERT_FALSE(axis.isEmpty());
    EXPECT_NEAR(axis.center().x(), 108, 1.5);

    f.manager.setCurrentTool(f.manager.pencilTool);
    f.mouse(QEvent::MouseMove, f.shown(3, 3), Qt::NoButton);
    const QImage outlined = f.grab();
    const QRect outline = changedBox(outlined, plain);
    ASSERT_FALSE(outline.isEmpty());
    // One pixel of 8 points around the pixel shown under the pointer.
    EXPECT_TRUE(outline.contains(f.shown(3, 3).toPoint()));
    EXPECT_LE(outline.width(), 12);
    EXPECT_NEAR(outline.center().x(), f.shown(3, 3).x(), 2);
}

} // namespace
} // namespace ferno::canvasviewtest
