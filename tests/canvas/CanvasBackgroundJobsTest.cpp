#include "canvas/ArtworkColorScan.h"
#include "canvas/TracePrewarm.h"

#include "base/AllocationFaults.h"
#include "base/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// Two layers, two frames; the active layer (1) has a cel in frame 0 only.
Artwork twoFrames()
{
    Artwork art = Artwork::make(8, 6);
    art.layers.push_back(ArtworkLayer::make("Top", 8, 6));
    art.frames.emplace_back();
    Trace cel;
    cel.image = PixelBuffer(8, 6);
    art.frames[0].traces.emplace(art.layers[1].id, cel);
    art.activeLayerIndex = 1;
    art.activeFrameIndex = 1;
    return art;
}

} // namespace

TEST(TracePrewarmTest, MakesTheMissingCelOffTheMainThreadOncePerKey)
{
    ManualScheduler scheduler;
    ManualWorker worker;
    TracePrewarm prewarm(scheduler, worker);
    Artwork art = twoFrames();

    // Nothing to make: the cel exists, a stroke is pressed, a group, reference or text layer, a bad index.
    struct Case {
        const char* name;
        std::function<void(Artwork&)> change;
    };
    const Case none[] = {
        {"cel exists", [](Artwork& a) { a.activeFrameIndex = 0; }},
        {"group", [](Artwork& a) { a.layers[1].isGroup = true; }},
        {"reference", [](Artwork& a) { a.layers[1].isReference = true; }},
        {"text", [](Artwork& a) { a.layers[1].isText = true; }},
        {"no active layer", [](Artwork& a) { a.activeLayerIndex.reset(); }},
        {"layer index past the end", [](Artwork& a) { a.activeLayerIndex = 2; }},
        {"frame index past the end", [](Artwork& a) { a.activeFrameIndex = 2; }},
    };
    for (const Case& c : none) {
        Artwork a = art;
        c.change(a);
        EXPECT_FALSE(TracePrewarm::keyFor(a)) << c.name;
        prewarm.schedule(a, false);
    }
    prewarm.schedule(art, true); // pressed
    EXPECT_EQ(worker.pendingCount(), 0u);

    // The key names artwork, frame and layer; the same key twice starts one job.
    EXPECT_EQ(TracePrewarm::keyFor(art), art.id.toString() + ":1:" + art.layers[1].id.toString());
    prewarm.schedule(art, false);
    prewarm.schedule(art, false);
    EXPECT_EQ(prewarm.startedCount(), 1);
    EXPECT_EQ(prewarm.activeKey(), TracePrewarm::keyFor(art));
    EXPECT_FALSE(prewarm.takeBlankCel(art)); // not made yet
    worker.runAll();
    EXPECT_FALSE(prewarm.hasReadyCel()); // made, but handed back through the main loop
    scheduler.runPending();
    EXPECT_FALSE(prewarm.activeKey());
    prewarm.schedule(art, false); // ready: nothing new
    EXPECT_EQ(prewarm.startedCount(), 1);

    // Taken once, only for the artwork state it was made for; the document is untouched.
    Artwork otherLayer = art;
    otherLayer.activeLayerIndex = 0;
    EXPECT_FALSE(prewarm.takeBlankCel(otherLayer));
    const auto blank = prewarm.takeBlankCel(art);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->width(), 8);
    EXPECT_EQ(blank->height(), 6);
    EXPECT_FALSE(art.frames[1].trace(art.layers[1].id));
    EXPECT_FALSE(prewarm.takeBlankCel(art));

    // Another layer replaces a running request; the old result is dropped.
    prewarm.schedule(art, false);
    prewarm.schedule(otherLayer, false);
    EXPECT_EQ(prewarm.startedCount(), 3);
    worker.runAll();
    scheduler.runPending();
    EXPECT_FALSE(prewarm.takeBlankCel(art));
    EXPECT_TRUE(prewarm.takeBlankCel(otherLayer));

    // A result that arrives after teardown does nothing.
    {
        TracePrewarm gone(scheduler, worker);
        gone.schedule(art, false);
        worker.runAll();
    }
    EXPECT_NO_FATAL_FAILURE(scheduler.runPending());
}

