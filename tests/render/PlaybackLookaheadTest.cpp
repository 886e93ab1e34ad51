#include "canvas/CanvasCompositor.h"
#include "render/Compositor.h"
#include "render/EffectBakeCache.h"
#include "render/LayerStack.h"
#include "render/PlaybackLookahead.h"

#include "base/AllocationFaults.h"
#include "base/ManualScheduler.h"
#include "history/BackgroundWorker.h"

#include "canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::canvastest;

namespace {

// Noise that differs with the seed, alpha never 0 or 255 so that every
// blend does real work.
PixelBuffer noise(int w, int h, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * 4);
    for (auto& b : bytes) b = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = std::uint8_t(1 + bytes[i] % 254);
    return PixelBuffer(w, h, bytes);
}

// An animation of `frames` frames, taller than two look-ahead strips: a
// still background of three layers (one cel shared by every frame, as
// linked cels are: a multiply layer, a masked layer with its mask), one
// animated layer at `animatedAt` in the stack, and a reference layer on top.
struct Animation {
    Scene scene {37, PlaybackLookahead::stripRows * 2 + 19};
    int frames = 0;

    Animation(int frameCount, std::size_t animatedAt)
        : frames(frameCount)
    {
        Artwork& art = scene.artwork;
        const int w = art.width, h = art.height;
        std::vector<PixelBuffer> still {noise(w, h, 1), noise(w, h, 2), noise(w, h, 3), noise(w, h, 4), noise(w, h, 5)};
        art.frames.assign(std::size_t(frameCount), Frame {});
        std::vector<ArtworkLayer> layers;
        for (int i = 0; i < 5; ++i) layers.push_back(ArtworkLayer::make("L", w, h));
        layers[1].blendMode = BlendMode::multiply;
        layers[1].opacity = 0.7;
        layers[3].isMask = true;
        layers[2].maskLayerID = layers[3].id;
        layers[4].isReference = true;
        layers[4].opacity = 0.5;
        ArtworkLayer animated = ArtworkLayer::make("Sprite", w, h);
        animated.opacity = 0.9;
        layers.insert(layers.begin() + std::ptrdiff_t(animatedAt), animated);
        art.layers = layers;
        for (int f = 0; f < frameCount; ++f) {
            std::size_t stillIndex = 0;
            for (const ArtworkLayer& layer : art.layers) {
                Trace cel;
                if (layer.id == animated.id) {
                    cel.image = noise(w, h, 100 + std::uint32_t(f));
                    cel.position = {double(f % 3), double(f)};
                } else {
                    cel.image = still[stillIndex++];
                }
                art.frames[std::size_t(f)].traces.emplace(layer.id, std::move(cel));
            }
        }
    }
    std::vector<int> order() const
    {
        std::vector<int> out;
        for (int f = 0; f < frames; ++f) out.push_back(f);
        return out;
    }
};

struct Playing {
    ManualScheduler scheduler;
    ManualWorker worker;
    EffectBakeCache bakes;
    CanvasCompositor canvas {{.drawReferenceLayers = true}};
    int landed = 0;

    Playing()
    {
        canvas.enableLookahead(scheduler, worker);
        canvas.onLookaheadPicture = [this] { ++landed; };
        canvas.setPlaying(true);
    }
    LayerStack stackOf(const Artwork& art, int frame) { return buildCanvasLayerStack(art, frame, bakes, canvas.layerStack()); }
    void show(const Artwork& art, int frame)
    {
        canvas.setLayerStack(stackOf(art, frame));
        canvas.composite();
    }
    void finishAll()
    {
        while (worker.pendingCount() > 0 || scheduler.pendingCount() > 0) {
            worker.runAll();
            scheduler.runPending();
        }
    }
};

std::vector<std::uint8_t> wholeComposite(const Artwork& art, int frame)
{
    return compositeFrame(art, frame, {.drawReferenceLayers = true});
}

bool pictureIs(const CanvasCompositor& canvas, const std::vector<std::uint8_t>& expected)
{
    return std::equal(canvas.pixels().begin(), canvas.pixels().end(), expected.begin(), expected.end());
}

} // namespace

