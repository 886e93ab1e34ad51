#include "canvas/overlays/OnionSkins.h"

#include "render/Compositor.h"
#include "render/LayerStack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>

namespace ferno {
namespace {

// n frames of a w x h artwork with one layer; frame f's cel holds colour c(f) at (0, 0).
Artwork animation(int frames, int w = 4, int h = 4)
{
    Artwork art = Artwork::make(w, h);
    art.frames.resize(std::size_t(frames));
    for (int f = 0; f < frames; ++f) {
        Trace cel;
        cel.image = PixelBuffer(w, h);
        cel.image.writePixel(0, 0, PixelColor {std::uint8_t(10 * f), 20, 30, 255});
        art.frames[std::size_t(f)].traces.emplace(art.layers[0].id, std::move(cel));
    }
    return art;
}

Cycle label(std::int64_t lower, std::int64_t upper)
{
    Cycle c;
    c.frameRange = {lower, upper};
    return c;
}

using Chosen = std::vector<std::pair<int, OnionSide>>;
constexpr OnionSide P = OnionSide::previous;
constexpr OnionSide N = OnionSide::next;

TEST(OnionSkins, ChoosesFramesAroundTheActiveOneWithAndWithoutLabelWrap)
{
    struct Case {
        const char* what;
        int frames, active, prev, next;
        bool loop;
        std::vector<Cycle> cycles;
        Chosen expected;
    };
    const std::vector<Case> cases {
        {"a single frame shows nothing", 1, 0, 2, 2, false, {}, {}},
        {"both counts 0 show nothing", 5, 2, 0, 0, false, {}, {}},
        {"nearest first, previous before next", 5, 2, 2, 2, false, {}, {{1, P}, {3, N}, {0, P}, {4, N}}},
        {"no previous frame at frame 0 without wrap", 5, 0, 1, 1, false, {}, {{1, N}}},
        {"frame 0 wraps to the end of its label", 5, 0, 1, 1, true, {label(0, 3)}, {{3, P}, {1, N}}},
        {"frame in no label wraps over the animation", 5, 0, 1, 1, true, {label(2, 4)}, {{4, P}, {1, N}}},
        {"next wraps to the label start", 5, 3, 0, 2, true, {label(0, 3)}, {{0, N}, {1, N}}},
        {"the first label holding the frame wins", 6, 1, 0, 1, true, {label(0, 1), label(1, 5)}, {{0, N}}},
        {"the wrap is applied once", 3, 0, 3, 0, true, {label(0, 1)}, {{1, P}, {0, P}}},
        {"a wrapped frame beyond the animation is dropped", 5, 4, 0, 1, true, {label(2, 10)}, {}},
        {"the counts are bounded by the frames", 3, 1, 1000000, 0, false, {}, {{0, P}}},
        {"a wrap reaches past the frame count", 4, 3, 5, 0, true, {}, {{2, P}, {1, P}, {0, P}, {3, P}, {2, P}}},
        {"a huge count with the wrap stays bounded", 2, 1, 1000000, 0, true, {}, {{0, P}, {1, P}, {0, P}}},
    };
    for (const Case& c : cases) {
        Artwork art = animation(c.frames);
        art.activeFrameIndex = c.active;
        art.cycles = c.cycles;
        OnionSettings s;
        s.prevFrames = c.prev;
        s.nextFrames = c.next;
        s.loopLabel = c.loop;
        s.opacityBase = 0.5;
        s.opacityStep = 1.0;
        Chosen got;
        for (const OnionEntry& e : onionEntries(art, s)) got.emplace_back(e.frameIdx, e.side);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(OnionSkins, OpacityDecaysPerStepAndStopsAtOnePercent)
{
    Artwork art = animation(20);
    art.activeFrameIndex = 19;
    OnionSettings s;
    s.prevFrames = 10;
    s.nextFrames = 0;
    s.opacityBase = 0.5;
    s.opacityStep = 0.5;
    std::vector<double> opacities;
    for (const OnionEntry& e : onionEntries(art, s)) opacities.push_back(e.opacity);
    EXPECT_EQ(opacities, (std::vector<double> {0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625}));

    // A step that stays put fades nothing; a base at 1 % shows nothing.
    s.opacityStep = 1.0;
    EXPECT_EQ(onionEntries(art, s).size(), 10u);
    s.opacityBase = 0.01;
    EXPECT_TRUE(onionEntries(art, s).empty());
}

TEST(OnionSkins, LooksTintTheFrameOrFlattenIt)
{
    Artwork art = animation(3, 2, 1);
    art.frames[0].traces.begin()->second.image.writePixel(0, 0, PixelColor {200, 100, 50, 255});
    art.frames[0].traces.begin()->second.image.writePixel(1, 0, PixelColor {10, 20, 30, 128});
    art.activeFrameIndex = 1;
    OnionSettings s;
    s.prevFrames = 1;
    s.nextFrames = 1;

    struct Case {
        OnionSkinType type;
        int frame;
        PixelColor opaque, half; // expected at (0, 0) and (1, 0)
        bool tinted;
    };
    // Tint: 45 % of the pixel plus 55 % of red (255, 59, 48) or cyan (50, 173, 230).
    const std::vector<Case> cases {
        {OnionSkinType::merge, 0, {200, 100, 50, 255}, {10, 20, 30, 128}, false},
        {OnionSkinType::tint, 0, {230, 77, 49, 255}, {145, 41, 40, 128}, true},
        {OnionSkinType::silhouette, 0, {255, 59, 48, 255}, {255, 59, 48, 128}, true},
        {OnionSkinType::silhouette, 2, {50, 173, 230, 255}, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        s.type = c.type;
        const auto entries = onionEntries(art, s);
        ASSERT_EQ(entries.size(), 2u);
        const OnionEntry& e = entries[c.frame == 0 ? 0 : 1];
        ASSERT_EQ(e.frameIdx, c.frame);
        EXPECT_EQ(e.tint.has_value(), c.tinted);
        const PixelBuffer picture = onionFramePicture(art, onionFrameKey(art, s, e));
        EXPECT_EQ(picture.pixelColor(0, 0), c.opaque) << int(c.type);
        EXPECT_EQ(picture.pixelColor(1, 0), c.half) << int(c.type);
    }
}

TEST(OnionSkins, DrawsOnlyVisibleNonBackgroundCelsAtLayerOpacity)
{
    Artwork art = animation(2, 1, 1);
    art.activeFrameIndex = 1;
    auto addLayer = [&](auto setUp) {
        ArtworkLayer layer = ArtworkLayer::make("L", 1, 1);
        setUp(layer);
        Trace cel;
        cel.image = PixelBuffer::filled(1, 1, PixelColor {0, 0, 255, 255}.packed());
        art.frames[0].traces.emplace(layer.id, std::move(cel));
        art.layers.push_back(layer);
        return layer.id;
    };
    const Uuid background = addLayer([](ArtworkLayer& l) { l.isBackground = true; });
    const Uuid hidden = addLayer([](ArtworkLayer& l) { l.isVisible = false; });
    ArtworkLayer group = ArtworkLayer::make("G", 1, 1);
    group.isGroup = true;
    group.isVisible = false;
    art.layers.push_back(group);
    const Uuid inHiddenGroup = addLayer([&](ArtworkLayer& l) { l.parentGroupId = group.id; });
    // Two groups naming each other: the walk stops rather than spinning.
    ArtworkLayer loopA = ArtworkLayer::make("A", 1, 1), loopB = ArtworkLayer::make("B", 1, 1);
    loopA.isGroup = loopB.isGroup = true;
    loopA.parentGroupId = loopB.id;
    loopB.parentGroupId = loopA.id;
    art.layers.push_back(loopA);
    art.layers.push_back(loopB);
    const Uuid inLoop = addLayer([&](ArtworkLayer& l) {
        l.parentGroupId = loopA.id;
        l.opacity = 0.5;
    });

    OnionSettings s;
    s.prevFrames = 1;
    s.nextFrames = 0;
    s.type = OnionSkinType::merge;
    const auto entries = onionEntries(art, s);
    ASSERT_EQ(entries.size(), 1u);
    const auto key = onionFrameKey(art, s, entries[0]);
    std::vector<Uuid> drawn;
    for (const auto& cel : key.cels) drawn.push_back(cel.layerID);
    EXPECT_EQ(drawn, (std::vector<Uuid> {art.layers[0].id, inLoop}));
    (void)background, (void)hidden, (void)inHiddenGroup;

    // The first layer's red-ish pixel under the looped layer's blue at half opacity.
    const PixelColor px = onionFramePicture(art, key).pixelColor(0, 0);
    EXPECT_EQ(px.a, 255);
    EXPECT_NEAR(px.b, 128 + 15, 2);

    // Only the active layer, and nothing without one.
    s.currentLayerOnly = true;
    art.activeLayerIndex = int(art.layers.size()) - 1;
    EXPECT_EQ(onionFrameKey(art, s, entries[0]).cels.size(), 1u);
    art.activeLayerIndex.reset();
    EXPECT_TRUE(onionFrameKey(art, s, entries[0]).cels.empty());
    s.type = OnionSkinType::tint;
    OnionSkinRenderer renderer;
    const PixelBuffer* picture = renderer.picture(art, s);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixel(0, 0), 0u); // a wash over an empty frame leaves it empty
}

// A sky under a moving dot, over three frames: the sky linked in every
// frame, a still cloud copied from frame to frame (one shared picture, or
// equal pixels of its own), a hill that changes in the last frame. Skins of
// the neighbours show the dot and the changed hill, never what the active
// frame shows again in the same place.
TEST(OnionSkins, CelsTheActiveFrameSharesAreNotSkinned)
{
    const int w = 6, h = 4;
    Artwork art = animation(3, w, h);
    const Uuid dot = art.layers[0].id;
    for (int f = 0; f < 3; ++f) {
        Trace& cel = art.frames[std::size_t(f)].traces.at(dot);
        cel.image = PixelBuffer(w, h);
        cel.image.writePixel(f, 3, PixelColor {255, 0, 0, 255});
    }
    const auto addLayer = [&](const char* name, const std::function<Trace(int)>& celOf) {
        ArtworkLayer layer = ArtworkLayer::make(name, w, h);
        art.layers.insert(art.layers.end() - 1, layer);
        for (int f = 0; f < 3; ++f) art.frames[std::size_t(f)].traces.emplace(layer.id, celOf(f));
        return layer.id;
    };
    const Uuid link = Uuid::random();
    addLayer("sky", [&](int) {
        Trace cel;
        cel.image = PixelBuffer::filled(w, h, PixelColor {120, 200, 255, 255}.packed());
        cel.traceContentID = link;
        return cel;
    });
    const PixelBuffer cloud = PixelBuffer::filled(2, 1, PixelColor {255, 255, 255, 255}.packed());
    addLayer("cloud", [&](int f) {
        Trace cel;
        cel.image = f == 2 ? PixelBuffer::filled(2, 1, PixelColor {255, 255, 255, 255}.packed()) : cloud;
        cel.position = {3, 0};
        return cel;
    });
    const Uuid hill = addLayer("hill", [&](int f) {
        Trace cel;
        cel.image = PixelBuffer(w, h);
        cel.image.writePixel(5, f == 2 ? 1 : 2, PixelColor {0, 160, 0, 255});
        return cel;
    });
    art.activeFrameIndex = 1;
    art.activeLayerIndex = 3;

    OnionSettings s;
    s.prevFrames = 1;
    s.nextFrames = 1;
    s.type = OnionSkinType::merge;
    const auto entries = onionEntries(art, s);
    ASSERT_EQ(entries.size(), 2u);
    const auto drawn = [&](const OnionEntry& e) {
        std::vector<Uuid> ids;
        for (const auto& cel : onionFrameKey(art, s, e).cels) ids.push_back(cel.layerID);
        return ids;
    };
    EXPECT_EQ(drawn(entries[0]), (std::vector<Uuid> {dot})); // frame 0
    EXPECT_EQ(drawn(entries[1]), (std::vector<Uuid> {hill, dot})); // frame 2

    // The combined skin: the neighbours' dots and frame 2's hill, nothing else.
    OnionSkinRenderer renderer;
    const PixelBuffer* picture = renderer.picture(art, s);
    ASSERT_NE(picture, nullptr);
    std::vector<std::pair<int, int>> inked;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture->pixelColor(x, y).a != 0) inked.push_back({x, y});
    EXPECT_EQ(inked, (std::vector<std::pair<int, int>> {{5, 1}, {0, 3}, {2, 3}}));

    // Unlinked, the sky's equal pictures still are the active frame's.
    for (auto& frame : art.frames) frame.traces.at(art.layers[0].id).traceContentID.reset();
    EXPECT_EQ(drawn(entries[0]), (std::vector<Uuid> {dot}));
}

TEST(OnionSkins, CacheIsBoundedByBytesAndDropsTheLeastRecentlyUsed)
{
    const PixelBuffer picture = PixelBuffer::filled(8, 8, 0xff0000ffu);
    const std::size_t one = OnionImageCache::bytesOf(picture);
    EXPECT_EQ(one, 2u * 8u * 8u * 4u); // its flat array and one tile of 8 rows of 8 pixels
    OnionImageCache cache(2 * one);
    auto key = [](int frame) {
        OnionImageCache::Key k;
        k.frameIndex = frame;
        return k;
    };
    cache.insert(key(0), picture);
    cache.insert(key(1), picture);
    EXPECT_NE(cache.find(key(0)), nullptr); // 0 is now the most recent
    cache.insert(key(2), picture);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_LE(cache.byteCount(), cache.byteLimit());
    EXPECT_EQ(cache.find(key(1)), nullptr);
    EXPECT_NE(cache.find(key(0)), nullptr);
    EXPECT_NE(cache.find(key(2)), nullptr);
    // Storing a key again replaces its picture and counts it once.
    cache.insert(key(2), picture);
    EXPECT_EQ(cache.byteCount(), 2 * one);
    // A picture larger than the whole budget is not kept and evicts nothing.
    cache.insert(key(3), PixelBuffer::filled(128, 128, 0xff0000ffu));
    EXPECT_EQ(cache.find(key(3)), nullptr);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(OnionSkins, RendererReusesFramePicturesUntilACelChanges)
{
    Artwork art = animation(5);
    art.activeFrameIndex = 2;
    OnionSettings s; // 2 before, 2 after
    OnionSkinRenderer renderer;
    ASSERT_NE(renderer.picture(art, s), nullptr);
    EXPECT_EQ(renderer.framesMade(), 4u);
    const auto generation = renderer.generation();

    // A redraw of the same animation makes nothing.
    renderer.picture(art, s);
    EXPECT_EQ(renderer.framesMade(), 4u);
    EXPECT_EQ(renderer.generation(), generation);

    // Moving on one frame needs one new neighbour (frame 2); the others are cached.
    art.activeFrameIndex = 3;
    renderer.picture(art, s);
    EXPECT_EQ(renderer.framesMade(), 5u);
    EXPECT_NE(renderer.generation(), generation);

    // Editing a shown cel remakes that frame alone.
    PixelBuffer& image = art.frames[4].traces.begin()->second.image;
    image.writePixel(1, 1, PixelColor {9, 9, 9, 255});
    image.advanceGeneration();
    const PixelBuffer* picture = renderer.picture(art, s);
    EXPECT_EQ(renderer.framesMade(), 6u);
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->pixelColor(1, 1).a, 0);

    // One frame: nothing to show.
    art.frames.resize(1);
    art.activeFrameIndex = 0;
    EXPECT_EQ(renderer.picture(art, s), nullptr);
}

TEST(OnionSkins, CombinedPictureFadesEachFrameByItsOpacity)
{
    Artwork art = animation(3, 1, 1);
    art.activeFrameIndex = 1;
    OnionSettings s;
    s.prevFrames = 1;
    s.nextFrames = 0;
    s.type = OnionSkinType::merge;
    s.opacityBase = 0.5;
    OnionSkinRenderer renderer;
    const PixelBuffer* picture = renderer.picture(art, s);
    ASSERT_NE(picture, nullptr);
    const PixelColor px = picture->pixelColor(0, 0);
    EXPECT_EQ((std::array<int, 3> {px.r, px.g, px.b}), (std::array<int, 3> {0, 20, 30}));
    EXPECT_NEAR(px.a, 128, 1);
}

// Behind, each layer's skins are laid right under its own cel and over the
// layers below it, also where the layer has no cel in the shown frame; in
// front, one piece over every layer. A layer whose skins stay keeps its picture.
TEST(OnionSkins, PiecesLieUnderTheirLayerBehindAndOverEveryLayerInFront)
{
    // Layers bottom to top: ground (the same cel in every frame), mid (a
    // dot in frames 0 and 2 only), top (a dot moving right); frame 1 shown.
    Artwork art = animation(3, 8, 8);
    art.layers[0].name = "ground";
    ArtworkLayer mid = ArtworkLayer::make("mid", 8, 8);
    ArtworkLayer top = ArtworkLayer::make("top", 8, 8);
    const PixelBuffer sheet = PixelBuffer::filled(8, 8, PixelColor {0, 0, 255, 255}.packed());
    for (int f = 0; f < 3; ++f) {
        Frame& frame = art.frames[std::size_t(f)];
        frame.traces[art.layers[0].id].image = sheet;
        if (f != 1) {
            Trace cel;
            cel.image = PixelBuffer(2, 2);
            cel.image.writePixel(0, 0, PixelColor {0, 255, 0, 255});
            cel.position = {double(1 + f), 5};
            frame.traces.emplace(mid.id, std::move(cel));
        }
        Trace cel;
        cel.image = PixelBuffer(8, 8);
        cel.image.writePixel(2 * f, 2, PixelColor {255, 255, 255, 255});
        frame.traces.emplace(top.id, std::move(cel));
    }
    art.layers.push_back(mid);
    art.layers.push_back(top);
    art.activeFrameIndex = 1;
    OnionSettings s;
    s.prevFrames = s.nextFrames = 1;

    OnionSkinRenderer renderer;
    const std::vector<OnionSkinPiece> pieces = renderer.pieces(art, s, OnionSkinPosition::behind);
    ASSERT_EQ(pieces.size(), 2u) << "the shared ground has none";
    EXPECT_EQ(pieces[0].belowLayer, mid.id);
    EXPECT_EQ(pieces[1].belowLayer, top.id);
    // Over the cels' bounds only: mid's cels at (1, 5) and (3, 5), 2 x 2 each.
    EXPECT_EQ((std::tuple {pieces[0].x, pieces[0].y, pieces[0].picture.width(), pieces[0].picture.height()}),
        (std::tuple {1, 5, 4, 2}));
    EXPECT_GT(pieces[0].picture.pixelColor(0, 0).a, 0);
    EXPECT_GT(pieces[0].picture.pixelColor(2, 0).a, 0);

    LayerStack stack = buildLayerStack(art, 1);
    ASSERT_EQ(stack.entries.size(), 2u) << "mid has no cel in frame 1";
    const std::uint64_t plain = stack.signature;
    layOnionSkins(stack, art, pieces, renderer.piecesGeneration());
    ASSERT_EQ(stack.entries.size(), 4u);
    EXPECT_EQ(stack.entries[0].id, art.layers[0].id);
    EXPECT_TRUE(stack.entries[1].isOnionSkin && stack.entries[2].isOnionSkin);
    EXPECT_EQ(stack.entries[3].id, top.id);
    EXPECT_EQ(stack.entry(top.id), &stack.entries[3]) << "the layer's own entry is still the one its id finds";
    EXPECT_NE(stack.signature, plain);
    // Only the canvas draws them: elsewhere the frame is its own picture.
    EXPECT_EQ(compositeStack(stack), compositeFrame(art, 1));
    const std::vector<std::uint8_t> shown = compositeStack(stack, {.drawOnionSkins = true});
    EXPECT_NE(shown, compositeFrame(art, 1));
    auto pixel = [&](const std::vector<std::uint8_t>& px, int x, int y) {
        return std::vector<std::uint8_t>(px.begin() + (y * 8 + x) * 4, px.begin() + (y * 8 + x) * 4 + 4);
    };
    EXPECT_EQ(pixel(shown, 2, 2), pixel(compositeFrame(art, 1), 2, 2)) << "the shown dot over its skins";
    EXPECT_NE(pixel(shown, 0, 2), pixel(compositeFrame(art, 1), 0, 2)) << "the previous dot over the ground";

    // Another dot on frame 2's top cel: mid's piece is kept as it was.
    PixelBuffer& next = art.frames[2].trace(top.id)->image;
    next.writePixel(7, 7, PixelColor {255, 255, 255, 255});
    next.advanceGeneration();
    const std::uint64_t generation = renderer.piecesGeneration();
    const std::vector<OnionSkinPiece>& again = renderer.pieces(art, s, OnionSkinPosition::behind);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(again[0].picture.sharesTileListWith(pieces[0].picture));
    EXPECT_FALSE(again[1].picture.sharesTileListWith(pieces[1].picture));
    EXPECT_NE(renderer.piecesGeneration(), generation);

    // In front: one piece over every layer, the frames' picture.
    const std::vector<OnionSkinPiece> front = renderer.pieces(art, s, OnionSkinPosition::infront);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_FALSE(front[0].belowLayer);
    EXPECT_EQ(front[0].picture.width(), 8);
    LayerStack over = buildLayerStack(art, 1);
    layOnionSkins(over, art, front, renderer.piecesGeneration());
    ASSERT_EQ(over.entries.size(), 3u);
    EXPECT_TRUE(over.entries.back().isOnionSkin);
}

} // namespace
} // namespace ferno