TEST(ArtworkColorScanTest, GroupsHideTheirLayersLoopsEndAndTheScanStopsAtItsCap)
{
    Artwork art = Artwork::make(130, 2);
    art.layers.clear();
    const auto layer = [&](std::string name, std::optional<Uuid> parent) {
        ArtworkLayer l = ArtworkLayer::make(std::move(name), 130, 2);
        l.parentGroupId = parent;
        art.layers.push_back(l);
        return l.id;
    };
    const Uuid shownGroup = Uuid::random(), hiddenGroup = Uuid::random();
    const Uuid inShown = layer("In shown", shownGroup);
    const Uuid inHidden = layer("In hidden", hiddenGroup);
    const Uuid orphan = layer("Orphan", Uuid::random());
    for (auto [id, hidden] : {std::pair {shownGroup, false}, {hiddenGroup, true}}) {
        ArtworkLayer g = ArtworkLayer::make("Group", 130, 2);
        g.id = id;
        g.isGroup = true;
        g.isVisible = !hidden;
        art.layers.push_back(g);
    }
    // Two layers whose parent links loop: the walk ends.
    const Uuid loopA = Uuid::random(), loopB = Uuid::random();
    ArtworkLayer a = ArtworkLayer::make("Loop A", 130, 2), b = ArtworkLayer::make("Loop B", 130, 2);
    a.id = loopA, a.parentGroupId = loopB, b.id = loopB, b.parentGroupId = loopA;
    art.layers.push_back(a);
    art.layers.push_back(b);
    const auto cel = [&](const Uuid& id, std::vector<std::pair<int, PixelColor>> pixels) {
        Trace t;
        t.image = PixelBuffer(130, 2);
        for (auto [x, c] : pixels) t.image.writePixel(x, x % 2, c);
        art.frames[0].traces[id] = t;
    };
    // Row by row as the canvas shows them.
    cel(inShown, {{65, {1, 0, 0, 255}}, {1, {2, 0, 0, 255}}, {0, {2, 0, 0, 128}}});
    cel(inHidden, {{0, {3, 0, 0, 255}}});
    cel(orphan, {{2, {4, 0, 0, 255}}});
    cel(loopA, {{4, {5, 0, 0, 255}}});
    const std::vector<PixelColor> expected {
        {2, 0, 0, 128}, {4, 0, 0, 255}, {5, 0, 0, 255}, {2, 0, 0, 255}, {1, 0, 0, 255}};
    EXPECT_EQ(uniqueArtworkColors(art, ArtworkColorScan::maxColors), expected);
    EXPECT_EQ(uniqueArtworkColors(art, 2), (std::vector<PixelColor>(expected.begin(), expected.begin() + 2)));

    // More distinct colours than the cap: the first 2048.
    Artwork many = Artwork::make(64, 64);
    Trace t;
    t.image = PixelBuffer(64, 64);
    for (int k = 0; k < 64 * 64; ++k)
        t.image.writePixel(k % 64, k / 64, PixelColor::fromPacked(0xFF000000u | std::uint32_t(k)));
    many.frames[0].traces[many.layers[0].id] = t;
    const auto colors = uniqueArtworkColors(many, ArtworkColorScan::maxColors);
    ASSERT_EQ(colors.size(), 2048u);
    EXPECT_EQ(colors.back(), t.image.pixelColor(2047 % 64, 2047 / 64));
}

// The colours are those the canvas shows: a layer at half opacity by the
// colour it makes over the one below, an outline's colour, every frame's.
TEST(ArtworkColorScanTest, TheColoursAreThoseTheCanvasShowsInEveryFrame)
{
    Artwork art = Artwork::make(8, 8);
    art.frames.emplace_back();
    art.layers.push_back(ArtworkLayer::make("Half", 8, 8));
    art.layers.push_back(ArtworkLayer::make("Dot", 8, 8));
    for (int f = 0; f < 2; ++f) {
        Trace white;
        white.image = PixelBuffer::filled(8, 8, PixelColor {255, 255, 255, 255}.packed());
        art.frames[std::size_t(f)].traces[art.layers[0].id] = white;
    }
    Trace half;
    half.image = PixelBuffer(8, 8);
    half.image.writePixel(1, 1, {0, 160, 255, 255});
    art.frames[0].traces[art.layers[1].id] = half;
    art.layers[1].opacity = 128 / 255.0;
    Trace dot;
    dot.image = PixelBuffer(8, 8);
    dot.image.writePixel(5, 5, {255, 0, 0, 255});
    art.frames[1].traces[art.layers[2].id] = dot;
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {0, 0, 255, 255};
    art.layers[2].effects = {outline};
    art.activeFrameIndex = 0;
    const std::vector<PixelColor> expected {
        {255, 255, 255, 255}, {127, 207, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}};
    EXPECT_EQ(uniqueArtworkColors(art, ArtworkColorScan::maxColors), expected);
}

