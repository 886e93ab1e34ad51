// What the replace-colour card shows before Replace: the colour grid, the
// count and the preview, and the preview queue's newest-only delivery.

#include "LayerCommandsTestSupport.h"

#include "base/ManualScheduler.h"
#include "commands/ReplaceColorPreview.h"
#include "history/BackgroundWorker.h"
#include "render/FlattenFrame.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

constexpr PixelColor red {200, 0, 0, 255}, faintRed {200, 0, 0, 100}, blue {0, 0, 200, 255};

// Layer A: a 4 × 4 cel, left half red, right half blue, one faint red pixel.
// Layer B: a 2 × 2 cel of red (the rest of its 4 × 4 area has no cel).
Artwork fixture()
{
    Artwork art = artworkWith({"A", "B"});
    Trace a;
    a.image = PixelBuffer(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) a.image.writePixel(x, y, x < 2 ? red : blue);
    a.image.writePixel(0, 0, faintRed);
    art.frames[0].traces[art.layers[0].id] = a;
    Trace b;
    b.image = PixelBuffer::filled(2, 2, red.packed());
    art.frames[0].traces[art.layers[1].id] = b;
    return art;
}

const ReplaceColorLayerTarget allVisible {ReplaceColorLayerTarget::Kind::allVisible, 0};

TEST(ReplaceColorPreview, GridColoursAreDistinctOpaqueOrderedAndCapped)
{
    Artwork art = fixture();
    const auto colors = replaceGridColors(art, {0, 1});
    EXPECT_EQ(colors, (std::vector {faintRed, red, blue})) << "red hues first; alpha alone makes a colour";
    EXPECT_EQ(replaceGridColors(art, {0, 1}, 2).size(), 2u);
    EXPECT_TRUE(replaceGridColors(art, {7}).empty());
    art.activeFrameIndex = 5;
    EXPECT_TRUE(replaceGridColors(art, {0}).empty());
    // Many colours: capped at the grid's limit.
    Artwork big = artworkWith({"Big"}, 1, 128, 64);
    Trace cel;
    cel.image = PixelBuffer(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) cel.image.writePixel(x, y, PixelColor {std::uint8_t(x), std::uint8_t(y), 7, 255});
    big.frames[0].traces[big.layers[0].id] = cel;
    EXPECT_EQ(replaceGridColors(big, {0}).size(), maxReplaceGridColors);
}

TEST(ReplaceColorPreview, CountIsWhatReplaceChanges)
{
    struct Case {
        PixelColor from;
        std::int64_t tolerance;
        ReplaceColorLayerTarget target;
    };
    const Case cases[] = {
        {red, 0, allVisible},
        {red, 0, ReplaceColorLayerTarget {}},
        {faintRed, 0, allVisible},
        {PixelColor {200, 0, 0, 101}, 0, allVisible}, // alpha alone differs: no match
        {PixelColor {128, 128, 128, 128}, 128, allVisible}, // everything, missing pixels too
        {PixelColor {}, 0, ReplaceColorLayerTarget::specific(1)}, // B's area outside its cel
        {red, 0, ReplaceColorLayerTarget::specific(9)},
    };
    for (const Case& c : cases) {
        LayerSession s;
        s.load(fixture());
        s.tools().activeLayerIndex.set(0);
        const ReplaceRequest request {c.from, PixelColor {1, 2, 3, 255}, c.tolerance, c.target, 0};
        ReplaceCountCache cache;
        const std::int64_t counted = cache.count(s.art(), request);
        const ReplacePreview preview = renderReplacePreview(s.art(), request);
        EXPECT_EQ(preview.affected, counted);
        // Replace itself changes exactly those pixels.
        const Artwork before = s.art();
        const bool changed = replaceColor(*s.session, request.from, request.to, request.tolerance, request.target);
        EXPECT_EQ(changed, counted > 0);
        std::int64_t differing = 0;
        for (const ArtworkLayer& layer : s.art().layers)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const Trace* now = s.art().frames[0].trace(layer.id);
                    const Trace* was = before.frames[0].trace(layer.id);
                    const auto at = [&](const Trace* t) {
                        return t && x < t->image.width() && y < t->image.height() ? t->image.pixelColor(x, y) : PixelColor {};
                    };
                    differing += at(now) != at(was);
                }
        EXPECT_EQ(differing, counted);
        // The preview is the compositor's frame of the replaced artwork.
        EXPECT_EQ(preview.rgba, flattenFrame(0, s.art()));
    }
    EXPECT_EQ(ReplaceCountCache().count(fixture(), {PixelColor {128, 128, 128, 128}, red, 128, allVisible, 0}), 32);
}

TEST(ReplaceColorPreview, OnlyTheNewestResultArrivesAndNothingAfterTheQueueIsGone)
{
    ManualWorker worker;
    ManualScheduler main;
    const Artwork art = fixture();
    std::vector<std::int64_t> shown;
    {
        ReplacePreviewQueue queue(worker, main);
        queue.schedule(art, {red, blue, 0, allVisible, 0}, [&](const ReplacePreview& p) { shown.push_back(p.affected); });
        queue.schedule(art, {blue, red, 0, allVisible, 0}, [&](const ReplacePreview& p) { shown.push_back(p.affected); });
        ASSERT_EQ(worker.pendingCount(), 2u);
        worker.run(1); // the second finishes first
        worker.run(0);
        main.runPending();
        EXPECT_EQ(shown, std::vector<std::int64_t> {8});
        queue.schedule(art, {red, blue, 0, allVisible, 0}, [&](const ReplacePreview& p) { shown.push_back(p.affected); });
    }
    // The dialog closed while its job waited: the job runs, nothing arrives.
    worker.runAll();
    main.runPending();
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
} // namespace ferno
