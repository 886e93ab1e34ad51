// Offscreen grabs of the canvas overlays at zoom 8.

#include "ui/canvas/CanvasViewTestSupport.h"

#include "ui/canvas/OpenGLCanvasPresenter.h"

#include "base/AllocationFaults.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace canvasviewtest;
using Choice = CanvasView::PresenterChoice;

bool near(QRgb p, QColor c, int tolerance = 3)
{
    return std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance
        && std::abs(qBlue(p) - c.blue()) <= tolerance;
}

bool bluish(QRgb p)
{
    return qBlue(p) > qRed(p) + 60;
}

// Zooms, then lets the viewport rest so the expensive overlays show again.
void zoomTo(CanvasFixture& f, double zoom)
{
    f.model->zoomLevel = zoom;
    f.model->panOffset = {0, 0};
    if (f.model->onViewportChanged) f.model->onViewportChanged();
    f.env.scheduler.advance(CanvasView::viewportIdleDelay + 0.01);
    f.env.scheduler.runPending();
}

TEST(CanvasOverlay, OnionSkinsOfThePreviousAndNextFrameAreTinted)
{
    // Three frames of 4 x 4: frame 0 has a white pixel at (1, 1), frame 2 at
    // (2, 2); the active frame 1 is empty.
    Artwork art = Artwork::make(4, 4);
    art.frames.resize(3);
    for (int f : {0, 1, 2}) {
        Trace cel;
        cel.image = PixelBuffer(4, 4);
        if (f != 1) cel.image.writePixel(f == 0 ? 1 : 2, f == 0 ? 1 : 2, PixelColor {255, 255, 255, 255});
        art.frames[std::size_t(f)].traces.emplace(art.layers[0].id, std::move(cel));
    }
    art.activeFrameIndex = 1;
    CanvasFixture f(std::move(art));
    CanvasView& view = f.addView(Choice::painter, {48, 48});
    zoomTo(f, 8); // the canvas lies at (8, 8) to (40, 40)
    const QImage before = view.grabCanvas();
    EXPECT_FALSE(bluish(before.pixel(28, 28)));

    f.model->setOnionOpacityBase(1.0);
    f.model->setOnionOpacityStep(1.0);
    f.model->setOnionType(OnionSkinType::tint);
    f.model->setOnionSkinning(true);
    QImage shot = view.grabCanvas();
    // White washed with 55 % red before, 55 % cyan after; the whole canvas pixel.
    for (int dy : {0, 7})
        for (int dx : {0, 7}) {
            EXPECT_TRUE(near(shot.pixel(16 + dx, 16 + dy), QColor(255, 147, 141))) << dx << "," << dy;
            EXPECT_TRUE(near(shot.pixel(24 + dx, 24 + dy), QColor(142, 210, 241))) << dx << "," << dy;
        }
    // Elsewhere the checkerboard shows unchanged.
    EXPECT_EQ(shot.pixel(10, 10), before.pixel(10, 10));

    // Silhouettes are flat red and cyan; the default fade lets the checks through.
    f.model->setOnionType(OnionSkinType::silhouette);
    shot = view.grabCanvas();
    EXPECT_TRUE(near(shot.pixel(20, 20), QColor(255, 59, 48)));
    EXPECT_TRUE(near(shot.pixel(28, 28), QColor(50, 173, 230)));
    f.model->setOnionOpacityBase(0.3);
    shot = view.grabCanvas();
    EXPECT_GT(qGreen(shot.pixel(20, 20)), 100);

    // Off again: the overlay is gone.
    f.model->setOnionSkinning(false);
    EXPECT_EQ(differingPixels(view.grabCanvas(), before, 0), 0);
}