TEST(ArtworkColorScanTest, OneScanAfterTheLastEditOfSmallCanvasesOnly)
{
    // Colours in order of first appearance; transparent pixels, hidden layers and repeats left out.
    Artwork art = twoFrames();
    art.frames[0].trace(art.layers[1].id)->image.writePixel(1, 0, PixelColor {9, 9, 9, 255});
    art.frames[0].trace(art.layers[1].id)->image.writePixel(0, 0, PixelColor {1, 2, 3, 128});
    art.frames[0].trace(art.layers[1].id)->image.writePixel(2, 0, PixelColor {9, 9, 9, 255});
    Trace second;
    second.image = PixelBuffer::filled(8, 6, PixelColor {5, 5, 5, 255}.packed());
    art.frames[1].traces.emplace(art.layers[1].id, second);
    Trace hidden;
    hidden.image = PixelBuffer::filled(8, 6, PixelColor {7, 7, 7, 255}.packed());
    art.frames[0].traces.emplace(art.layers[0].id, hidden);
    art.layers[0].isVisible = false;
    // Every frame counts.
    art.activeFrameIndex = 0;
    const std::vector<PixelColor> expected {{1, 2, 3, 128}, {9, 9, 9, 255}, {5, 5, 5, 255}};
    EXPECT_EQ(uniqueArtworkColors(art, ArtworkColorScan::maxColors), expected);

    ManualScheduler scheduler;
    ManualWorker worker;
    ArtworkColorScan scan(scheduler, worker);
    int applied = 0;
    bool busy = false;
    std::vector<PixelColor> got;
    const Artwork* shown = &art;
    const ArtworkColorScan::Target target {[&] { return shown; },
        [&](std::vector<PixelColor> c) { ++applied, got = std::move(c); }, [&] { return busy; }};
    const auto settle = [&] {
        scheduler.advance(ArtworkColorScan::delay);
        scheduler.runPending();
        worker.runAll();
        scheduler.runPending();
    };

    // A burst of edits: one scan, 0.35 s after the last.
    scan.schedule(target);
    scheduler.advance(0.2);
    scheduler.runPending();
    scan.schedule(target);
    scheduler.advance(0.2);
    scheduler.runPending();
    EXPECT_EQ(worker.pendingCount(), 0u);
    settle();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(got, expected);

    // A press within the wait, or before the result lands, drops the scan.
    scan.schedule(target);
    busy = true;
    settle();
    busy = false;
    scan.schedule(target);
    scheduler.advance(ArtworkColorScan::delay);
    scheduler.runPending();
    worker.runAll();
    busy = true;
    scheduler.runPending();
    busy = false;
    EXPECT_EQ(applied, 1);

    // A million pixels or more are never scanned; one row fewer is.
    for (auto [w, h, scans] : {std::tuple {1000, 1000, 0}, std::tuple {999, 1000, 1}}) {
        applied = 0;
        const Artwork sized = Artwork::make(w, h);
        shown = &sized;
        scan.schedule(target);
        settle();
        EXPECT_EQ(applied, scans) << w << "x" << h;
    }
    shown = &art;

    // Without memory for a frame's picture the scan gives up, on its
    // worker thread, instead of ending the program: the palette keeps what
    // it shows, and the next scan with memory back gathers the colours.
    applied = 0;
    scan.schedule(target);
    {
        const allocationFaults::Scope noMemory(64);
        settle();
    }
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(scan.isPending());
    scan.schedule(target);
    settle();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(got, expected);
}

