// Images as artworks: what an opened picture becomes, how a frame is
// flattened, and what a frame exports as. Fixtures are made here with the
// image libraries (tests/platform/ImageFixtures.h).

#include "../platform/ImageFixtures.h"

#include "formats/ArtworkImageExport.h"
#include "formats/ArtworkImageImport.h"
#include "formats/FernoFileDocument.h"
#include "formats/ReadingCancelled.h"
#include "render/FlattenFrame.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ferno;
using namespace ferno::test;

namespace {

// A 1-pixel-high cel image of the given packed colours.
PixelBuffer row(std::initializer_list<std::array<std::uint8_t, 4>> pixels)
{
    Bytes bytes;
    for (const auto& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
    return PixelBuffer(static_cast<int>(pixels.size()), 1, bytes);
}

std::array<std::uint8_t, 4> pixelAt(const Bytes& canvas, int width, int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {canvas[i], canvas[i + 1], canvas[i + 2], canvas[i + 3]};
}

// An artwork of w x 1 with an opaque grey background and one layer per cel.
struct Stack {
    Artwork artwork;
    explicit Stack(int width)
    {
        artwork.width = width;
        artwork.height = 1;
        artwork.backgroundColor = {10, 20, 30, 255};
        artwork.frames.emplace_back();
    }
    ArtworkLayer& add(PixelBuffer image, Point position = {})
    {
        artwork.layers.push_back(ArtworkLayer::make("L", artwork.width, 1));
        Trace cel;
        cel.image = std::move(image);
        cel.position = position;
        artwork.frames[0].traces.emplace(artwork.layers.back().id, std::move(cel));
        return artwork.layers.back();
    }
};

} // namespace

// A large picture's cel is made a row of tiles at a time, the cancel asked
// before each: 200 rows are four rows of tiles. Never cancelled, the cel
// holds every pixel as given (a clear tile too).
TEST(ImageArtworkTest, AStillPicturesCelIsMadeInRowsOfTilesThatLookAtTheCancel)
{
    RgbaImage image = patternImage(150, 200);
    for (int y = 64; y < 128; ++y)
        for (int x = 64; x < 128; ++x) std::fill_n(image.pixel(x, y), 4, 0);
    int asked = 0;
    const Artwork artwork = stillImageArtwork(image, [&] { return ++asked < 0; });
    EXPECT_EQ(asked, 4);
    const Trace* cel = artwork.frames.at(0).trace(artwork.layers.at(0).id);
    ASSERT_TRUE(cel);
    const std::span<const std::uint8_t> held = cel->image.pixels();
    EXPECT_TRUE(std::equal(held.begin(), held.end(), image.pixels.begin(), image.pixels.end()));
    for (const int stopAt : {1, 3}) {
        asked = 0;
        EXPECT_THROW(stillImageArtwork(image, [&] { return ++asked >= stopAt; }), ReadingCancelled);
        EXPECT_EQ(asked, stopAt);
    }
}

TEST(ImageArtworkTest, StillPictureBecomesOneLayerOneFrameArtwork)
{
    const RgbaImage image = patternImage(3, 2);
    const Artwork a = stillImageArtwork(image);
    EXPECT_EQ(a.width, 3);
    EXPECT_EQ(a.height, 2);
    EXPECT_EQ(a.backgroundColor, (Bytes {0, 0, 0, 0}));
    EXPECT_EQ(a.colorMode, ColorMode::rgba);
    EXPECT_TRUE(a.palettes.empty());
    EXPECT_FALSE(a.activePaletteIndex);
    ASSERT_EQ(a.layers.size(), 1u);
    const ArtworkLayer& layer = a.layers[0];
    EXPECT_EQ(layer.name, "Layer 1");
    EXPECT_TRUE(layer.isVisible);
    EXPECT_EQ(layer.opacity, 1.0);
    EXPECT_EQ(layer.width, 3);
    EXPECT_EQ(layer.height, 2);
    EXPECT_EQ(layer.blendMode, BlendMode::normal);
    EXPECT_FALSE(layer.isLocked || layer.isBackground || layer.isGroup || layer.isText || layer.isTilemap);
    EXPECT_TRUE(layer.effects.empty());
    EXPECT_EQ(a.activeLayerIndex, 0);
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.activeFrameIndex, 0);
    EXPECT_EQ(a.frames[0].duration, 100);
    EXPECT_FALSE(a.frames[0].name);
    ASSERT_EQ(a.frames[0].traces.size(), 1u);
    const Trace* cel = a.frames[0].trace(layer.id);
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->position, (Point {0, 0}));
    EXPECT_EQ(cel->opacity, 1.0);
    EXPECT_FALSE(cel->effects || cel->traceContentID || cel->sharedSourceID || cel->tilemapGrid);
    EXPECT_EQ(Bytes(cel->image.pixels().begin(), cel->image.pixels().end()), image.pixels);
    EXPECT_EQ(a.nextLayerNumber, 2);
    EXPECT_EQ(a.nextGroupNumber, 1);
    EXPECT_FALSE(a.symmetry.enabled);
    EXPECT_EQ(a.symmetry.mode.rawValue, 0);
    EXPECT_EQ(a.symmetry.lastUsedMode.rawValue, 2);
    EXPECT_EQ(a.symmetry.axisX, -1.0);
    EXPECT_FALSE(a.selection);

    // Every open makes new ids.
    const Artwork again = stillImageArtwork(image);
    EXPECT_NE(again.id, a.id);
    EXPECT_NE(again.layers[0].id, layer.id);
    EXPECT_NE(again.frames[0].id, a.frames[0].id);
}

