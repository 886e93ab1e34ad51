#include "ui/canvas/CanvasViewTestSupport.h"

#include "base/AllocationFaults.h"
#include "documents/DocumentNotifications.h"
#include "history/BackgroundWorker.h"
#include "timeline/TimelinePlayback.h"
#include "ui/canvas/PainterCanvasPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace ferno {
namespace {

using namespace canvasviewtest;
using Choice = CanvasView::PresenterChoice;

TEST(CanvasViewPainter, DrawsZoomPanMirrorAndTileCopiesOverTheCheckerboard)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter, {52, 40});
    ASSERT_FALSE(view.usesGpu());
    for (const bool bounds : {false, true})
    for (const SceneCase& c : sceneCases()) {
        f.env.settings->setTileModeShowCanvasBounds(bounds);
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " pan " << c.pan.width << "," << c.pan.height
                                        << " mirror " << c.mirror << " tile " << int(c.tile) << " bounds " << bounds);
        applyCase(*f.model, c);
        const QImage shot = view.grabCanvas();
        const QImage expected = expectedImage(view.presenter().sceneState(), shot.size(), view.presenter().picture());
        EXPECT_EQ(differingPixels(shot, expected), 0);
    }
}

// Settings > Canvas > Border Color rings the canvas with one view pixel on
// its outside; in tile mode only the edges that no copy touches.
TEST(CanvasViewPainter, DrawsTheCanvasBorderByPresetAndTileMode)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter, {52, 40});
    f.model->zoomLevel = 3;
    struct Preset {
        CanvasBorderPreset preset;
        const char* hex;
        QRgb color;
    };
    const Preset presets[] = {
        {CanvasBorderPreset::black, "", qRgb(0, 0, 0)},
        {CanvasBorderPreset::white, "", qRgb(255, 255, 255)},
        {CanvasBorderPreset::custom, "12AB34", qRgb(0x12, 0xAB, 0x34)},
        {CanvasBorderPreset::custom, "not a colour", qRgb(128, 128, 128)},
    };
    struct Sides {
        TileMode mode;
        bool top, left;
    };
    const Sides sides[] = {
        {TileMode::off, true, true},
        {TileMode::horizontal, true, false},
        {TileMode::vertical, false, true},
        {TileMode::both, false, false},
    };
    for (const Preset& p : presets)
        for (const Sides& c : sides) {
            SCOPED_TRACE(testing::Message() << "preset " << int(p.preset) << " " << p.hex << " tile " << int(c.mode));
            f.env.settings->setCanvasBorderPreset(p.preset);
            f.env.settings->setCanvasBorderCustomColorHex(p.hex);
            f.model->setTileMode(c.mode);
            postDocumentMutated(f.env.center, aspect::settings, f.state->id());
            f.env.scheduler.runPending();
            const QImage shot = view.grabCanvas();
            const QRect r = canvasRectInView(view.presenter().sceneState(), shot.size()).toRect();
            ASSERT_EQ(r, QRect(18, 15, 15, 9));
            const auto shows = [&](int x, int y) { return (shot.pixel(x, y) & 0xFFFFFF) == (p.color & 0xFFFFFF); };
            EXPECT_EQ(shows(r.center().x(), r.top() - 1), c.top);
            EXPECT_EQ(shows(r.center().x(), r.bottom() + 1), c.top);
            EXPECT_EQ(shows(r.left() - 1, r.center().y()), c.left);
            EXPECT_EQ(shows(r.right() + 1, r.center().y()), c.left);
            EXPECT_EQ(shows(r.left() - 1, r.top() - 1), c.mode == TileMode::off) << "the corner";
            EXPECT_FALSE(shows(r.center().x(), r.top() - 2)) << "one pixel wide";
        }
}

TEST(CanvasViewPainter, ChecksFollowTheZoom)
{
    // A check spans whole canvas pixels and at least 8 view pixels.
    const std::pair<double, int> cases[] = {{1, 8}, {0.25, 8}, {3, 9}, {8, 8}, {12, 12}, {0.5, 8}};
    for (auto [zoom, size] : cases) EXPECT_EQ(checkSizeInView(zoom), size) << zoom;
}