// Onion skins set Behind lie under the active frame's layers: its opaque
// pixels hide them and they show only where it is clear. In Front they wash
// over it. Each presenter draws them so (OpenGL where a context can be made).
TEST(CanvasOverlay, OnionSkinsBehindLieUnderTheFrameAndInFrontOver)
{
    // Three frames of 4 x 4: frames 0 and 2 white at (1, 1) and (2, 2);
    // the active frame 1 black at (1, 1) only.
    Artwork art = Artwork::make(4, 4);
    art.frames.resize(3);
    for (int f : {0, 1, 2}) {
        Trace cel;
        cel.image = PixelBuffer(4, 4);
        cel.image.writePixel(1, 1, f == 1 ? PixelColor {0, 0, 0, 255} : PixelColor {255, 255, 255, 255});
        if (f != 1) cel.image.writePixel(2, 2, PixelColor {255, 255, 255, 255});
        art.frames[std::size_t(f)].traces.emplace(art.layers[0].id, std::move(cel));
    }
    art.activeFrameIndex = 1;
    test::qtApp();
    std::vector<Choice> choices {Choice::painter};
    if (OpenGLCanvasPresenter::isAvailable()) choices.push_back(Choice::openGL);
    for (const Choice choice : choices) {
        SCOPED_TRACE(choice == Choice::painter ? "painter" : "OpenGL");
        CanvasFixture f(art);
        CanvasView& view = f.addView(choice, {48, 48});
        zoomTo(f, 8); // the canvas lies at (8, 8) to (40, 40)
        f.model->setOnionOpacityBase(1.0);
        f.model->setOnionOpacityStep(1.0);
        f.model->setOnionType(OnionSkinType::tint);
        f.model->setOnionSkinning(true);
        ASSERT_EQ(f.model->onionPosition(), OnionSkinPosition::behind) << "the default";
        QImage shot = view.grabCanvas();
        // (1, 1): the frame's black pixel, whole, over both skins.
        EXPECT_TRUE(near(shot.pixel(19, 19), QColor(0, 0, 0))) << std::hex << shot.pixel(19, 19);
        // (2, 2): clear in the frame, so the skins show, red over cyan
        // as they are laid (the nearest previous frame first).
        EXPECT_FALSE(near(shot.pixel(27, 27), QColor(255, 255, 255)));
        EXPECT_GT(qRed(shot.pixel(27, 27)) + qGreen(shot.pixel(27, 27)), 200);
        const QRgb behindClear = shot.pixel(27, 27);

        f.model->setOnionPosition(OnionSkinPosition::infront);
        shot = view.grabCanvas();
        EXPECT_GT(qRed(shot.pixel(19, 19)), 100) << "the skins wash over the black pixel";
        EXPECT_EQ(shot.pixel(27, 27), behindClear) << "where the frame is clear, the place makes no difference";
    }
}

// Onion skins whose picture's memory is not there are left out, the canvas
// says why, and they come back with the next
// change once memory is; behind or in front alike.
TEST(CanvasOverlay, OnionSkinsWithoutMemoryAreLeftOutAndTold)
{
    // Three frames of 64 x 64: frames 0 and 2 white all over, frame 1 empty.
    Artwork art = Artwork::make(64, 64);
    art.frames.resize(3);
    for (int f : {0, 1, 2}) {
        Trace cel;
        cel.image = PixelBuffer(64, 64);
        if (f != 1)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) cel.image.writePixel(x, y, PixelColor {255, 255, 255, 255});
        art.frames[std::size_t(f)].traces.emplace(art.layers[0].id, std::move(cel));
    }
    art.activeFrameIndex = 1;
    for (const OnionSkinPosition position : {OnionSkinPosition::behind, OnionSkinPosition::infront}) {
        SCOPED_TRACE(position == OnionSkinPosition::behind ? "behind" : "in front");
        CanvasFixture f(art);
        CanvasView& view = f.addView(Choice::painter, {160, 160});
        zoomTo(f, 2);
        const QImage before = view.grabCanvas();
        f.model->setOnionOpacityBase(1.0);
        f.model->setOnionOpacityStep(1.0);
        f.model->setOnionType(OnionSkinType::tint);
        f.model->setOnionPosition(position);
        {
            const allocationFaults::Scope noMemory(1024);
            f.model->setOnionSkinning(true);
            QImage shot;
            EXPECT_NO_THROW(shot = view.grabCanvas());
            EXPECT_NO_THROW(view.grabCanvas());
            f.env.scheduler.runPending();
            ASSERT_TRUE(view.canvasWarning());
            EXPECT_EQ(*view.canvasWarning(), CanvasView::onionSkinsTooLargeMessage);
            EXPECT_EQ(differingPixels(shot, before, 0), 0) << "no skins, nothing else lost";
        }
        EXPECT_TRUE(f.state->hasDocument());
        f.model->setOnionOpacityBase(0.9);
        EXPECT_GT(differingPixels(view.grabCanvas(), before, 0), 1000);
    }
}