TEST(ImageArtworkTest, GifImportsEveryFrameWithItsDuration)
{
    // Delay fields in hundredths of a second: 2, 1, 0, none, 150.
    const Bytes gif = makeGif(1, 1, kPalette,
        {pixelFrame(1, 2), pixelFrame(2, 1), pixelFrame(3, 0), pixelFrame(1, std::nullopt), pixelFrame(2, 150)});
    const auto artwork = importImageAsArtwork(gif);
    ASSERT_TRUE(artwork);
    ASSERT_EQ(artwork->layers.size(), 1u);
    EXPECT_EQ(artwork->layers[0].name, "Layer 1");
    std::vector<std::int64_t> durations;
    std::set<Uuid> celIds;
    for (const Frame& frame : artwork->frames) {
        durations.push_back(frame.duration);
        ASSERT_EQ(frame.traces.size(), 1u);
        const Trace* cel = frame.trace(artwork->layers[0].id);
        ASSERT_NE(cel, nullptr);
        celIds.insert(cel->id);
        EXPECT_FALSE(cel->traceContentID);
    }
    EXPECT_EQ(durations, (std::vector<std::int64_t> {20, 10, 100, 100, 1500}));
    EXPECT_EQ(celIds.size(), 5u) << "cels of different frames are independent";
    const auto pixels = artwork->frames[2].trace(artwork->layers[0].id)->image.pixels();
    EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), (Bytes {0, 0, 255, 255}));

    // A one-picture GIF is a one-frame artwork; bytes that are no image give nothing.
    const auto still = importImageAsArtwork(makeGif(1, 1, kPalette, {pixelFrame(1, std::nullopt)}));
    ASSERT_TRUE(still);
    ASSERT_EQ(still->frames.size(), 1u);
    EXPECT_EQ(still->frames[0].duration, 100);
    EXPECT_FALSE(importImageAsArtwork(Bytes(gif.begin(), gif.begin() + 20)));
    EXPECT_FALSE(importImageAsArtwork(Bytes {'n', 'o', 'p', 'e'}));
    // The canvas may be 4096 pixels wide or high, not more; beyond, the
    // refusal names the size.
    const auto opens = [](const Bytes& file) {
        try {
            return importImageAsArtwork(file).has_value();
        } catch (const FileReadTooLargeError& e) {
            EXPECT_NE(std::string(e.what()).find("4097"), std::string::npos) << e.what();
            return false;
        }
    };
    for (int side : {4096, 4097}) {
        GifFrameSpec wide = pixelFrame(1, 5);
        wide.width = side;
        wide.indices.assign(std::size_t(side), 1);
        EXPECT_EQ(opens(makeGif(side, 1, kPalette, {wide, wide})), side == 4096);
        GifFrameSpec tall = wide;
        std::swap(tall.width, tall.height);
        EXPECT_EQ(opens(makeGif(1, side, kPalette, {tall})), side == 4096);
    }
}