TEST(CanvasViewPainter, ShowsReferenceLayersAndFollowsDocumentEdits)
{
    Artwork art = artworkOf(2, 2, [](int, int) { return PixelColor {10, 20, 30, 255}; });
    ArtworkLayer reference = ArtworkLayer::make("Ref", 2, 2);
    reference.isReference = true;
    Trace cel;
    cel.image = PixelBuffer::filled(1, 1, PixelColor {200, 0, 0, 255}.packed());
    art.frames[0].traces.emplace(reference.id, std::move(cel));
    art.layers.push_back(reference);
    CanvasFixture f(std::move(art));
    CanvasView& view = f.addView(Choice::painter);
    // The canvas shows reference layers (exports do not).
    EXPECT_EQ(view.presenter().picture().pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_EQ(view.presenter().picture().pixelColor(1, 1), QColor(10, 20, 30));

    // An edit made elsewhere shows after the next turn of the main loop.
    FernoFileDocument doc = f.state->document();
    doc.artwork.frames[0].trace(doc.artwork.layers[0].id)->image.writePixel(1, 1, PixelColor {0, 99, 0, 255});
    f.state->clearSilentArtwork(std::move(doc));
    postDocumentMutated(f.env.center, aspect::drawing, f.state->id());
    f.env.scheduler.runPending();
    EXPECT_EQ(view.presenter().picture().pixelColor(1, 1), QColor(0, 99, 0));
}

// The state may hold another artwork for a moment (a history replay lends
// it a copy of the document; an undo run on the copy syncs the canvas at
// once). Once the document is back, the canvas shows it again, not the copy.
TEST(CanvasViewPainter, ShowsTheDocumentAgainAfterSyncingToACopyTheStateHeldForAMoment)
{
    CanvasFixture f(artworkOf(2, 2, [](int, int) { return PixelColor {10, 20, 30, 255}; }));
    CanvasView& view = f.addView(Choice::painter);
    const FernoFileDocument document = f.state->document();
    FernoFileDocument copy = document;
    copy.artwork.frames[0].trace(copy.artwork.layers[0].id)->image.writePixel(1, 1, PixelColor {0, 99, 0, 255});
    f.state->setSuppressDirty(true);
    f.state->setDocument(copy);
    view.syncRenderer();
    EXPECT_EQ(view.presenter().picture().pixelColor(1, 1), QColor(0, 99, 0));
    f.state->setDocument(document);
    f.state->setSuppressDirty(false);
    f.env.scheduler.runPending();
    EXPECT_EQ(view.presenter().picture().pixelColor(1, 1), QColor(10, 20, 30));
}

TEST(CanvasViewEffects, BakesOffTheMainThreadAndShowsEachBakeWhenItLands)
{
    Artwork art = artworkOf(2, 2, [](int, int) { return PixelColor {10, 20, 30, 255}; });
    LayerEffect fill;
    fill.type = LayerEffectType::fill;
    fill.fillColor = PixelColor {200, 0, 0, 255};
    art.layers[0].effects = {fill};
    CanvasFixture f(std::move(art));
    ManualWorker worker;
    auto view = std::make_unique<CanvasView>(*f.state, *f.model,
        CanvasView::Environment {&f.env.scheduler, &f.env.center, f.env.settings.get(), &f.gesture, &worker},
        Choice::painter);
    auto shown = [&] { return view->presenter().picture().pixelColor(0, 0); };

    // First show: the layer without its effects while they bake.
    EXPECT_EQ(shown(), QColor(10, 20, 30));
    EXPECT_EQ(worker.pendingCount(), 1u);
    const int composites = view->compositeCount();
    worker.runAll();
    f.env.scheduler.runPending();
    EXPECT_EQ(shown(), QColor(200, 0, 0));
    EXPECT_GT(view->compositeCount(), composites);

    // An effect edit keeps the last picture until the new bake lands.
    auto editFill = [&](PixelColor color) {
        FernoFileDocument doc = f.state->document();
        doc.artwork.layers[0].effects[0].fillColor = color;
        f.state->clearSilentArtwork(std::move(doc));
        postDocumentMutated(f.env.center, aspect::effects, f.state->id());
        f.env.scheduler.runPending();
    };
    editFill(PixelColor {0, 0, 200, 255});
    EXPECT_EQ(shown(), QColor(200, 0, 0));
    ASSERT_EQ(worker.pendingCount(), 1u);
    worker.runAll();
    f.env.scheduler.runPending();
    EXPECT_EQ(shown(), QColor(0, 0, 200));

    // Closed while a bake runs: its result lands nowhere, and the model's
    // cache bakes in place again.
    editFill(PixelColor {0, 200, 0, 255});
    ASSERT_EQ(worker.pendingCount(), 1u);
    view.reset();
    worker.runAll();
    f.env.scheduler.runPending();
    EXPECT_FALSE(f.model->effectBufferCache().bakesInBackground());
    EXPECT_EQ(f.model->effectBufferCache().pendingCount(), 0u);
}

TEST(CanvasViewMutations, FiltersSwallowsDropsAndDefers)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter);
    auto& s = f.env.scheduler;
    auto resyncsAfter = [&](auto&& act) {
        const int before = view.resyncCount();
        act();
        s.runPending();
        return view.resyncCount() - before;
    };
    const Uuid other = Uuid::random();
    EXPECT_EQ(resyncsAfter([&] { postDocumentMutated(f.env.center, aspect::effects, other); }), 0);
    EXPECT_EQ(resyncsAfter([&] { postDocumentMutated(f.env.center, aspect::layers, std::nullopt); }), 1);
    EXPECT_EQ(resyncsAfter([&] { f.env.center.post(std::string(documentMutatedNotification)); }), 1);
    // Each post queues its own resync.
    EXPECT_EQ(resyncsAfter([&] {
        postDocumentMutated(f.env.center, aspect::layers, f.state->id());
        postDocumentMutated(f.env.center, aspect::frames, f.state->id());
    }),
        2);

    // The canvas's own post after a stroke is swallowed, the next one is not.
    EXPECT_EQ(resyncsAfter([&] { view.markDocumentEdited(); }), 0);
    EXPECT_EQ(resyncsAfter([&] { postDocumentMutated(f.env.center, aspect::drawing, f.state->id()); }), 1);

    // During a press posts are dropped, not deferred.
    view.isMousePressed = true;
    EXPECT_EQ(resyncsAfter([&] { postDocumentMutated(f.env.center, aspect::layers, f.state->id()); }), 0);
    view.isMousePressed = false;
    EXPECT_EQ(resyncsAfter([] {}), 0);

    // Inactive: deferred to activation, except "settings".
    view.deactivateCanvas();
    EXPECT_EQ(resyncsAfter([&] { postDocumentMutated(f.env.center, aspect::settings, f.state->id()); }), 1);
    EXPECT_EQ(resyncsAfter([&] {
        postDocumentMutated(f.env.center, aspect::layers, f.state->id());
        f.env.center.post(std::string(documentMutatedNotification));
    }),
        0);
    EXPECT_TRUE(view.needsResyncOnActivate());
    EXPECT_EQ(resyncsAfter([&] { view.activateCanvas(); }), 1);
    EXPECT_FALSE(view.needsResyncOnActivate());
    EXPECT_EQ(resyncsAfter([&] { view.activateCanvas(); }), 0);
}

