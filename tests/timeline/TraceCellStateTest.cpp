#include "timeline/TraceCellState.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

Trace celWithPixels(int w, int h, std::vector<std::pair<int, int>> opaque)
{
    Trace cel;
    cel.image = PixelBuffer(w, h);
    for (const auto& [x, y] : opaque) cel.image.writePixel(x, y, PixelColor {9, 9, 9, 255});
    return cel;
}

// Two layers over four frames; cels are put in by the tests.
Artwork grid()
{
    Artwork artwork = Artwork::make(64, 64);
    artwork.addLayer();
    artwork.frames.resize(4);
    for (std::size_t i = 0; i < 4; ++i) artwork.frames[i].duration = 100 + std::int64_t(i);
    return artwork;
}

TEST(TraceCellState, AnyVisiblePixelIsContentAtAnySize)
{
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> opaque;
        bool content;
    };
    std::vector<std::pair<int, int>> oddColumn; // a 1-px line on column 3 of a 32 x 32 cel
    for (int y = 0; y < 32; ++y) oddColumn.emplace_back(3, y);
    const Case cases[] = {
        {32, 32, oddColumn, true}, {64, 64, {{1, 1}}, true}, {64, 64, {{63, 63}}, true}, {64, 64, {}, false},
        {1, 1, {{0, 0}}, true}, {1, 1, {}, false}, {300, 5, {{299, 4}}, true}, // the last column of a partial tile
        {200, 200, {{131, 197}}, true}, // a lone pixel in the last row of tiles
    };
    for (const Case& c : cases) {
        const Trace cel = celWithPixels(c.w, c.h, c.opaque);
        EXPECT_EQ(celHasContent(&cel), c.content) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(celHasContent(nullptr));

    // A pixel of alpha 0 with colour bytes is not content.
    Trace clear;
    clear.image = PixelBuffer(16, 16);
    clear.image.writePixel(5, 5, PixelColor {255, 0, 0, 0});
    EXPECT_FALSE(celHasContent(&clear));
}

TEST(TraceCellState, TheCacheAnswersByPictureAndSeesAnEdit)
{
    Artwork artwork = grid();
    const Uuid layer = artwork.layers[0].id;
    Trace cel = celWithPixels(32, 32, {});
    artwork.frames[2].traces[layer] = cel;
    CelContentCache contents;
    EXPECT_FALSE(traceCellState(artwork, 0, 2, contents).hasContent);
    Trace& stored = artwork.frames[2].traces[layer];
    for (int y = 0; y < 32; ++y) stored.image.writePixel(3, y, PixelColor {1, 2, 3, 255});
    stored.image.advanceGeneration();
    EXPECT_TRUE(traceCellState(artwork, 0, 2, contents).hasContent);
}

TEST(TraceCellState, EmptyTilesMeanNoContentWhateverTheFlatBytesHold)
{
    Trace cel;
    cel.image = PixelBuffer(8, 8);
    // Flat bytes written without bringing the tiles along: the tiles say empty.
    for (std::uint8_t& byte : cel.image.mutablePixels()) byte = 255;
    ASSERT_EQ(cel.image.nonEmptyTileCount(), 0u);
    EXPECT_FALSE(celHasContent(&cel));
    cel.image.remakeTilesFromPixels();
    EXPECT_TRUE(celHasContent(&cel));
}

TEST(TraceCellState, OutOfRangeIndicesGiveTheEmptyState)
{
    const Artwork artwork = grid();
    for (const auto& [layer, frame] : std::vector<std::pair<int, int>> {{-1, 0}, {2, 0}, {0, -1}, {0, 4}})
        EXPECT_EQ(traceCellState(artwork, layer, frame), TraceCellState {}) << layer << "," << frame;
    EXPECT_EQ(traceCellState(artwork, 1, 2).frameDuration, 102);
}