TEST(PlaybackLookaheadTest, FramesMadeAheadAreTheBytesOfWholeComposites)
{
    // The animated layer on top (the whole still background is reused), in
    // the middle (only what lies below it is), and at the bottom (nothing is).
    for (const std::size_t animatedAt : {std::size_t(5), std::size_t(2), std::size_t(0)}) {
        SCOPED_TRACE(animatedAt);
        Animation a(5, animatedAt);
        const Artwork& art = a.scene.artwork;
        const LayerStack s1 = buildLayerStack(art, 1), s2 = buildLayerStack(art, 2);
        const std::size_t steps = compositeStepEntries(s1, {.drawReferenceLayers = true}).size();
        ASSERT_EQ(steps, 5u); // the mask is no step
        const std::size_t animatedStep = std::min<std::size_t>(animatedAt, 3); // the mask sits below step 3
        EXPECT_EQ(sharedBottomSteps(s1, s2, {.drawReferenceLayers = true}), animatedStep);
        EXPECT_EQ(sharedBottomSteps(s1, s1, {.drawReferenceLayers = true}), steps);

        Playing p;
        p.show(art, 0);
        p.canvas.lookAhead(art, p.bakes, a.order());
        EXPECT_EQ(p.canvas.lookahead()->pendingCount(), 4u);
        EXPECT_FALSE(p.canvas.isReadyToPlay()); // a start waits for frame 1
        p.worker.run(0);
        p.scheduler.runPending();
        EXPECT_TRUE(p.canvas.isReadyToPlay());
        p.finishAll();
        for (int f = 1; f < a.frames; ++f) {
            EXPECT_TRUE(p.canvas.playbackCache().holds(f, layerSignature(art, f), art.width, art.height)) << f;
            p.canvas.setLayerStack(p.stackOf(art, f));
            EXPECT_TRUE(p.canvas.didRestoreFromPlaybackCache()) << f;
            EXPECT_FALSE(p.canvas.needsComposite());
            EXPECT_TRUE(pictureIs(p.canvas, wholeComposite(art, f))) << f;
            // Nothing left to make: every frame ahead is in the cache.
            p.canvas.lookAhead(art, p.bakes, a.order());
            EXPECT_EQ(p.canvas.lookahead()->pendingCount(), 0u);
        }
    }
}

TEST(PlaybackLookaheadTest, AStartWaitsForAsManyFramesAsTheWorkersPaceNeeds)
{
    // Each strip takes 20 ms on the manual clock: frame 1 (its base first)
    // 120 ms, the others 60 ms; the pace m is taken as 1.2 x their mean.
    // Frames of 150 ms play slower than that: the first frame will do.
    // Frames of 40 ms need a buffer: r ready frames suffice once
    // r >= 4 x (m - 0.04) / m (2.9, 2.5, 2.3 frames).
    for (const auto& [duration, expected] :
        {std::pair(150, std::vector<bool> {true, true, true}), std::pair(40, std::vector<bool> {false, false, true})}) {
        SCOPED_TRACE(duration);
        Animation a(5, 5);
        for (Frame& f : a.scene.artwork.frames) f.duration = duration;
        const Artwork& art = a.scene.artwork;
        Playing p;
        p.show(art, 0);
        p.canvas.lookahead()->setStripObserver([&] { p.scheduler.advance(0.02); });
        p.canvas.lookAhead(art, p.bakes, a.order());
        std::vector<bool> ready;
        for (int frame = 1; frame <= 3; ++frame) {
            p.worker.run(0);
            p.scheduler.runPending();
            ready.push_back(p.canvas.isReadyToPlay());
        }
        EXPECT_EQ(ready, expected);
    }
}

