#include "canvas/CanvasCompositor.h"
#include "render/EffectBakeCache.h"
#include "render/LayerStack.h"
#include "render/PlaybackFrameCache.h"

#include "base/ManualScheduler.h"
#include "history/BackgroundWorker.h"

#include "canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::canvastest;

TEST(PlaybackFrameCacheTest, BudgetLeastRecentlyUsedAndSignatures)
{
    PlaybackFrameCache cache;
    EXPECT_EQ(cache.capacityFor(4096, 4096), 4u); // 64 MiB a frame in 256 MiB
    EXPECT_EQ(cache.capacityFor(8192, 8192), 2u); // never fewer than two
    EXPECT_EQ(cache.capacityFor(0, 5), 2u);

    // A small budget: three 2 x 2 frames.
    PlaybackFrameCache small(48);
    std::vector<std::uint8_t> frame(16);
    for (int i = 0; i < 3; ++i) {
        frame[0] = std::uint8_t(i);
        small.store(i, 100 + std::uint64_t(i), 2, 2, frame);
    }
    std::vector<std::uint8_t> out(16);
    EXPECT_TRUE(small.restore(0, 100, 2, 2, out)); // frame 0 is now the most recent
    EXPECT_EQ(out[0], 0);
    small.store(3, 103, 2, 2, frame); // evicts frame 1, the least recently used
    EXPECT_FALSE(small.contains(1));
    EXPECT_TRUE(small.contains(0) && small.contains(2) && small.contains(3));

    // A frame whose content (signature) or canvas size changed is dropped as a miss.
    EXPECT_FALSE(small.restore(2, 999, 2, 2, out));
    EXPECT_FALSE(small.contains(2));
    EXPECT_FALSE(small.restore(3, 103, 3, 2, out));
    EXPECT_EQ(small.hits(), 1u);
    EXPECT_EQ(small.misses(), 2u);
    small.clear();
    EXPECT_EQ(small.size(), 0u);
    EXPECT_EQ(small.hits() + small.misses(), 0u);
}

TEST(PlaybackFrameCacheTest, PlayingALoopHitsOnTheSecondPass)
{
    // Three frames of different colours; a frame change rebuilds the stack
    // (a full sync) and must not empty the cache.
    Scene s(8, 8);
    s.addFilled({255, 0, 0, 255});
    for (int f = 1; f < 3; ++f) {
        Frame frame;
        Trace cel;
        cel.image = PixelBuffer::filled(8, 8, PixelColor {0, std::uint8_t(100 * f), 0, 255}.packed());
        frame.traces.emplace(s.artwork.layers[0].id, cel);
        s.artwork.frames.push_back(frame);
    }
    CanvasCompositor canvas;
    canvas.setPlaying(true);
    for (int pass = 0; pass < 2; ++pass)
        for (int f = 0; f < 3; ++f) {
            canvas.setLayerStack(buildLayerStack(s.artwork, f));
            EXPECT_EQ(canvas.didRestoreFromPlaybackCache(), pass == 1) << pass << "," << f;
            canvas.composite();
            const auto expected = compositeFrame(s.artwork, f, {.drawReferenceLayers = true});
            ASSERT_TRUE(std::equal(canvas.pixels().begin(), canvas.pixels().end(), expected.begin(), expected.end()));
        }
    EXPECT_EQ(canvas.playbackCache().hits(), 3u);

    // An edit changes the frame's signature: the stale copy is not shown.
    PixelBuffer edited = PixelBuffer::filled(8, 8, PixelColor {1, 2, 3, 255}.packed());
    edited.setGeneration(s.cel(0).image.generation() + 1); // as every edit does
    s.cel(0).image = edited;
    canvas.setLayerStack(buildLayerStack(s.artwork, 0));
    EXPECT_FALSE(canvas.didRestoreFromPlaybackCache());
    canvas.composite();
    EXPECT_EQ(canvas.pixels()[0], 1);

    // Stopping empties the cache; while stopped nothing is restored.
    canvas.setPlaying(false);
    EXPECT_EQ(canvas.playbackCache().size(), 0u);
    canvas.setLayerStack(buildLayerStack(s.artwork, 1));
    EXPECT_FALSE(canvas.didRestoreFromPlaybackCache());
}