TEST(CanvasViewUpdates, ViewChangesNeverRecompositeAndAStrokeRecompositesItsRectangleOnly)
{
    CanvasFixture f(artworkOf(150, 100, [](int x, int y) { return PixelColor {std::uint8_t(x), std::uint8_t(y), 90, 255}; }));
    CanvasView& view = f.addView(Choice::painter, {200, 150});
    auto& s = f.env.scheduler;
    // Made: one full sync, one whole composite, handed over whole.
    EXPECT_EQ(view.fullSyncCount(), 1);
    EXPECT_EQ(view.compositeCount(), 1);
    EXPECT_EQ(view.presenter().lastPictureRect(), (PixelRect {0, 0, 149, 99}));

    // View options: pushed or resynced, never recomposited or handed over again.
    CanvasViewModel& m = *f.model;
    const auto pictureUpdates = view.presenter().pictureUpdateCount();
    m.zoomLevel = 3;
    m.panOffset = {7, -4};
    view.updateCanvas();
    EXPECT_EQ(view.viewStateSyncCount(), 1);
    m.setMirrorView(true);
    EXPECT_EQ(view.viewStateSyncCount(), 2);
    EXPECT_EQ(view.presenter().sceneState().zoom, 3);
    EXPECT_TRUE(view.presenter().sceneState().mirror);
    m.setTileMode(TileMode::both); // a full sync that finds nothing to recomposite
    m.setShowGrid(true);
    EXPECT_EQ(view.fullSyncCount(), 3);
    m.zoomLevel = 5;
    m.onViewportChanged();
    s.advance(1.0);
    s.runPending();
    EXPECT_EQ(view.compositeCount(), 1);
    EXPECT_EQ(view.presenter().pictureUpdateCount(), pictureUpdates);
    view.updateCanvas();
    EXPECT_EQ(view.compositeCount(), 1);

    // A stroke made in the document: its rectangle alone is recomposited and handed over.
    FernoFileDocument doc = f.state->document();
    PixelBuffer& image = doc.artwork.frames[0].trace(doc.artwork.layers[0].id)->image;
    for (int x = 70; x <= 72; ++x)
        for (int y = 40; y <= 41; ++y) image.writePixel(x, y, PixelColor {255, 255, 255, 255});
    image.advanceGeneration();
    f.state->clearSilentArtwork(std::move(doc));
    postDocumentMutated(f.env.center, aspect::drawing, f.state->id());
    s.runPending();
    EXPECT_EQ(view.compositeCount(), 2);
    EXPECT_EQ(view.lastCompositeRect(), (PixelRect {70, 40, 72, 41}));
    EXPECT_EQ(view.presenter().lastPictureRect(), (PixelRect {70, 40, 72, 41}));
    EXPECT_EQ(view.presenter().picture().pixelColor(71, 41), QColor(255, 255, 255));
    EXPECT_EQ(view.presenter().picture().pixelColor(73, 41), QColor(73, 41, 90));

    // While the window is inactive a change waits for activation.
    view.deactivateCanvas();
    m.setOnionSkinning(true);
    EXPECT_TRUE(view.needsResyncOnActivate());
}