TEST(FlattenFrameTest, PaintsVisibleLayersBottomToTop)
{
    Stack s(4);
    s.add(row({{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}}));
    // Blend modes count as on the canvas: blue multiplied over red is black.
    s.add(row({{0, 0, 200, 255}})).blendMode = BlendMode::multiply;
    s.add(row({{0, 0, 0, 0}, {0, 255, 0, 255}})).opacity = 0.5;
    const Bytes flat = flattenFrame(0, s.artwork);
    ASSERT_EQ(flat.size(), 16u);
    EXPECT_EQ(pixelAt(flat, 4, 0, 0), (std::array<std::uint8_t, 4> {0, 0, 0, 255}));
    // a = 0.5 over opaque red: 0.5 x 0 + 0.5 x 255 = 127.5, rounded half up; alpha 255.
    EXPECT_EQ(pixelAt(flat, 4, 1, 0), (std::array<std::uint8_t, 4> {128, 128, 0, 255}));
    EXPECT_EQ(pixelAt(flat, 4, 3, 0), (std::array<std::uint8_t, 4> {255, 0, 0, 255}));

    // Out-of-range frames give the background alone; an empty canvas nothing.
    for (int index : {-1, 1}) {
        const Bytes background = flattenFrame(index, s.artwork);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(background, 4, x, 0), (std::array<std::uint8_t, 4> {10, 20, 30, 255})) << index;
    }
    Artwork empty = s.artwork;
    empty.width = 0;
    EXPECT_TRUE(flattenFrame(0, empty).empty());
}

TEST(FlattenFrameTest, LeavesOutHiddenReferenceAndTransparentLayers)
{
    const std::array<std::uint8_t, 4> background {10, 20, 30, 255};
    struct Case {
        const char* name;
        std::function<void(Artwork&, ArtworkLayer&)> setUp;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"hidden", [](Artwork&, ArtworkLayer& l) { l.isVisible = false; }, false},
        {"opacity 0", [](Artwork&, ArtworkLayer& l) { l.opacity = 0; }, false},
        {"reference", [](Artwork&, ArtworkLayer& l) { l.isReference = true; }, false},
        {"inside a hidden group two levels up",
            [](Artwork& a, ArtworkLayer& l) {
                auto outer = ArtworkLayer::make("outer", 1, 1);
                outer.isGroup = true;
                outer.isVisible = false;
                auto inner = ArtworkLayer::make("inner", 1, 1);
                inner.isGroup = true;
                inner.parentGroupId = outer.id;
                l.parentGroupId = inner.id;
                a.layers.push_back(inner);
                a.layers.push_back(outer);
            },
            false},
        {"parent that does not exist", [](Artwork&, ArtworkLayer& l) { l.parentGroupId = Uuid::random(); }, true},
        {"group chain that loops",
            [](Artwork& a, ArtworkLayer& l) {
                auto g = ArtworkLayer::make("g", 1, 1);
                g.parentGroupId = g.id;
                l.parentGroupId = g.id;
                a.layers.push_back(g);
            },
            true},
    };
    for (const auto& c : cases) {
        Stack s(1);
        s.add(row({{1, 2, 3, 255}}));
        c.setUp(s.artwork, s.artwork.layers[0]);
        const Bytes flat = flattenFrame(0, s.artwork);
        const std::array<std::uint8_t, 4> drawn {1, 2, 3, 255};
        EXPECT_EQ(pixelAt(flat, 1, 0, 0), c.drawn ? drawn : background) << c.name;
    }
}

