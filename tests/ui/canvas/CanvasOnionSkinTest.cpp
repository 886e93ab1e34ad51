// Onion skins as the canvas shows them, over an animation whose still parts
// (a background) the frames share: only what moves is ghosted, behind or in
// front, and the shared parts keep their colours.

#include "ui/canvas/CanvasViewTestSupport.h"

#include "ui/canvas/OpenGLCanvasPresenter.h"

#include "documents/DocumentNotifications.h"
#include "render/Compositor.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace canvasviewtest;
using Choice = CanvasView::PresenterChoice;

enum class Ground { linked, samePicture, none };

const char* nameOf(Ground g)
{
    switch (g) {
    case Ground::linked:
        return "background linked";
    case Ground::samePicture:
        return "background the same picture, not linked";
    case Ground::none:
        return "no background";
    }
    return "";
}

// A deep blue: far from both washes (a pale sky lies near the cyan one).
constexpr PixelColor sky {30, 80, 160, 255};
constexpr PixelColor ink {0, 0, 0, 255};
constexpr PixelColor chalk {255, 255, 255, 255};

// Three frames of 4 x 4, frame 1 active. An opaque sky layer below (unless
// none), a stroke layer above: frame 1 has black at (1, 1); frames 0 and 2
// white at (1, 1), under the current stroke, and at (2, 2), clear in frame 1.
Artwork movingStrokeOver(Ground ground)
{
    Artwork art = Artwork::make(4, 4);
    art.frames.resize(3);
    const Uuid strokes = art.layers[0].id;
    art.layers[0].name = "Strokes";
    if (ground != Ground::none) {
        ArtworkLayer bg = ArtworkLayer::make("Background", 4, 4);
        PixelBuffer sheet(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) sheet.writePixel(x, y, sky);
        const Uuid content = Uuid::random();
        for (Frame& frame : art.frames) {
            Trace cel;
            if (ground == Ground::linked) {
                cel.image = sheet;
                cel.traceContentID = content;
            } else {
                cel.image = PixelBuffer(4, 4);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) cel.image.writePixel(x, y, sky);
            }
            frame.traces.emplace(bg.id, std::move(cel));
        }
        art.layers.insert(art.layers.begin(), std::move(bg));
    }
    for (int f : {0, 1, 2}) {
        Trace cel;
        cel.image = PixelBuffer(4, 4);
        cel.image.writePixel(1, 1, f == 1 ? ink : chalk);
        if (f != 1) cel.image.writePixel(2, 2, chalk);
        art.frames[std::size_t(f)].traces.emplace(strokes, std::move(cel));
    }
    art.activeFrameIndex = 1;
    art.activeLayerIndex = int(art.layers.size()) - 1;
    return art;
}