TEST(PlaybackLookaheadTest, AnEditDropsOnlyTheFramesItChanges)
{
    Animation a(5, 5);
    Artwork& art = a.scene.artwork;
    Playing p;
    p.show(art, 0);
    p.canvas.lookAhead(art, p.bakes, a.order());
    p.worker.run(0); // frame 1 is made; 2, 3 and 4 wait
    p.scheduler.runPending();
    const std::uint64_t before3 = layerSignature(art, 3);
    EXPECT_TRUE(p.canvas.lookahead()->wants(3, before3));

    // A stroke on frame 3's sprite: frame 3 is made again, from the new picture.
    const Uuid sprite = art.layers[5].id;
    Trace& cel = *art.frames[3].trace(sprite);
    PixelBuffer edited = noise(art.width, art.height, 999);
    edited.setGeneration(cel.image.generation() + 1);
    cel.image = edited;
    p.canvas.lookAhead(art, p.bakes, a.order());
    EXPECT_FALSE(p.canvas.lookahead()->wants(3, before3));
    EXPECT_TRUE(p.canvas.lookahead()->wants(3, layerSignature(art, 3)));
    EXPECT_TRUE(p.canvas.lookahead()->wants(2, layerSignature(art, 2))); // untouched frames keep their place
    p.finishAll();
    p.canvas.setLayerStack(p.stackOf(art, 3));
    EXPECT_TRUE(p.canvas.didRestoreFromPlaybackCache());
    EXPECT_TRUE(pictureIs(p.canvas, wholeComposite(art, 3)));

    // A layer change reaches every frame: what was made ahead is never shown.
    art.layers[0].opacity = 0.25;
    for (int f = 1; f < a.frames; ++f) {
        p.canvas.setLayerStack(p.stackOf(art, f));
        EXPECT_FALSE(p.canvas.didRestoreFromPlaybackCache()) << f;
        p.canvas.composite();
        EXPECT_TRUE(pictureIs(p.canvas, wholeComposite(art, f))) << f;
    }
}

TEST(PlaybackLookaheadTest, StopAndEditsStopTheFrameBeingMade)
{
    Animation a(4, 5);
    Artwork& art = a.scene.artwork;

    {
        // Stopped before the worker starts: nothing is made.
        Playing p;
        p.show(art, 0);
        p.canvas.lookAhead(art, p.bakes, a.order());
        p.canvas.setPlaying(false);
        EXPECT_EQ(p.canvas.lookahead()->pendingCount(), 0u);
        p.finishAll();
        EXPECT_EQ(p.canvas.playbackCache().size(), 0u);
    }
    {
        // Stopped while frame 1 is being made: it stops at its next strip
        // and never lands.
        Playing p;
        p.show(art, 0);
        int strips = 0;
        p.canvas.lookahead()->setStripObserver([&] {
            if (++strips == 1) p.canvas.setPlaying(false);
        });
        p.canvas.lookAhead(art, p.bakes, a.order());
        p.finishAll();
        EXPECT_EQ(strips, 1);
        EXPECT_EQ(p.canvas.playbackCache().size(), 0u);
        EXPECT_EQ(p.landed, 0);
    }
    {
        // An edit of the frame being made: the old picture never lands, the new one does.
        Playing p;
        p.show(art, 0);
        const std::uint64_t old1 = layerSignature(art, 1);
        bool edited = false;
        p.canvas.lookahead()->setStripObserver([&] {
            if (edited) return;
            edited = true;
            Trace& cel = *art.frames[1].trace(art.layers[5].id);
            PixelBuffer changed = noise(art.width, art.height, 4242);
            changed.setGeneration(cel.image.generation() + 1);
            cel.image = changed;
            p.canvas.lookAhead(art, p.bakes, a.order());
        });
        p.canvas.lookAhead(art, p.bakes, a.order());
        p.finishAll();
        EXPECT_FALSE(p.canvas.playbackCache().holds(1, old1, art.width, art.height));
        p.canvas.setLayerStack(p.stackOf(art, 1));
        EXPECT_TRUE(p.canvas.didRestoreFromPlaybackCache());
        EXPECT_TRUE(pictureIs(p.canvas, wholeComposite(art, 1)));
    }
}