TEST(CanvasViewMutations, LargeCanvasStrokeOnlyMarksDirty)
{
    for (auto [w, h, posts] : {std::tuple {999, 1001, 1}, std::tuple {1000, 1000, 0}}) {
        CanvasFixture f(Artwork::make(w, h));
        CanvasView& view = f.addView(Choice::painter);
        int seen = 0;
        auto watch = f.env.center.observe(std::string(documentMutatedNotification), [&](const Notification& n) {
            ++seen;
            EXPECT_EQ(mutatedAspect(n), aspect::drawing);
        });
        f.state->setIsDirty(false);
        view.markDocumentEdited();
        f.env.scheduler.runPending(); // the state marks itself after the poster's turn
        EXPECT_EQ(seen, posts) << w << "x" << h;
        EXPECT_TRUE(f.state->isDirty()) << w << "x" << h;
    }
}

TEST(CanvasViewViewport, RedrawsAtMostSixtyTimesASecondWithOneTrailingRedraw)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter);
    auto& s = f.env.scheduler;
    s.advance(1.0);
    const int start = view.viewportRenderCount();
    for (int i = 0; i < 10; ++i) {
        f.model->panOffset = {double(i), 0};
        view.handleViewportChanged();
        s.advance(0.001);
    }
    EXPECT_EQ(view.viewportRenderCount(), start + 1);
    EXPECT_TRUE(view.needsTrailingViewportRender());
    EXPECT_TRUE(view.suppressExpensiveOverlays());
    // The newest pan reached the presenter even without a redraw.
    EXPECT_EQ(view.presenter().sceneState().pan.width, 9);
    s.advance(CanvasView::viewportIdleDelay - 0.002);
    EXPECT_EQ(view.viewportRenderCount(), start + 1);
    s.advance(0.002);
    EXPECT_EQ(view.viewportRenderCount(), start + 2);
    EXPECT_FALSE(view.needsTrailingViewportRender());
    EXPECT_FALSE(view.suppressExpensiveOverlays());
    // After a quiet spell a change draws at once again, with no trailing redraw.
    s.advance(1.0);
    view.handleViewportChanged();
    s.advance(1.0);
    EXPECT_EQ(view.viewportRenderCount(), start + 3);
}