// The view pixel at the centre of canvas pixel (x, y): zoom 8, the canvas at (8, 8).
QRgb at(const QImage& shot, int x, int y)
{
    return shot.pixel(8 + 8 * x + 4, 8 + 8 * y + 4);
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

void showSkins(CanvasFixture& f, OnionSkinPosition position)
{
    f.model->setOnionOpacityBase(1.0);
    f.model->setOnionOpacityStep(1.0);
    f.model->setOnionType(OnionSkinType::tint);
    f.model->setOnionPosition(position);
    f.model->setOnionSkinning(true);
    f.env.scheduler.runPending();
}

void zoomTo8(CanvasFixture& f)
{
    f.model->zoomLevel = 8;
    f.model->panOffset = {0, 0};
    if (f.model->onViewportChanged) f.model->onViewportChanged();
    f.env.scheduler.advance(CanvasView::viewportIdleDelay + 0.01);
    f.env.scheduler.runPending();
}

TEST(CanvasOnionSkins, OnlyWhatMovesIsGhostedBehindOrInFrontOverASharedBackground)
{
    test::qtApp();
    std::vector<Choice> choices {Choice::painter};
    if (OpenGLCanvasPresenter::isAvailable()) choices.push_back(Choice::openGL);
    for (const Choice choice : choices)
        for (const Ground ground : {Ground::linked, Ground::samePicture, Ground::none})
            for (const OnionSkinPosition position : {OnionSkinPosition::behind, OnionSkinPosition::infront}) {
                const bool behind = position == OnionSkinPosition::behind;
                SCOPED_TRACE(std::string(choice == Choice::painter ? "painter, " : "OpenGL, ") + nameOf(ground)
                    + (behind ? ", behind" : ", in front"));
                const Artwork art = movingStrokeOver(ground);
                CanvasFixture f(art);
                CanvasView& view = f.addView(choice, {48, 48});
                zoomTo8(f);
                const QImage own = view.grabCanvas();
                if (ground != Ground::none)
                    ASSERT_EQ(at(own, 2, 2), qRgb(sky.r, sky.g, sky.b)) << "the frame's own sky";

                showSkins(f, position);
                const QImage shot = view.grabCanvas();
                // A neighbour's stroke where the current frame is clear shows,
                // tinted: neither the frame's own colour nor the stroke's white.
                EXPECT_GT(distance(at(shot, 2, 2), at(own, 2, 2)), 60) << std::hex << at(shot, 2, 2);
                EXPECT_GT(distance(at(shot, 2, 2), qRgb(255, 255, 255)), 60) << std::hex << at(shot, 2, 2);
                // Under the current stroke it is hidden behind, and washes over it in front.
                if (behind)
                    EXPECT_EQ(at(shot, 1, 1), at(own, 1, 1)) << std::hex << at(shot, 1, 1);
                else
                    EXPECT_GT(distance(at(shot, 1, 1), at(own, 1, 1)), 60) << std::hex << at(shot, 1, 1);
                // Where nothing moves, the frame shows as it is, the background's colour kept.
                for (const auto [x, y] : {std::pair {0, 0}, std::pair {3, 0}, std::pair {0, 3}, std::pair {3, 3}})
                    EXPECT_EQ(at(shot, x, y), at(own, x, y)) << x << "," << y << " " << std::hex << at(shot, x, y);

                f.model->setOnionSkinning(false);
                f.env.scheduler.runPending();
                EXPECT_EQ(differingPixels(view.grabCanvas(), own, 0), 0) << "skins off: the frame's own render";
            }
}

// The skins follow the neighbours: a stroke drawn on a neighbouring frame
// shows in its skin at the next update, and the previews never take the skins.
TEST(CanvasOnionSkins, AStrokeOnANeighbourFrameUpdatesItsSkinAndPreviewsShowNoSkins)
{
    for (const OnionSkinPosition position : {OnionSkinPosition::behind, OnionSkinPosition::infront}) {
        SCOPED_TRACE(position == OnionSkinPosition::behind ? "behind" : "in front");
        CanvasFixture f(movingStrokeOver(Ground::linked));
        CanvasView& view = f.addView(Choice::painter, {48, 48});
        zoomTo8(f);
        const QImage own = view.grabCanvas();
        showSkins(f, position);
        EXPECT_EQ(at(view.grabCanvas(), 3, 3), at(own, 3, 3));

        FernoFileDocument doc = f.state->document();
        PixelBuffer& image = doc.artwork.frames[2].trace(doc.artwork.layers[1].id)->image;
        image.writePixel(3, 3, chalk);
        image.advanceGeneration();
        f.state->clearSilentArtwork(std::move(doc));
        postDocumentMutated(f.env.center, aspect::drawing, f.state->id());
        f.env.scheduler.runPending();
        EXPECT_GT(distance(at(view.grabCanvas(), 3, 3), at(own, 3, 3)), 60) << "the new stroke's skin";

        // What the previews take is the frame's own picture.
        f.model->addPreviewReadbackDemand();
        f.env.scheduler.advance(1.0);
        f.env.scheduler.runPending();
        const auto image2 = f.model->compositeImage();
        ASSERT_TRUE(image2);
        const std::vector<std::uint8_t> frame = compositeFrame(f.state->shownArtwork(), 1);
        ASSERT_EQ(image2->width, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(image2->pixels[std::size_t(y) * image2->rowBytes() + std::size_t(x) * 4 + k],
                        frame[(std::size_t(y) * 4 + std::size_t(x)) * 4 + k])
                        << x << "," << y;
    }
}

} // namespace
} // namespace ferno