TEST(CanvasOverlay, SymmetryAxesDashedThroughTheCentreAndTheHoveredHandle)
{
    Artwork art = Artwork::make(16, 16);
    art.symmetry.enabled = true;
    art.symmetry.mode.rawValue = SymmetryMode::vertical | SymmetryMode::horizontal;
    CanvasFixture f(std::move(art));
    CanvasView& view = f.addView(Choice::painter, {160, 160});
    zoomTo(f, 8); // the canvas lies at (16, 16) to (144, 144); centre 7.5 -> 76
    const QImage shot = view.grabCanvas();

    // Each axis is one view pixel wide at 76, dashed: blue over a little more than half its length.
    int column = -1;
    for (int x = 72; x <= 80; ++x)
        if (bluish(shot.pixel(x, 30)) || bluish(shot.pixel(x, 31)) || bluish(shot.pixel(x, 32))) column = x;
    ASSERT_GE(column, 75);
    ASSERT_LE(column, 76);
    int onColumn = 0, onRow = 0;
    for (int t = 16; t < 144; ++t) {
        onColumn += bluish(shot.pixel(column, t));
        onRow += bluish(shot.pixel(t, column));
    }
    EXPECT_GT(onColumn, 128 * 4 / 10);
    EXPECT_LT(onColumn, 128 * 7 / 10);
    EXPECT_GT(onRow, 128 * 4 / 10);
    EXPECT_LT(onRow, 128 * 7 / 10);
    EXPECT_FALSE(bluish(shot.pixel(column - 2, 40)));
    // No handle until the pointer rests by the axis.
    EXPECT_FALSE(bluish(shot.pixel(76, 2)));

    view.overlay().inputs().symmetryHandleVisible = true;
    const QImage hovered = view.grabCanvas();
    // The handle: a blue disc of radius 5 centred 14 points above the canvas on the vertical axis.
    EXPECT_TRUE(near(hovered.pixel(76, 2), QColor(51, 143, 235), 6));
    EXPECT_TRUE(near(hovered.pixel(79, 2), QColor(51, 143, 235), 6));
    EXPECT_FALSE(bluish(hovered.pixel(84, 2)));
}

TEST(CanvasOverlay, GridAndBrushOutlineAtZoomEight)
{
    CanvasFixture f(Artwork::make(4, 4));
    CanvasView& view = f.addView(Choice::painter, {48, 48});
    zoomTo(f, 8);
    const QImage before = view.grabCanvas();

    // Over the light default checks the grid is black, every 8 view pixels.
    f.model->setGridOpacity(1.0);
    f.model->setShowGrid(true);
    QImage shot = view.grabCanvas();
    for (int x : {8, 16, 24, 32}) EXPECT_TRUE(near(shot.pixel(x, 20), Qt::black)) << x;
    EXPECT_EQ(shot.pixel(20, 20), before.pixel(20, 20));
    f.model->setShowGrid(false);

    // A size-1 pencil outlines the pixel under the pointer, two-tone, and nothing else.
    CanvasOverlayInputs& in = view.overlay().inputs();
    in.outlineTool = {OutlineToolKind::pencil, 1, BrushShape::circle, {}, 1};
    in.isMouseInCanvas = true;
    in.mousePosition = Point {28, 28}; // canvas pixel (2, 2)
    f.model->setCursorSnapToGrid(true);
    shot = view.grabCanvas();
    int changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (shot.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(x >= 23 && x <= 33 && y >= 23 && y <= 33) << x << "," << y;
            }
    EXPECT_GT(changed, 28);
    EXPECT_EQ(shot.pixel(28, 28), before.pixel(28, 28)); // inside stays clear

    // The pointer leaving the canvas takes the outline with it.
    in.isMouseInCanvas = false;
    EXPECT_EQ(differingPixels(view.grabCanvas(), before, 0), 0);
}

