#include "canvas/LayerThumbnails.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ferno {
namespace {

TEST(LayerThumbnails, DimensionsReduceByAWholeStep)
{
    const struct {
        int w, h;
        ThumbnailDimensions expected;
    } cases[] = {
        {512, 256, {6, 85, 42}},
        {96, 96, {1, 96, 96}},
        {1, 1000, {11, 1, 90}},
        {97, 10, {2, 48, 5}},
        {4096, 4096, {43, 95, 95}},
        {1, 1, {1, 1, 1}},
        {0, 0, {1, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(thumbnailDimensions(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

std::vector<std::uint8_t> numbered(int w, int h)
{
    // Each pixel's red byte is its index, so the sampled source shows.
    std::vector<std::uint8_t> bytes(std::size_t(w * h) * 4, 255);
    for (int i = 0; i < w * h; ++i) bytes[std::size_t(i) * 4] = std::uint8_t(i);
    return bytes;
}

std::vector<int> reds(const std::vector<std::uint8_t>& bytes)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < bytes.size(); i += 4) out.push_back(bytes[i]);
    return out;
}

TEST(LayerThumbnails, NearestNeighbourSamplesTheTopLeftRule)
{
    // 4 x 2 down to 2 x 1: columns 0 and 2 of row 0.
    EXPECT_EQ(reds(nearestNeighborResize(numbered(4, 2), 4, 2, 2, 1)), (std::vector<int> {0, 2}));
    // 3 x 1 up to 5 x 1: 3/5 * x truncated = 0, 0, 1, 1, 2.
    EXPECT_EQ(reds(nearestNeighborResize(numbered(3, 1), 3, 1, 5, 1)), (std::vector<int> {0, 0, 1, 1, 2}));
    // Same size: the source as it is.
    const auto source = numbered(3, 3);
    EXPECT_EQ(nearestNeighborResize(source, 3, 3, 3, 3), source);
    // A short source reads as transparent where bytes are missing; no size, no pixels.
    const auto shortSource = std::vector<std::uint8_t>(4, 9);
    EXPECT_EQ(nearestNeighborResize(shortSource, 2, 2, 1, 2), (std::vector<std::uint8_t> {9, 9, 9, 9, 0, 0, 0, 0}));
    EXPECT_TRUE(nearestNeighborResize(source, 3, 3, 0, 2).empty());
}

TEST(LayerThumbnails, CacheDropsTheLeastRecentlyUsed)
{
    LayerThumbnailCache cache;
    const auto key = [](int i) { return LayerThumbnailKey {std::uint64_t(i), 0, 0, 0, 8, 8}; };
    for (int i = 0; i < int(LayerThumbnailCache::capacity); ++i) cache.store(key(i), {1, 1, nullptr});
    ASSERT_TRUE(cache.find(key(0))); // now the most recent
    cache.store(key(1000), {1, 1, nullptr});
    EXPECT_EQ(cache.size(), LayerThumbnailCache::capacity);
    EXPECT_TRUE(cache.contains(key(0)));
    EXPECT_FALSE(cache.contains(key(1))) << "the oldest untouched entry goes";
    EXPECT_TRUE(cache.contains(key(1000)));
}

Trace celOf(int w, int h, Point at = {})
{
    Trace cel;
    cel.image = PixelBuffer(w, h);
    cel.position = at;
    return cel;
}

TEST(LayerThumbnails, KeyFollowsThePictureNotTheLayer)
{
    // Two new cels of one size (other frames, or a cel made anew) never share a key.
    const Trace a = celOf(8, 8);
    const Trace b = celOf(8, 8);
    EXPECT_NE(layerThumbnailKey(a, 8, 8), layerThumbnailKey(b, 8, 8));

    // A copy shares its picture's key until one side writes; the writer
    // gets a new id, the untouched side keeps its own.
    Trace copy = a;
    EXPECT_EQ(layerThumbnailKey(copy, 8, 8), layerThumbnailKey(a, 8, 8));
    copy.image.writePixel(1, 1, PixelColor {1, 2, 3, 255});
    copy.image.advanceGeneration();
    EXPECT_NE(copy.image.bufferId(), a.image.bufferId());

    // Undo hands back a snapshot taken before a stroke: drawn on again it
    // reaches the same generation as the undone stroke, with other pixels,
    // and must not meet that stroke's key.
    Trace live = celOf(8, 8);
    Trace snapshot = live;
    live.image.writePixel(1, 1, PixelColor {1, 2, 3, 255});
    live.image.advanceGeneration();
    Trace undone = snapshot;
    snapshot = Trace();
    undone.image.writePixel(5, 5, PixelColor {9, 9, 9, 255});
    undone.image.advanceGeneration();
    EXPECT_EQ(undone.image.generation(), live.image.generation());
    EXPECT_NE(layerThumbnailKey(undone, 8, 8), layerThumbnailKey(live, 8, 8));

    // Moving the cel or resizing the layer is a new thumbnail.
    Trace moved = a;
    moved.position = {2, 0};
    EXPECT_NE(layerThumbnailKey(moved, 8, 8), layerThumbnailKey(a, 8, 8));
    EXPECT_NE(layerThumbnailKey(a, 16, 8), layerThumbnailKey(a, 8, 8));
}

TEST(LayerThumbnails, ReadsTheCelThroughItsOwnSizeAndPlace)
{
    // A 2 x 2 opaque cel at (2, 1) in a 4 x 4 layer: the thumbnail (4 x 4,
    // step 1) is opaque exactly there and transparent elsewhere, even
    // though the cel's buffer is smaller than the layer.
    Trace cel = celOf(2, 2, {2, 1});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) cel.image.writePixel(x, y, PixelColor {std::uint8_t(10 * (y * 2 + x)), 0, 0, 255});
    LayerThumbnailCache cache;
    const LayerThumbnail thumb = layerThumbnail(&cel, 4, 4, cache);
    ASSERT_EQ(std::tie(thumb.width, thumb.height), std::make_tuple(4, 4));
    std::string alpha;
    for (int i = 0; i < 16; ++i) alpha += (*thumb.pixels)[std::size_t(i) * 4 + 3] ? '#' : '.';
    EXPECT_EQ(alpha, "......##..##....");
    EXPECT_EQ((*thumb.pixels)[(2 * 4 + 3) * 4], 30) << "cel pixel (1, 1) lands on layer pixel (3, 2)";

    // Served from the cache the second time: the very same pixels.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(layerThumbnail(&cel, 4, 4, cache).pixels, thumb.pixels);

    // No cel: transparent, nothing cached.
    const LayerThumbnail none = layerThumbnail(nullptr, 512, 256, cache);
    EXPECT_EQ(std::tie(none.width, none.height), std::make_tuple(85, 42));
    EXPECT_EQ(cache.size(), 1u);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// A text layer has no cels: its row shows the drawn text, and an edit of
// the text shows at once.
TEST(LayerThumbnails, ATextLayerRowShowsItsDrawnText)
{
    Artwork art = Artwork::make(16, 16);
    art.layers.push_back(ArtworkLayer::make("T", 16, 16));
    ArtworkLayer& layer = art.layers.back();
    layer.isText = true;
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), PixelColor {255, 0, 0, 255}}};
    text.content = {{"A", 0}};
    text.boxMode = BoxMode::point(IntPoint {2, 3});
    layer.text = text;
    LayerThumbnailCache cache;
    const LayerThumbnail shown = layerRowThumbnail(art, 1, cache);
    ASSERT_EQ(shown.width, 16);
    ASSERT_TRUE(shown.pixels);
    // The built-in "A" starts ".###." on its top row: pixel (3, 3) is red.
    const auto at = [](const LayerThumbnail& t, int x, int y) { return (*t.pixels)[std::size_t(y * t.width + x) * 4]; };
    EXPECT_EQ(at(shown, 3, 3), 255);
    EXPECT_EQ(at(shown, 2, 3), 0);
    EXPECT_EQ(at(shown, 0, 0), 0);

    art.layers.back().text->boxMode = BoxMode::point(IntPoint {8, 3});
    const LayerThumbnail moved = layerRowThumbnail(art, 1, cache);
    EXPECT_EQ(at(moved, 3, 3), 0);
    EXPECT_EQ(at(moved, 9, 3), 255);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// A pasted picture is a layer of its own size whose cel lies somewhere on
// the canvas: its row shows it there, whole, over the canvas area.
TEST(LayerThumbnails, APastedLayerShowsItsCelWhereItLiesOnTheCanvas)
{
    Artwork art = Artwork::make(8, 4);
    art.layers.push_back(ArtworkLayer::make("Pasted", 3, 2));
    const Uuid id = art.layers.back().id;
    Trace cel;
    cel.image = PixelBuffer::filled(3, 2, 0xFF0000FFu);
    cel.position = {4, 1};
    art.frames[0].traces.emplace(id, cel);
    LayerThumbnailCache cache;
    const LayerThumbnail shown = layerRowThumbnail(art, 1, cache);
    ASSERT_EQ(std::tie(shown.width, shown.height), std::make_tuple(8, 4));
    std::string alpha;
    for (int i = 0; i < 32; ++i) alpha += (*shown.pixels)[std::size_t(i) * 4 + 3] ? '#' : '.';
    EXPECT_EQ(alpha,
        "........"
        "....###."
        "....###."
        "........");
}

} // namespace
} // namespace ferno
