// Animated PNG decoding: files written by other programs' encoders (the
// fixtures of tests/data/animations, see make-fixtures.py there), the
// format's compositing rules, and files whose animation is in error.

#include "ImageFixtures.h"

#include "platform/image/ApngEncoder.h"
#include "platform/image/ImageCodec.h"
#include "support/ByteFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace ferno;
using namespace ferno::test;

namespace {

namespace fs = std::filesystem;

Bytes fixture(const std::string& name)
{
    std::ifstream in(fs::path(FERNO_TEST_DATA_DIR) / "animations" / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A viewer's picture: transparent pixels all alike.
Bytes normalised(Bytes px)
{
    for (std::size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] == 0) std::fill_n(px.begin() + std::ptrdiff_t(i), 3, 0);
    return px;
}

// Frame k of the strip the fixtures were made from (24 x 20 each).
Bytes expectedFrame(const RgbaImage& strip, int k)
{
    Bytes out;
    for (int y = 0; y < 20; ++y) out.insert(out.end(), strip.pixel(k * 24, y), strip.pixel(k * 24 + 24, y));
    return normalised(out);
}

RgbaImage solid(int w, int h, std::array<std::uint8_t, 4> c)
{
    RgbaImage image(w, h);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::copy(c.begin(), c.end(), &image.pixels[i]);
    return image;
}

// Three frames written with the program's own writer: a red canvas, a green
// 2 x 2 patch at (1, 1) drawn over it, and a blue one at (2, 0).
Bytes threeFrames()
{
    ApngWriter writer(4, 3, 0);
    writer.addFrame(solid(4, 3, {255, 0, 0, 255}).pixels, {100, 1000});
    writer.addFrame(solid(2, 2, {0, 255, 0, 255}).pixels, {1, 1, 2, 2, true}, {200, 1000});
    writer.addFrame(solid(2, 2, {0, 0, 255, 255}).pixels, {2, 0, 2, 2, false}, {300, 1000});
    return writer.finish();
}

} // namespace

TEST(ApngCodecTest, FilesOfOtherEncodersDecodeToTheirFramesAndDelays)
{
    const RgbaImage strip = decodePng(fixture("expected-frames.png"));
    ASSERT_EQ(strip.width, 96);
    struct Case {
        const char* file;
        std::vector<int> durations;
    };
    const Case cases[] = {
        {"pillow-none-source.png", {80, 160, 240, 40}}, {"pillow-background-over.png", {80, 160, 240, 40}},
        {"pillow-mixed-ops.png", {80, 160, 240, 40}},
        // The default image (yellow) is no frame: no fcTL comes before it.
        {"pillow-hidden-default.png", {80, 160, 240, 40}},
        // Delays in 25ths of a second; the last frame took the one before's.
        {"ffmpeg.png", {80, 160, 240, 240}}, {"pillow.webp", {80, 160, 240, 40}},
        {"ffmpeg.webp", {80, 160, 240, 160}}, // FFmpeg guessed the last frame's time here too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = fixture(c.file);
        EXPECT_TRUE(mayHoldAnimation(file));
        const AnimatedImage animation = decodeAnimatedImage(file);
        EXPECT_EQ(animation.width, 24);
        EXPECT_EQ(animation.height, 20);
        ASSERT_EQ(animation.frames.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(animation.frames[std::size_t(k)].durationMilliseconds(), c.durations[std::size_t(k)]) << k;
            EXPECT_EQ(normalised(animation.frames[std::size_t(k)].image.pixels), expectedFrame(strip, k)) << k;
        }
    }
    // Read as a still picture, each shows its default image.
    const RgbaImage cover = decodeImage(fixture("pillow-hidden-default.png"));
    EXPECT_EQ(std::vector<std::uint8_t>(cover.pixel(0, 0), cover.pixel(1, 0)), (Bytes {250, 250, 0, 255}));
}

TEST(ApngCodecTest, DisposeAndBlendFollowTheFormat)
{
    // The previous frame's rectangle is cleared (background) or put back
    // (previous) before the next frame; "over" weighs the colours by alpha.
    ApngWriter writer(3, 1, 0);
    writer.addFrame(solid(3, 1, {0, 0, 255, 255}).pixels, {100, 1000});
    writer.addFrame(solid(1, 1, {255, 0, 0, 128}).pixels, {0, 0, 1, 1, true}, {100, 1000});
    writer.addFrame(solid(1, 1, {0, 255, 0, 255}).pixels, {1, 0, 1, 1, false}, {100, 1000});
    writer.clearPreviousFrame();
    writer.addFrame(solid(1, 1, {9, 9, 9, 255}).pixels, {2, 0, 1, 1, false}, {100, 1000});
    Chunks chunks = chunksOf(writer.finish());
    chunk(chunks, "fcTL", 1)[24] = 2; // the translucent red is shown, then taken back
    const AnimatedImage animation = decodeApng(fileOf(chunks));
    ASSERT_EQ(animation.frames.size(), 4u);
    const auto pixels = [&](int k) { return animation.frames[std::size_t(k)].image.pixels; };
    EXPECT_EQ(pixels(0), (Bytes {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    // Red at alpha 128 over opaque blue: (128, 0, 127), opaque.
    EXPECT_EQ(pixels(1), (Bytes {128, 0, 127, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    EXPECT_EQ(pixels(2), (Bytes {0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 255, 255}));
    EXPECT_EQ(pixels(3), (Bytes {0, 0, 255, 255, 0, 0, 0, 0, 9, 9, 9, 255}));

    // Over a transparent canvas a translucent pixel stays as it is; "previous"
    // on the first frame clears like "background".
    ApngWriter second(1, 1, 0);
    second.addFrame(solid(1, 1, {255, 255, 255, 255}).pixels, {100, 1000});
    second.addFrame(solid(1, 1, {40, 80, 120, 77}).pixels, {0, 0, 1, 1, true}, {100, 1000});
    chunks = chunksOf(second.finish());
    chunk(chunks, "fcTL", 0)[24] = 2;
    const AnimatedImage cleared = decodeApng(fileOf(chunks));
    ASSERT_EQ(cleared.frames.size(), 2u);
    EXPECT_EQ(cleared.frames[1].image.pixels, (Bytes {40, 80, 120, 77}));
}

TEST(ApngCodecTest, AnAnimationInErrorShowsTheDefaultImage)
{
    const Bytes good = threeFrames();
    ASSERT_EQ(decodeApng(good).frames.size(), 3u);
    const Bytes red {255, 0, 0, 255};
    struct Case {
        const char* name;
        std::function<void(Chunks&)> damage;
    };
    const Case cases[] = {
        {"sequence number skipped", [](Chunks& c) { chunk(c, "fcTL", 1)[3] = 9; }},
        {"frame outside the canvas", [](Chunks& c) { chunk(c, "fcTL", 2)[15] = 3; }},
        {"acTL counts another number", [](Chunks& c) { chunk(c, "acTL")[3] = 4; }},
        {"unknown dispose op", [](Chunks& c) { chunk(c, "fcTL", 1)[24] = 3; }},
        {"unknown blend op", [](Chunks& c) { chunk(c, "fcTL", 1)[25] = 2; }},
        {"frame of no pixels", [](Chunks& c) { chunk(c, "fcTL", 1)[7] = 0; }},
        {"fdAT without its fcTL", [](Chunks& c) { c.erase(c.begin() + 4); }},
        {"damaged frame data",
            [](Chunks& c) { std::fill(chunk(c, "fdAT").begin() + 4, chunk(c, "fdAT").end(), 0x55); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chunks chunks = chunksOf(good);
        c.damage(chunks);
        const AnimatedImage animation = decodeApng(fileOf(chunks));
        ASSERT_EQ(animation.frames.size(), 1u);
        EXPECT_EQ(animation.frames[0].durationMilliseconds(), 100);
        EXPECT_EQ(Bytes(animation.frames[0].image.pixels.begin(), animation.frames[0].image.pixels.begin() + 4), red);
    }
    // A CRC that does not hold, and a file cut inside a chunk.
    Bytes crc = good;
    crc[crc.size() - 20] ^= 1;
    EXPECT_EQ(decodeApng(crc).frames.size(), 1u);
    EXPECT_EQ(decodeApng(Bytes(good.begin(), good.end() - 30)).frames.size(), 1u);
    // Not a PNG at all.
    EXPECT_THROW(decodeApng(text("GIF89a")), ImageCodingError);
}

TEST(ApngCodecTest, LimitsHoldBeforeAnyFrameIsDecoded)
{
    const Bytes file = threeFrames();
    ImageDecodeLimits few;
    few.maxFrames = 2;
    EXPECT_THROW(
        try { decodeApng(file, few); } catch (const ImageCodingError& e) {
            EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
            EXPECT_STREQ(e.what(), "The animated PNG has more than 2 frames");
            throw;
        },
        ImageCodingError);
    // Three frames, the canvas, its saved copy and a frame being decoded: six
    // canvases of 48 bytes.
    ImageDecodeLimits budget;
    budget.maxTotalBytes = 6 * 48 - 1;
    EXPECT_THROW(decodeApng(file, budget), ImageCodingError);
    budget.maxTotalBytes = 6 * 48;
    EXPECT_EQ(decodeApng(file, budget).frames.size(), 3u);
    EXPECT_EQ(decodeApng(file, {}, 2).frames.size(), 2u);

    // A file of thousands of frames of 1 x 1 on a large canvas is refused by
    // its count of fcTL chunks, whatever acTL says.
    ApngWriter writer(2048, 2048, 0);
    writer.addFrame(Bytes(2048u * 2048u * 4u, 0), {100, 1000});
    for (int i = 0; i < 99; ++i) writer.addFrame(Bytes {1, 2, 3, 255}, {0, 0, 1, 1, false}, {100, 1000});
    try {
        decodeApng(writer.finish());
        ADD_FAILURE() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "The animated PNG is too large to open (100 frames of 2048x2048)");
    }
}

TEST(ApngCodecTest, OnlyAnAcTLOfTwoFramesOrMoreMakesAnAnimation)
{
    EXPECT_TRUE(isAnimatedPng(threeFrames()));
    EXPECT_FALSE(isAnimatedPng(encodePng(solid(2, 2, {1, 2, 3, 255}))));
    ApngWriter one(2, 2, 0);
    one.addFrame(solid(2, 2, {1, 2, 3, 255}).pixels, {100, 1000});
    const Bytes single = one.finish();
    EXPECT_FALSE(isAnimatedPng(single));
    EXPECT_EQ(decodeApng(single).frames.size(), 1u);
    // An acTL after the image data is no animation.
    Chunks late = chunksOf(threeFrames());
    std::rotate(late.begin() + 1, late.begin() + 2, late.begin() + 4); // IHDR, fcTL, IDAT, acTL
    EXPECT_FALSE(isAnimatedPng(fileOf(late)));
    EXPECT_EQ(decodeApng(fileOf(late)).frames.size(), 1u);
}