TEST(TraceCellState, LinkFlagsTowardsNeighbours)
{
    Artwork artwork = grid();
    const Uuid layer = artwork.layers[0].id;
    const Uuid content = Uuid::random();
    Trace a = celWithPixels(4, 4, {}); // frame 0: content id
    a.traceContentID = content;
    Trace b = celWithPixels(4, 4, {}); // frame 1: same content id
    b.traceContentID = content;
    Trace c = celWithPixels(4, 4, {}); // frame 2: shared copy of b
    c.isShared = true;
    c.sharedSourceID = b.id;
    Trace d = b; // frame 3: equal pixels, no link, own id
    d.id = Uuid::random();
    d.traceContentID.reset();
    artwork.frames[0].traces[layer] = a;
    artwork.frames[1].traces[layer] = b;
    artwork.frames[2].traces[layer] = c;
    artwork.frames[3].traces[layer] = d;

    const TraceCellState s0 = traceCellState(artwork, 0, 0);
    EXPECT_TRUE(s0.isLinkedTrace);
    EXPECT_FALSE(s0.isLinkedToPrevious); // frame 0 has none
    EXPECT_TRUE(s0.isLinkedToNext);
    const TraceCellState s1 = traceCellState(artwork, 0, 1);
    EXPECT_TRUE(s1.isLinkedToPrevious);
    // c is a copy of b, but b's content identity groups it with a: a stroke
    // on c never reaches b, so they are not shown linked.
    EXPECT_FALSE(s1.isLinkedToNext);
    EXPECT_FALSE(traceCellState(artwork, 0, 2).isLinkedToPrevious);
    EXPECT_FALSE(traceCellState(artwork, 0, 2).isLinkedToNext); // equal pixels do not link
    EXPECT_FALSE(traceCellState(artwork, 0, 3).isLinkedTrace);
    EXPECT_FALSE(traceCellState(artwork, 0, 3).isLinkedToNext); // the last frame has none

    // A content id alone, without a linked neighbour.
    artwork.frames[3].traces[layer].traceContentID = Uuid::random();
    const TraceCellState alone = traceCellState(artwork, 0, 3);
    EXPECT_TRUE(alone.isLinkedTrace);
    EXPECT_FALSE(alone.isLinkedToPrevious);
    EXPECT_FALSE(alone.isLinkedToNext);
}

TEST(TraceCellState, LinkRuleTable)
{
    const Uuid source = Uuid::random();
    const Uuid content = Uuid::random();
    Trace plain;
    Trace plainTwo;
    Trace sharedA;
    sharedA.isShared = true;
    sharedA.sharedSourceID = source;
    Trace sharedB = sharedA;
    sharedB.id = Uuid::random();
    Trace sourceCel;
    sourceCel.id = source;
    Trace sharedWithoutSource;
    sharedWithoutSource.isShared = true;
    Trace sharedWithoutSourceTwo = sharedWithoutSource;
    sharedWithoutSourceTwo.id = Uuid::random();
    Trace withContent;
    withContent.traceContentID = content;
    Trace withContentTwo = withContent;
    withContentTwo.id = Uuid::random();

    struct Case {
        const Trace* a;
        const Trace* b;
        bool linked;
        const char* what;
    };
    const Case cases[] = {
        {&plain, nullptr, false, "absent cel"},
        {&plain, &plainTwo, false, "two plain cels"},
        {&withContent, &withContentTwo, true, "same content id"},
        {&sharedA, &sharedB, true, "two shared copies of one source"},
        {&sharedA, &sourceCel, true, "shared copy and its source"},
        {&sourceCel, &sharedA, true, "source and its shared copy"},
        {&sharedWithoutSource, &sharedWithoutSourceTwo, true, "two absent roots are equal"},
        {&sharedA, &plain, false, "shared copy of another cel"},
    };
    for (const Case& c : cases) EXPECT_EQ(tracesAreLinked(c.a, c.b), c.linked) << c.what;
}

TEST(TraceCellState, EffectsAndLayerLinkComeFromTheLayer)
{
    Artwork artwork = grid();
    const Uuid layer = artwork.layers[0].id;
    Trace cel = celWithPixels(4, 4, {});
    cel.effects = LayerEffectList(std::vector<LayerEffect> {LayerEffect {}});
    artwork.frames[0].traces[layer] = cel;
    EXPECT_FALSE(traceCellState(artwork, 0, 0).hasEffects); // the cel's own list is not read
    artwork.layers[0].effects.push_back(LayerEffect {});
    artwork.frames[0].traces[layer].effects = LayerEffectList();
    artwork.layers[0].isAutoLink = true;
    EXPECT_TRUE(traceCellState(artwork, 0, 0).hasEffects);
    EXPECT_FALSE(traceCellState(artwork, 0, 0).isLayerLinked);
    artwork.layers[0].isLinked = true;
    EXPECT_TRUE(traceCellState(artwork, 0, 0).isLayerLinked);
}

TEST(TraceCellState, GroupsWithAtLeastTwoTraces)
{
    const std::map<int, std::vector<int>> groups {{1, {4, 2}}, {3, {0}}, {5, {}}, {6, {1, 1, 9}}};
    const std::map<int, std::vector<int>> kept {{1, {4, 2}}, {6, {1, 1, 9}}};
    EXPECT_EQ(groupsWithAtLeastTwoTraces(groups), kept);
}

} // namespace
} // namespace ferno