TEST(CanvasViewWarning, ShowsForTwoSecondsAndASecondWarningRestartsTheTimer)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter, {300, 80});
    auto& s = f.env.scheduler;
    const QImage plain = view.grabCanvas();

    postCanvasWarning(f.env.center, "Layer is locked");
    EXPECT_EQ(view.canvasWarning(), "Layer is locked");
    const QImage banner = view.grabCanvas();
    // The banner sits at the top centre and leaves the bottom alone.
    EXPECT_GT(differingPixels(plain.copy(0, 0, 300, 50), banner.copy(0, 0, 300, 50)), 100);
    EXPECT_EQ(differingPixels(plain.copy(0, 60, 300, 20), banner.copy(0, 60, 300, 20)), 0);

    s.advance(2.0);
    view.showCanvasWarning("Second");
    s.advance(2.1);
    EXPECT_EQ(view.canvasWarning(), "Second");
    s.advance(0.15);
    EXPECT_FALSE(view.canvasWarning());
    EXPECT_EQ(differingPixels(plain, view.grabCanvas()), 0);
}

// A warning longer than the canvas is wide wraps inside it: the banner
// keeps clear of the canvas's sides and grows in height instead.
TEST(CanvasViewWarning, ALongWarningWrapsInsideANarrowCanvas)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter, {300, 200});
    const QImage plain = view.grabCanvas();
    view.showCanvasWarning("Layer is locked");
    const QImage shortBanner = view.grabCanvas();
    view.showCanvasWarning(
        "This artwork is too large to show: there is not enough free memory for its 8192 \u00d7 8192 canvas.");
    const QImage longBanner = view.grabCanvas();
    const auto rowsTouched = [&](const QImage& banner) {
        int rows = 0;
        for (int y = 0; y < plain.height(); ++y)
            rows += differingPixels(plain.copy(0, y, plain.width(), 1), banner.copy(0, y, banner.width(), 1)) > 0;
        return rows;
    };
    EXPECT_EQ(differingPixels(plain.copy(0, 0, 6, 200), longBanner.copy(0, 0, 6, 200)), 0) << "clear of the left side";
    EXPECT_EQ(differingPixels(plain.copy(294, 0, 6, 200), longBanner.copy(294, 0, 6, 200)), 0)
        << "clear of the right side";
    EXPECT_GT(rowsTouched(longBanner), rowsTouched(shortBanner) + 8) << "wrapped onto more lines";
}

TEST(CanvasViewPlayback, FollowsThePlayingFlagOfItsOwnDocumentOnly)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter, {40, 40});
    auto post = [&](const char* name, std::optional<Uuid> id) {
        std::map<std::string, std::any> info;
        if (id) info.emplace(std::string(infoKey::documentStateID), *id);
        f.env.center.post(name, nullptr, std::move(info));
    };
    post("playbackDidStart", Uuid::random());
    EXPECT_FALSE(view.timelinePlaying);
    post("playbackDidStart", view.documentStateID());
    EXPECT_TRUE(view.timelinePlaying);
    post("playbackDidStop", Uuid::random());
    EXPECT_TRUE(view.timelinePlaying);
    post("playbackDidStop", std::nullopt);
    EXPECT_FALSE(view.timelinePlaying);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