namespace {

// A baker that hands the picture back as it is, counting its bakes.
LayerEffectsBaker copyingBaker(int& bakes)
{
    return [&bakes](const std::vector<LayerEffect>&, const PixelBuffer& image,
               const std::optional<std::vector<PixelColor>>&, Point) {
        ++bakes;
        return image;
    };
}

} // namespace

TEST(EffectBakeCacheTest, BakesOncePerEffectsPaletteAndSourceGeneration)
{
    int bakes = 0;
    EffectBakeCache cache(copyingBaker(bakes));
    const Uuid layer = Uuid::random();
    PixelBuffer image(4, 4);
    LayerEffect outline;
    outline.type = LayerEffectType::outline;
    const std::vector<LayerEffect> effects {outline};
    const std::optional<std::vector<PixelColor>> palette = std::vector<PixelColor> {{1, 2, 3, 255}};

    const PixelBuffer first = cache.baked(layer, 0, image, effects, palette, {});
    EXPECT_GT(first.generation(), std::uint64_t(1) << 62);
    const PixelBuffer again = cache.baked(layer, 0, image, effects, palette, {});
    EXPECT_EQ(again.generation(), first.generation());
    EXPECT_EQ(bakes, 1);

    // Another palette, another effect list or a changed source: a new bake;
    // another frame showing the same picture with the same effects: the same.
    const PixelBuffer repainted = cache.baked(layer, 0, image, effects, std::vector<PixelColor> {{9, 9, 9, 255}}, {});
    EXPECT_GT(repainted.generation(), first.generation());
    LayerEffect thicker = outline;
    thicker.outlineThickness = 3;
    cache.baked(layer, 0, image, {thicker}, palette, {});
    image.advanceGeneration();
    const PixelBuffer edited = cache.baked(layer, 0, image, {thicker}, palette, {});
    EXPECT_EQ(cache.baked(layer, 1, image, {thicker}, palette, {}).generation(), edited.generation());
    EXPECT_EQ(bakes, 4);
}

// A bake belongs to the picture it was made from and to the place of the
// cel (gradients and lights follow the canvas). An undo restores an older
// picture whose generation has risen to that of the undone one, and frames
// swapped round put another picture of the same generation under the same
// layer and frame: neither may show the bake of the other picture.
TEST(EffectBakeCacheTest, BakesAnewForAnotherPictureOfTheSameGenerationOrAMovedCel)
{
    int bakes = 0;
    EffectBakeCache cache(copyingBaker(bakes));
    const Uuid layer = Uuid::random();
    const std::vector<LayerEffect> effects {LayerEffect::make(LayerEffectType::gradient)};
    PixelBuffer original = PixelBuffer::filled(4, 4, PixelColor {255, 0, 0, 255}.packed());
    // An edit of a copy, as a command makes it: the copy's bytes, then the generation.
    PixelBuffer edited = original;
    edited.writePixel(1, 1, PixelColor {255, 255, 0, 255});
    edited.advanceGeneration();
    // Its undo puts the kept picture back with a generation raised the same way.
    PixelBuffer restored = original;
    restored.advanceGeneration();
    ASSERT_EQ(restored.generation(), edited.generation());

    struct Case {
        const char* name;
        PixelBuffer image;
        Point position;
        bool bakes;
    };
    const Case cases[] {
        {"the edited picture", edited, {}, true},
        {"the same again", edited, {}, false},
        {"the undone picture, same generation", restored, {}, true},
        {"the edited picture again (redo)", edited, {}, true},
        {"the cel moved", edited, {2, 0}, true},
        {"moved by less than a pixel", edited, {2.5, 0}, true},
        {"still there", edited, {2.5, 0}, false},
    };
    for (const Case& c : cases) {
        const int before = bakes;
        const PixelBuffer shown = cache.baked(layer, 0, c.image, effects, std::nullopt, c.position);
        EXPECT_EQ(bakes - before, c.bakes ? 1 : 0) << c.name;
        EXPECT_EQ(shown.pixel(1, 1), c.image.pixel(1, 1)) << c.name;
    }

    // The canvas's lookup keys the same way, and so does the frame signature
    // that tells the canvas and the playback cache what changed.
    ManualScheduler scheduler;
    ManualWorker worker;
    cache.bakeInBackground(scheduler, worker, [] {});
    EXPECT_FALSE(cache.pictureFor(layer, 0, edited, effects, std::nullopt, {2.5, 0}, PixelBuffer {}).isPending);
    EXPECT_TRUE(cache.pictureFor(layer, 0, restored, effects, std::nullopt, {2.5, 0}, PixelBuffer {}).isPending);
    EXPECT_TRUE(cache.pictureFor(layer, 0, restored, effects, std::nullopt, {}, PixelBuffer {}).isPending);
    EXPECT_EQ(worker.pendingCount(), 2u);

    Scene s(4, 4);
    s.add(edited);
    const std::uint64_t signature = layerSignature(s.artwork, 0);
    s.cel(0).image = restored;
    EXPECT_NE(layerSignature(s.artwork, 0), signature);
}