// A scan that takes unchanged frames from what the last one learnt gives
// exactly what a scan of every frame gives, whatever the edit, and
// composites only the frames the edit reached.
TEST(ArtworkColorScanTest, FramesLearntBeforeGiveTheColoursOfAWholeScan)
{
    Artwork art = Artwork::make(8, 8);
    art.layers.push_back(ArtworkLayer::make("Top", 8, 8));
    for (int f = 1; f < 4; ++f) art.insertFrame(f, 100);
    for (int f = 0; f < 4; ++f) {
        art.activeFrameIndex = f;
        art.setPixel(0, f, 0, {std::uint8_t(10 * f), 1, 2, 255});
        art.setPixel(1, f, 1, {std::uint8_t(10 * f), 3, 4, 128});
        art.setPixel(1, 7, 7, {200, 200, 200, 255}); // in every frame: counted once
    }
    art.activeFrameIndex = 0;
    const GatheredArtworkColors first = gatherArtworkColors(art, ArtworkColorScan::maxColors);
    ASSERT_EQ(first.colors, uniqueArtworkColors(art, ArtworkColorScan::maxColors));
    EXPECT_EQ(first.compositedFrames, 4);

    struct Case {
        const char* name;
        std::function<void(Artwork&)> edit;
        int composited; // frames the edit reached
    };
    const Case cases[] {
        {"nothing", [](Artwork&) {}, 0},
        {"a pixel of frame 2", [](Artwork& a) { a.frames[2].trace(a.layers[0].id)->image.writePixel(3, 3, {9, 9, 9, 255}); }, 1},
        {"the colour every frame has, gone from frame 0",
            [](Artwork& a) { a.frames[0].trace(a.layers[1].id)->image.writePixel(7, 7, {0, 0, 0, 0}); }, 1},
        {"a layer hidden", [](Artwork& a) { a.layers[1].isVisible = false; }, 4},
        {"a layer's opacity", [](Artwork& a) { a.layers[0].opacity = 0.5; }, 4},
        {"a layer's blend mode", [](Artwork& a) { a.layers[1].blendMode = BlendMode::multiply; }, 4},
        {"an outline", [](Artwork& a) { a.layers[1].effects = {LayerEffect::make(LayerEffectType::outline)}; }, 4},
        {"a cel moved", [](Artwork& a) { a.frames[3].trace(a.layers[0].id)->position = {5, 0}; }, 1},
        {"a frame deleted", [](Artwork& a) { a.deleteFrame(1); }, 2},
        {"a frame inserted", [](Artwork& a) { a.insertFrame(0, 100); }, 5},
        {"the layers reordered", [](Artwork& a) { std::swap(a.layers[0], a.layers[1]); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork edited = art;
        c.edit(edited);
        const GatheredArtworkColors again = gatherArtworkColors(edited, ArtworkColorScan::maxColors, first.memo.get());
        EXPECT_EQ(again.colors, uniqueArtworkColors(edited, ArtworkColorScan::maxColors));
        EXPECT_EQ(again.compositedFrames, c.composited);
        EXPECT_EQ(again.signature == first.signature, c.composited == 0);
    }

    // Each frame's list is cut at the cap, and the whole still comes out
    // right: frame 1 repeats frame 0's thousand colours before its own, so
    // its first 2048 hold the 1048 the whole scan takes from it.
    Artwork many = Artwork::make(64, 64);
    many.insertFrame(1, 100);
    for (int k = 0; k < 64 * 64; ++k) {
        const PixelColor c = PixelColor::fromPacked(0xFF000000u | std::uint32_t(k));
        many.activeFrameIndex = 0;
        if (k < 1000) many.setPixel(0, k % 64, k / 64, c);
        many.activeFrameIndex = 1;
        many.setPixel(0, k % 64, k / 64, c);
    }
    const GatheredArtworkColors capped = gatherArtworkColors(many, 2048);
    ASSERT_EQ(capped.colors.size(), 2048u);
    Artwork firstChanged = many;
    firstChanged.frames[0].trace(many.layers[0].id)->image.writePixel(0, 0, {0, 0, 0, 0});
    const GatheredArtworkColors recapped = gatherArtworkColors(firstChanged, 2048, capped.memo.get());
    EXPECT_EQ(recapped.colors, uniqueArtworkColors(firstChanged, 2048));
    EXPECT_EQ(recapped.compositedFrames, 1);
    // What was learnt under another cap is not taken.
    EXPECT_EQ(gatherArtworkColors(many, 2000, capped.memo.get()).compositedFrames, 2);
}