TEST(CanvasViewPlayback, ShowsFramesMadeAheadAndEditsMadeWhilePlaying)
{
    // Three frames of one layer, each its own colour.
    Artwork art = artworkOf(2, 2, [](int, int) { return PixelColor {0, 0, 0, 255}; });
    const Uuid layer = art.layers[0].id;
    for (int f = 1; f < 3; ++f) {
        Frame frame = art.frames[0];
        frame.trace(layer)->image = PixelBuffer::filled(2, 2, PixelColor {std::uint8_t(80 * f), 0, 0, 255}.packed());
        art.frames.push_back(frame);
    }
    CanvasFixture f(std::move(art));
    ManualWorker worker;
    CanvasView view(*f.state, *f.model,
        CanvasView::Environment {&f.env.scheduler, &f.env.center, f.env.settings.get(), &f.gesture, &worker},
        Choice::painter);
    auto shown = [&] { return view.presenter().picture().pixelColor(0, 0); };
    auto showFrame = [&](int frame) {
        FernoFileDocument doc = f.state->document();
        doc.artwork.activeFrameIndex = frame;
        f.state->clearSilentArtwork(std::move(doc));
        postDocumentMutated(f.env.center, aspect::activeFrame, f.state->id());
        f.env.scheduler.runPending();
    };
    std::map<std::string, std::any> info;
    info.emplace(std::string(infoKey::documentStateID), view.documentStateID());
    info.emplace(playbackFramesInfoKey, std::vector<int> {0, 1, 2});
    auto startInfo = info;
    const auto gate = std::make_shared<PlaybackStartGate>();
    startInfo.emplace(playbackStartGateInfoKey, gate);
    f.env.center.post("playbackDidStart", nullptr, startInfo);
    EXPECT_EQ(worker.pendingCount(), 1u); // frames 1 and 2, one job at a time
    EXPECT_FALSE(gate->isOpen()); // the clock waits for frame 1
    worker.run(0);
    f.env.scheduler.runPending();
    EXPECT_TRUE(gate->isOpen());
    worker.runAll();
    f.env.scheduler.runPending();
    worker.runAll();
    f.env.scheduler.runPending();

    // The frames made ahead show whole when the playhead reaches them.
    showFrame(1);
    EXPECT_EQ(shown(), QColor(80, 0, 0));
    EXPECT_EQ(worker.pendingCount(), 1u); // frame 0 comes round next
    worker.runAll();
    f.env.scheduler.runPending();

    // An edit of a frame ahead while playing: that frame is made again and
    // the edit shows when it comes round.
    FernoFileDocument doc = f.state->document();
    PixelBuffer& image = doc.artwork.frames[2].trace(layer)->image;
    image.writePixel(0, 0, PixelColor {0, 200, 0, 255});
    image.advanceGeneration(); // as every edit does
    f.state->clearSilentArtwork(std::move(doc));
    postDocumentMutated(f.env.center, aspect::drawing, f.state->id());
    f.env.scheduler.runPending();
    EXPECT_EQ(worker.pendingCount(), 1u);
    worker.runAll();
    f.env.scheduler.runPending();
    showFrame(2);
    EXPECT_EQ(shown(), QColor(0, 200, 0));
    showFrame(0);
    EXPECT_EQ(shown(), QColor(0, 0, 0));

    // The stop drops what was made; the canvas still follows the frames.
    f.env.center.post("playbackDidStop", nullptr, info);
    EXPECT_EQ(worker.pendingCount(), 0u);
    showFrame(2);
    EXPECT_EQ(shown(), QColor(0, 200, 0));
}