TEST(FlattenFrameTest, PlacesCelsByTruncatedPositionAndClips)
{
    Stack s(6);
    s.artwork.backgroundColor = {0, 0, 0, 0};
    s.artwork.height = 3;
    Bytes bytes;
    for (int x = 0; x < 8; ++x) bytes.insert(bytes.end(), {std::uint8_t(x + 1), 0, 0, 255});
    s.add(PixelBuffer(8, 1, bytes), Point {-3.7, 2.9});
    const Bytes flat = flattenFrame(0, s.artwork);
    // Columns 3 to 7 of the cel land on canvas columns 0 to 4 of row 2.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(flat, 6, x, 2)[0], x + 4) << x;
    EXPECT_EQ(pixelAt(flat, 6, 5, 2)[3], 0);
    EXPECT_EQ(pixelAt(flat, 6, 0, 1)[3], 0);

    // Positions no canvas can reach draw nothing and do not fail.
    for (double far : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
        Stack t(2);
        t.add(row({{9, 9, 9, 255}}), Point {far, 0});
        EXPECT_EQ(pixelAt(flattenFrame(0, t.artwork), 2, 0, 0), (std::array<std::uint8_t, 4> {10, 20, 30, 255}));
    }
}

TEST(ImageArtworkTest, ExportKeepsStraightAlphaThroughAnOpenAndBack)
{
    // Every colour level at every partial alpha, on a transparent background:
    // nothing is premultiplied on the way out or in.
    RgbaImage image(256, 255);
    for (int y = 0; y < 255; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(255 - x), p[2] = std::uint8_t(x ^ y),
            p[3] = std::uint8_t(y + 1);
        }
    const Artwork artwork = stillImageArtwork(image);
    for (StillImageType type : {StillImageType::png, StillImageType::bmp}) {
        const auto file = exportFrameImage(artwork, 0, type);
        ASSERT_TRUE(file);
        EXPECT_EQ(decodeImage(*file), image);
    }
    // Fully transparent pixels export as transparent black.
    const RgbaImage pattern = patternImage(5, 3);
    const auto file = exportFrameImage(stillImageArtwork(pattern), 0, StillImageType::png);
    ASSERT_TRUE(file);
    RgbaImage expected = pattern;
    for (std::size_t i = 0; i < expected.pixels.size(); i += 4)
        if (expected.pixels[i + 3] == 0) std::fill_n(expected.pixels.begin() + std::ptrdiff_t(i), 4, 0);
    EXPECT_EQ(decodeImage(*file), expected);

    Artwork none = artwork;
    none.width = 0;
    EXPECT_FALSE(exportFrameImage(none, 0, StillImageType::png));
}

TEST(ImageArtworkTest, ImportedDelaysAreCutToWholeMilliseconds)
{
    struct Case {
        double seconds;
        std::int64_t milliseconds;
    };
    for (const Case& c : {Case {0.0, 10}, Case {0.0099, 10}, Case {0.005, 10}, Case {0.1, 100}, Case {0.0567, 56},
             Case {1.2345, 1234}, Case {-3.0, 10}, Case {1e300, std::numeric_limits<int>::max()}, Case {NAN, 100},
             Case {INFINITY, 100}}) {
        EXPECT_EQ(importedFrameDurationMilliseconds(c.seconds), c.milliseconds) << c.seconds;
    }
    // A GIF delay of 2.01 s (field 201) is 2010 ms, not 2009: 2.01 x 1000 is
    // a hair below 2010 in binary.
    const auto artwork = importImageAsArtwork(makeGif(1, 1, kPalette, {pixelFrame(1, 201), pixelFrame(2, 1606)}));
    ASSERT_TRUE(artwork);
    ASSERT_EQ(artwork->frames.size(), 2u);
    EXPECT_EQ(artwork->frames[0].duration, 2010);
    EXPECT_EQ(artwork->frames[1].duration, 16060);
}

TEST(ImageArtworkTest, GifOfThousandsOfFullSizeFramesIsRefused)
{
    // 3000 one-pixel frames on a 4096 x 4096 screen would compose to 3000 full
    // canvases (about 200 GB); the file is refused before any is decoded,
    // with the reason named.
    std::vector<GifFrameSpec> frames(3000, pixelFrame(1, 5));
    const Bytes gif = makeGif(4096, 4096, kPalette, frames);
    try {
        (void)importImageAsArtwork(gif);
        ADD_FAILURE() << "opened";
    } catch (const FileReadTooLargeError& e) {
        EXPECT_NE(std::string(e.what()).find("3000 frames"), std::string::npos) << e.what();
    }
}