TEST(PlaybackLookaheadTest, AFrameShownWhileItIsBeingMadeIsWaitedFor)
{
    Animation a(4, 5);
    const Artwork& art = a.scene.artwork;
    const auto frame0 = wholeComposite(art, 0);

    // The playhead reaches frame 1 while the worker makes it: the picture
    // keeps frame 0 (no second composite) until frame 1 lands.
    Playing p;
    p.show(art, 0);
    bool reached = false;
    p.canvas.lookahead()->setStripObserver([&] {
        if (reached) return;
        reached = true;
        p.canvas.setLayerStack(p.stackOf(art, 1));
        EXPECT_TRUE(p.canvas.isAwaitingLookahead());
        EXPECT_FALSE(p.canvas.needsComposite());
        p.canvas.lookAhead(art, p.bakes, a.order()); // the view plans again at every frame
        EXPECT_TRUE(p.canvas.isAwaitingLookahead());
    });
    p.canvas.lookAhead(art, p.bakes, a.order());
    p.worker.run(0);
    EXPECT_TRUE(reached);
    EXPECT_TRUE(pictureIs(p.canvas, frame0));
    EXPECT_EQ(p.landed, 0);
    p.scheduler.runPending();
    EXPECT_EQ(p.landed, 1);
    EXPECT_FALSE(p.canvas.isAwaitingLookahead());
    EXPECT_TRUE(p.canvas.didRestoreFromPlaybackCache());
    EXPECT_TRUE(pictureIs(p.canvas, wholeComposite(art, 1)));

    // A stroke while waiting: the picture shows another frame, so the whole
    // of it is composited rather than the stroke's rectangle.
    Playing q;
    q.show(art, 0);
    bool strokeDone = false;
    q.canvas.lookahead()->setStripObserver([&] {
        if (strokeDone) return;
        strokeDone = true;
        q.canvas.setLayerStack(q.stackOf(art, 1));
        ASSERT_TRUE(q.canvas.isAwaitingLookahead());
        PixelBuffer stroke(art.width, art.height);
        stroke.writePixel(1, 1, PixelColor {1, 2, 3, 200});
        q.canvas.markBufferDirty(stroke, 0, 0);
    });
    q.canvas.lookAhead(art, q.bakes, a.order());
    q.worker.run(0);
    EXPECT_FALSE(q.canvas.isAwaitingLookahead());
    EXPECT_TRUE(q.canvas.fullCompositePending());
    q.canvas.composite();
    EXPECT_TRUE(pictureIs(q.canvas, wholeComposite(art, 1)));

    // Stopping while waiting composites the frame here.
    Playing r;
    r.show(art, 0);
    bool stopped = false;
    r.canvas.lookahead()->setStripObserver([&] {
        if (stopped) return;
        stopped = true;
        r.canvas.setLayerStack(r.stackOf(art, 1));
        r.canvas.setPlaying(false);
    });
    r.canvas.lookAhead(art, r.bakes, a.order());
    r.finishAll();
    EXPECT_TRUE(r.canvas.needsComposite());
    r.canvas.composite();
    EXPECT_TRUE(pictureIs(r.canvas, wholeComposite(art, 1)));
}

// Frames whose memory is not there are not made ahead, and the worker goes
// on; the canvas composites such a frame itself when it comes, and frames
// are made ahead again once memory is back.
TEST(PlaybackLookaheadTest, FramesWithoutMemoryAreLeftToTheCanvas)
{
    for (const std::size_t animatedAt : {std::size_t(5), std::size_t(0)}) {
        SCOPED_TRACE(animatedAt);
        Animation a(4, animatedAt);
        const Artwork& art = a.scene.artwork;
        Playing p;
        p.show(art, 0);
        {
            const allocationFaults::Scope noMemory(1024);
            p.canvas.lookAhead(art, p.bakes, a.order());
            EXPECT_NO_THROW(p.finishAll());
        }
        for (int f = 1; f < a.frames; ++f)
            EXPECT_FALSE(p.canvas.playbackCache().holds(f, layerSignature(art, f), art.width, art.height)) << f;
        p.show(art, 1);
        EXPECT_FALSE(p.canvas.didRestoreFromPlaybackCache());
        EXPECT_TRUE(pictureIs(p.canvas, wholeComposite(art, 1)));

        p.canvas.lookAhead(art, p.bakes, a.order());
        p.finishAll();
        EXPECT_TRUE(p.canvas.playbackCache().holds(2, layerSignature(art, 2), art.width, art.height));
    }
}