// A loop played twice: once every frame is made (the still cel's effect
// baked once for all of them), the second pass is shown from the cache
// alone: no bake, no composite, nothing on the worker. So too with the
// layer of the effect hidden.
void playTwiceFromTheCache(bool starShown)
{
    SCOPED_TRACE(starShown ? "star shown" : "star hidden");
    constexpr int frames = 4;
    Artwork art = artworkOf(8, 8, [](int, int) { return PixelColor {0, 0, 0, 255}; });
    const Uuid ground = art.layers[0].id;
    ArtworkLayer star = ArtworkLayer::make("Star", 8, 8);
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineThickness = 1;
    outline.outlineColor = PixelColor {255, 255, 0, 255};
    star.effects = {outline};
    star.isVisible = starShown;
    Trace still;
    still.image = PixelBuffer(8, 8);
    still.image.writePixel(4, 4, PixelColor {255, 255, 255, 255});
    still.image.clearDirtyState();
    for (int f = 1; f < frames; ++f) {
        Frame frame = art.frames[0];
        frame.trace(ground)->image = PixelBuffer::filled(8, 8, PixelColor {std::uint8_t(60 * f), 0, 0, 255}.packed());
        art.frames.push_back(frame);
    }
    for (Frame& frame : art.frames) frame.traces.emplace(star.id, still); // one picture in every frame
    art.layers.push_back(std::move(star));
    CanvasFixture f(std::move(art));
    ManualWorker worker;
    CanvasView view(*f.state, *f.model,
        CanvasView::Environment {&f.env.scheduler, &f.env.center, f.env.settings.get(), &f.gesture, &worker},
        Choice::painter);
    std::size_t jobs = 0;
    auto settle = [&] {
        while (worker.pendingCount() > 0) {
            jobs += worker.pendingCount();
            worker.runAll();
            f.env.scheduler.runPending();
        }
        f.env.scheduler.runPending();
    };
    settle();
    auto showFrame = [&](int frame) {
        FernoFileDocument doc = f.state->document();
        doc.artwork.activeFrameIndex = frame;
        f.state->clearSilentArtwork(std::move(doc));
        postDocumentMutated(f.env.center, aspect::activeFrame, f.state->id());
        f.env.scheduler.runPending();
        settle();
    };
    auto shown = [&](int x, int y) { return view.presenter().picture().pixelColor(x, y); };
    std::map<std::string, std::any> info;
    info.emplace(std::string(infoKey::documentStateID), view.documentStateID());
    info.emplace(playbackFramesInfoKey, std::vector<int> {0, 1, 2, 3});
    f.env.center.post("playbackDidStart", nullptr, info);
    settle();
    for (int frame = 1; frame <= frames; ++frame) showFrame(frame % frames);

    const EffectBakeCache& bakes = f.model->effectBufferCache();
    const PlaybackFrameCache& cache = view.compositor().playbackCache();
    const std::uint64_t baked = starShown ? 1 : 0;
    EXPECT_EQ(bakes.bakeCount(), baked);
    const std::size_t jobsBefore = jobs;
    const std::uint64_t missesBefore = cache.misses(), hitsBefore = cache.hits();
    for (int frame = 1; frame <= frames; ++frame) {
        showFrame(frame % frames);
        const QColor ground(60 * (frame % frames), 0, 0);
        EXPECT_EQ(shown(0, 0), ground) << frame;
        EXPECT_EQ(shown(4, 3), starShown ? QColor(255, 255, 0) : ground) << frame; // the outline
    }
    EXPECT_EQ(bakes.bakeCount(), baked);
    EXPECT_EQ(jobs, jobsBefore);
    EXPECT_EQ(cache.misses(), missesBefore);
    EXPECT_EQ(cache.hits(), hitsBefore + frames);
}

TEST(CanvasViewPlayback, ASecondPassOfALoopIsShownFromTheCacheAlone)
{
    playTwiceFromTheCache(true);
    playTwiceFromTheCache(false);
}

// A canvas whose picture's memory is not there (a limit on address space, a
// document grown too large) keeps its document and says why for as long as
// it shows no picture, through the passing warnings too; the picture, and
// the canvas without the word, come with the next change once memory is back.
TEST(CanvasViewMemory, APictureWithoutMemoryIsToldAndTheDocumentStays)
{
    CanvasFixture f(testArtwork());
    CanvasView& view = f.addView(Choice::painter, {60, 60});
    std::string told;
    {
        const allocationFaults::Scope noMemory(1024);
        f.state->loadNewArtwork(Artwork::make(64, 64), std::nullopt);
        EXPECT_NO_THROW(f.env.scheduler.runPending());
        ASSERT_TRUE(view.canvasWarning());
        told = *view.canvasWarning();
        EXPECT_NE(told.find("too large"), std::string::npos) << told;
    }
    EXPECT_TRUE(f.state->hasDocument());
    EXPECT_EQ(f.state->shownArtwork().width, 64);
    EXPECT_NO_THROW(view.grabCanvas());

    f.env.scheduler.advance(CanvasView::canvasWarningDuration + 0.5);
    EXPECT_EQ(view.canvasWarning(), told) << "the word stays while no picture shows";
    view.showCanvasWarning("Layer is locked");
    f.env.scheduler.advance(CanvasView::canvasWarningDuration + 0.5);
    EXPECT_EQ(view.canvasWarning(), told) << "a passing warning gives the word back";

    f.env.scheduler.advance(DocumentState::loadGracePeriod);
    const int before = view.compositeCount();
    f.state->clearSilentArtwork(FernoFileDocument {doctest::withPixel(f.state->artwork().artwork, 3, 0xFF0000FFu)});
    f.env.scheduler.runPending();
    EXPECT_GT(view.compositeCount(), before);
    EXPECT_EQ(view.lastCompositeRect(), (PixelRect {0, 0, 63, 63}));
    EXPECT_FALSE(view.canvasWarning()) << "the picture is back";
}

} // namespace
} // namespace ferno