TEST(LayerStackTest, EntriesSignaturesAndEffects)
{
    Scene s(4, 4);
    s.add(PixelBuffer(4, 4), Point {1.9, -2.5}).opacity = 7.0; // opacity held to 0...1
    ArtworkLayer& withoutCel = s.add(PixelBuffer(4, 4));
    s.artwork.frames[0].traces.erase(withoutCel.id);
    ArtworkLayer& text = s.add(PixelBuffer(4, 4));
    text.isText = true;
    s.artwork.frames[0].traces.erase(text.id);

    const LayerStack stack = buildLayerStack(s.artwork, 0);
    ASSERT_EQ(stack.entries.size(), 2u); // no entry for a layer without a cel; a text layer needs none
    EXPECT_EQ(stack.entries[0].offsetX, 1);
    EXPECT_EQ(stack.entries[0].offsetY, -2);
    EXPECT_EQ(stack.entries[0].opacity, 1.0);
    EXPECT_TRUE(stack.entries[1].isText);
    EXPECT_EQ(buildLayerStack(s.artwork, 5).entries.size(), 1u); // a frame out of range: text layers only

    // The signature follows what the frame shows, and nothing else.
    const std::uint64_t before = layerSignature(s.artwork, 0);
    EXPECT_EQ(layerSignature(s.artwork, 0), before);
    std::vector<std::function<void(Artwork&)>> changes = {
        [](Artwork& a) { a.layers[0].isVisible = false; },
        [](Artwork& a) { a.layers[0].blendMode = BlendMode::screen; },
        [](Artwork& a) { a.frames[0].traces.begin()->second.image.advanceGeneration(); },
        [](Artwork& a) { a.layers[0].maskLayerID = a.layers[1].id; },
        [](Artwork& a) {
            LayerEffect e;
            e.type = LayerEffectType::fill;
            a.layers[0].effects.push_back(e);
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Artwork changed = s.artwork;
        changes[i](changed);
        EXPECT_NE(layerSignature(changed, 0), before) << i;
    }

    // Effects of a drawn layer go through the baker; hidden layers are not baked.
    int bakes = 0;
    EffectBakeCache cache(copyingBaker(bakes));
    LayerEffect fill;
    fill.type = LayerEffectType::fill;
    s.artwork.layers[0].effects.push_back(fill);
    const LayerStack baked = buildLayerStack(s.artwork, 0, &cache);
    EXPECT_EQ(bakes, 1);
    EXPECT_GT(baked.entries[0].buffer.generation(), std::uint64_t(1) << 62);
    buildLayerStack(s.artwork, 0, &cache);
    EXPECT_EQ(bakes, 1); // reused
    s.artwork.layers[0].isVisible = false;
    buildLayerStack(s.artwork, 0, &cache);
    EXPECT_EQ(bakes, 1);
}

namespace {

// Layer effects baked by hand: the picture filled with the first effect's
// fill colour, counted.
struct CountingBaker {
    int bakes = 0;
    LayerEffectsBaker baker()
    {
        return [this](const std::vector<LayerEffect>& effects, const PixelBuffer& image,
                   const std::optional<std::vector<PixelColor>>&, Point) {
            ++bakes;
            return PixelBuffer::filled(image.width(), image.height(), effects.at(0).fillColor->packed());
        };
    }
};

void setFill(Artwork& art, std::size_t layer, PixelColor color)
{
    LayerEffect fill;
    fill.type = LayerEffectType::fill;
    fill.fillColor = color;
    art.layers[layer].effects = {fill};
}

std::uint32_t shownAt(const LayerStack& stack, std::size_t entry)
{
    return stack.entries.at(entry).buffer.pixel(0, 0);
}

} // namespace

TEST(EffectBakeCacheTest, CanvasKeepsItsLastPictureUntilABackgroundBakeLands)
{
    ManualScheduler scheduler;
    ManualWorker worker;
    CountingBaker counter;
    EffectBakeCache cache(counter.baker());
    int landed = 0;
    cache.bakeInBackground(scheduler, worker, [&] { ++landed; });

    Scene s(4, 4);
    s.addFilled({1, 2, 3, 255});
    const PixelColor red {255, 0, 0, 255}, blue {0, 0, 255, 255}, green {0, 255, 0, 255};
    setFill(s.artwork, 0, red);

    // First show: the picture without effects (nothing else to keep), no bake on this thread.
    LayerStack shown = buildCanvasLayerStack(s.artwork, 0, cache, LayerStack {});
    EXPECT_TRUE(shown.hasPendingBakes);
    EXPECT_TRUE(shown.entries[0].buffer.sharesPixelsWith(s.cel(0).image));
    EXPECT_NE(shown.signature, layerSignature(s.artwork, 0)); // never cached as the frame's picture
    EXPECT_EQ(counter.bakes, 0);
    EXPECT_EQ(worker.pendingCount(), 1u);
    shown = buildCanvasLayerStack(s.artwork, 0, cache, shown); // the same bake is not asked twice
    EXPECT_EQ(worker.pendingCount(), 1u);

    // Baked on the worker, stored and told only on the main thread.
    worker.runAll();
    EXPECT_EQ(counter.bakes, 1);
    EXPECT_EQ(landed, 0);
    EXPECT_TRUE(buildCanvasLayerStack(s.artwork, 0, cache, shown).hasPendingBakes);
    scheduler.runPending();
    EXPECT_EQ(landed, 1);
    shown = buildCanvasLayerStack(s.artwork, 0, cache, shown);
    EXPECT_FALSE(shown.hasPendingBakes);
    EXPECT_EQ(shownAt(shown, 0), red.packed());
    EXPECT_EQ(shown.signature, layerSignature(s.artwork, 0));
    EXPECT_EQ(worker.pendingCount(), 0u);

    // An effect edit: the red picture stays until the blue one lands.
    setFill(s.artwork, 0, blue);
    cache.clear(); // as the canvas does on an effect edit
    const LayerStack waiting = buildCanvasLayerStack(s.artwork, 0, cache, shown);
    EXPECT_TRUE(waiting.hasPendingBakes);
    EXPECT_EQ(shownAt(waiting, 0), red.packed());

    // A newer request (green) drops the older (blue): a job not yet started
    // is skipped and its result never shows, whichever order they finish in.
    setFill(s.artwork, 0, green);
    shown = buildCanvasLayerStack(s.artwork, 0, cache, waiting);
    EXPECT_EQ(shownAt(shown, 0), red.packed());
    ASSERT_EQ(worker.pendingCount(), 2u);
    worker.run(1); // green
    worker.run(0); // blue, superseded
    scheduler.runPending();
    EXPECT_EQ(counter.bakes, 2);
    EXPECT_EQ(landed, 2);
    EXPECT_EQ(shownAt(buildCanvasLayerStack(s.artwork, 0, cache, shown), 0), green.packed());

    // A result that lands after the cache was cleared is dropped.
    setFill(s.artwork, 0, blue);
    shown = buildCanvasLayerStack(s.artwork, 0, cache, shown);
    worker.runAll();
    cache.clear();
    scheduler.runPending();
    EXPECT_EQ(landed, 2);
    EXPECT_EQ(cache.size(), 0u);

    // Exports and thumbnails bake in place whatever the canvas does.
    const LayerStack exported = buildLayerStack(s.artwork, 0, &cache);
    EXPECT_FALSE(exported.hasPendingBakes);
    EXPECT_EQ(shownAt(exported, 0), blue.packed());
    // And so does the canvas once it stops baking in the background.
    cache.stopBakingInBackground();
    setFill(s.artwork, 0, red);
    EXPECT_EQ(shownAt(buildCanvasLayerStack(s.artwork, 0, cache, shown), 0), red.packed());
    EXPECT_EQ(worker.pendingCount(), 0u);
}

TEST(EffectBakeCacheTest, FrameChangesKeepTheLastPictureAndAClosedCacheDropsItsBakes)
{
    ManualScheduler scheduler;
    ManualWorker worker;
    CountingBaker counter;
    auto cache = std::make_unique<EffectBakeCache>(counter.baker());
    cache->bakeInBackground(scheduler, worker, [] {});

    Scene s(4, 4);
    s.addFilled({1, 2, 3, 255});
    setFill(s.artwork, 0, PixelColor {255, 0, 0, 255});
    Frame second;
    Trace cel;
    cel.image = PixelBuffer::filled(4, 4, PixelColor {9, 9, 9, 255}.packed());
    second.traces.emplace(s.artwork.layers[0].id, cel);
    s.artwork.frames.push_back(second);

    LayerStack shown = buildCanvasLayerStack(s.artwork, 0, *cache, LayerStack {});
    worker.runAll();
    scheduler.runPending();
    shown = buildCanvasLayerStack(s.artwork, 0, *cache, shown);
    ASSERT_EQ(shownAt(shown, 0), (PixelColor {255, 0, 0, 255}).packed());

    // The next frame shows the last picture (frame 0's bake) until its own lands.
    cache->clear(); // as the canvas does on a frame change
    const LayerStack next = buildCanvasLayerStack(s.artwork, 1, *cache, shown);
    EXPECT_EQ(next.frameIndex, 1);
    EXPECT_TRUE(next.entries[0].buffer.sharesPixelsWith(shown.entries[0].buffer));

    // Closed while the bake runs: the result has nowhere to go and is dropped.
    cache.reset();
    worker.runAll();
    EXPECT_EQ(scheduler.runPending(), 1);
}

namespace {

// A small star: a cross of five pixels with its tips, on a transparent cel.
PixelBuffer star()
{
    PixelBuffer image(16, 16);
    for (int d = -3; d <= 3; ++d) {
        image.writePixel(8 + d, 8, {250, 220, 40, 255});
        image.writePixel(8, 8 + d, {250, 200, 30, 255});
    }
    image.writePixel(7, 7, {240, 240, 90, 255});
    image.writePixel(9, 9, {240, 240, 90, 255});
    return image;
}

bool samePicture(const PixelBuffer& a, const PixelBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

} // namespace

TEST(EffectBakeCacheTest, AStillCelIsBakedOnceForAllTheFramesItShows)
{
    // A cel linked over six frames, one effect of each kind (and an outline
    // of 1 px, as on the star of a played loop).
    const PixelBuffer image = star();
    const Uuid layer = Uuid::random();
    constexpr int frames = 6;
    for (const LayerEffectType type : allLayerEffectTypes) {
        SCOPED_TRACE(std::string(enumText(type, layerEffectTypeTable)));
        LayerEffect effect = LayerEffect::make(type);
        if (type == LayerEffectType::outline) effect.outlineThickness = 1;
        const std::vector<LayerEffect> effects {effect};
        const PixelBuffer uncached = bakeLayerEffects(effects, image, std::nullopt, {1, 2});

        EffectBakeCache inPlace;
        for (int f = 0; f < frames; ++f)
            EXPECT_TRUE(samePicture(inPlace.baked(layer, f, image, effects, std::nullopt, {1, 2}), uncached)) << f;
        EXPECT_EQ(inPlace.bakeCount(), 1u);

        // The canvas asks for every frame ahead while the one bake is on its
        // way: it is not dropped and made again for each.
        EffectBakeCache canvas;
        ManualScheduler scheduler;
        ManualWorker worker;
        int landed = 0;
        canvas.bakeInBackground(scheduler, worker, [&] { ++landed; });
        for (int pass = 0; pass < 2; ++pass)
            for (int f = 0; f < frames; ++f)
                EXPECT_TRUE(
                    canvas.pictureFor(layer, f, image, effects, std::nullopt, {1, 2}, PixelBuffer {}).isPending);
        EXPECT_EQ(worker.pendingCount(), 1u);
        worker.runAll();
        scheduler.runPending();
        EXPECT_EQ(landed, 1);
        for (int f = 0; f < frames; ++f) {
            const auto lookup = canvas.pictureFor(layer, f, image, effects, std::nullopt, {1, 2}, PixelBuffer {});
            EXPECT_FALSE(lookup.isPending) << f;
            EXPECT_TRUE(samePicture(lookup.buffer, uncached)) << f;
        }
        EXPECT_EQ(canvas.bakeCount(), 1u);
    }
}

TEST(EffectBakeCacheTest, AnEditOfTheCelOrTheEffectIsBakedAnew)
{
    const Uuid layer = Uuid::random();
    const PixelBuffer image = star();
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineThickness = 1;
    EffectBakeCache cache;
    for (int f = 0; f < 4; ++f) cache.baked(layer, f, image, {outline}, std::nullopt, {});
    ASSERT_EQ(cache.bakeCount(), 1u);

    // A stroke on the cel of frame 2 (an unlinked copy), a thicker outline,
    // another colour: never the picture baked before.
    PixelBuffer stroked = image;
    stroked.writePixel(2, 2, {10, 200, 10, 255});
    stroked.advanceGeneration();
    LayerEffect thicker = outline;
    thicker.outlineThickness = 2;
    LayerEffect red = outline;
    red.outlineColor = PixelColor {255, 0, 0, 255};
    struct Case {
        const char* name;
        PixelBuffer image;
        LayerEffect effect;
    };
    for (const Case& c : {Case {"stroked cel", stroked, outline}, Case {"thicker outline", image, thicker},
             Case {"red outline", image, red}}) {
        const PixelBuffer shown = cache.baked(layer, 2, c.image, {c.effect}, std::nullopt, {});
        EXPECT_TRUE(samePicture(shown, bakeLayerEffects({c.effect}, c.image, std::nullopt, {}))) << c.name;
        EXPECT_FALSE(samePicture(shown, bakeLayerEffects({outline}, image, std::nullopt, {}))) << c.name;
    }
    // The other frames still show the cel they hold.
    EXPECT_TRUE(samePicture(cache.baked(layer, 3, image, {outline}, std::nullopt, {}),
        bakeLayerEffects({outline}, image, std::nullopt, {})));
}