// Named for the Xvfb run of the OpenGL tests; skips without OpenGL 3.3.
TEST(OpenGLCanvasOverlay, DrawsTheSameOverlaysAsThePainterPresenter)
{
    test::qtApp();
    if (!OpenGLCanvasPresenter::isAvailable()) GTEST_SKIP() << "no OpenGL 3.3 core context here";
    Artwork art = Artwork::make(16, 16);
    art.symmetry.enabled = true;
    art.symmetry.mode.rawValue = SymmetryMode::vertical | SymmetryMode::horizontal;
    CanvasFixture f(std::move(art));
    CanvasView& cpu = f.addView(Choice::painter, {160, 160});
    CanvasView& gpu = f.addView(Choice::openGL, {160, 160});
    ASSERT_TRUE(gpu.usesGpu());
    zoomTo(f, 8);
    f.model->setShowGrid(true);
    for (CanvasView* v : {&cpu, &gpu}) {
        v->syncRendererViewState();
        CanvasOverlayInputs& in = v->overlay().inputs();
        in.symmetryHandleVisible = true;
        in.outlineTool = {OutlineToolKind::pencil, 3, BrushShape::square, {}, 1};
        in.isMouseInCanvas = true;
        in.mousePosition = Point {40, 40};
    }
    f.model->setCursorSnapToGrid(true);
    const QImage a = cpu.grabCanvas();
    const QImage b = gpu.grabCanvas();
    ASSERT_EQ(a.size(), b.size());
    // Both presenters paint the overlays with the raster engine: the same pixels.
    EXPECT_EQ(differingPixels(a, b), 0);
    EXPECT_TRUE(near(b.pixel(76, 2), QColor(51, 143, 235), 6)); // the handle shows
}

TEST(CanvasOverlay, TheSelectionShowsAsMarchingAntsOrAsATint)
{
    Artwork art = Artwork::make(4, 4);
    art.selection = Selection {Rect {{1, 1}, {2, 2}}, SelectionType::rectangle, std::nullopt};
    CanvasFixture f(std::move(art));
    CanvasView& view = f.addView(Choice::painter, {48, 48});
    zoomTo(f, 8); // the canvas lies at (8, 8) to (40, 40), the selection at (16, 16) to (32, 32)
    // Black dashes along the top edge (the checkerboard holds no black).
    auto blackPixels = [](const QImage& shot) {
        int black = 0;
        for (int y : {15, 16})
            for (int x = 16; x < 32; ++x) black += (shot.pixel(x, y) & 0xFFFFFF) == 0;
        return black;
    };
    const QImage ants = view.grabCanvas();
    EXPECT_GE(blackPixels(ants), 4);
    // A quarter of a second later the dashes have crawled 3 points.
    f.env.scheduler.advance(0.25);
    f.env.scheduler.runPending();
    EXPECT_GT(differingPixels(view.grabCanvas(), ants, 0), 0);

    // The colour overlay tints the unselected canvas only, and draws no ants.
    view.overlay().inputs().selectionAsColorOverlay = true;
    const QImage tinted = view.grabCanvas();
    EXPECT_GT(qRed(tinted.pixel(12, 12)), qGreen(tinted.pixel(12, 12)) + 40);
    EXPECT_EQ(tinted.pixel(20, 20), ants.pixel(20, 20));
    EXPECT_EQ(blackPixels(tinted), 0);
}

// The ants are 2 points wide, straddling the border: one row inside the
// selection and one outside, in the same colour, and nothing beyond.
TEST(CanvasOverlay, TheMarchingAntsAreTwoPointsWide)
{
    CanvasFixture bare(Artwork::make(4, 4));
    CanvasView& bareView = bare.addView(Choice::painter, {48, 48});
    zoomTo(bare, 8);
    const QImage plain = bareView.grabCanvas();
    Artwork art = Artwork::make(4, 4);
    art.selection = Selection {Rect {{1, 1}, {2, 2}}, SelectionType::rectangle, std::nullopt};
    CanvasFixture f(std::move(art));
    CanvasView& view = f.addView(Choice::painter, {48, 48});
    zoomTo(f, 8); // the selection's top edge runs along y = 16, its left edge along x = 16
    const QImage ants = view.grabCanvas();
    auto blackOrWhite = [](QRgb p) { return (p & 0xFFFFFF) == 0 || (p & 0xFFFFFF) == 0xFFFFFF; };
    int black = 0;
    for (int along = 18; along < 30; ++along) {
        SCOPED_TRACE(along);
        for (int across : {13, 14, 17, 18}) {
            EXPECT_EQ(ants.pixel(along, across), plain.pixel(along, across)) << across;
            EXPECT_EQ(ants.pixel(across, along), plain.pixel(across, along)) << across;
        }
        EXPECT_TRUE(blackOrWhite(ants.pixel(along, 15)));
        EXPECT_EQ(ants.pixel(along, 15), ants.pixel(along, 16));
        EXPECT_TRUE(blackOrWhite(ants.pixel(15, along)));
        EXPECT_EQ(ants.pixel(15, along), ants.pixel(16, along));
        black += (ants.pixel(along, 15) & 0xFFFFFF) == 0;
    }
    EXPECT_GE(black, 4);
}

} // namespace
} // namespace ferno
