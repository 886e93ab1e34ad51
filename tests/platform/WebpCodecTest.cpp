#include "ImageFixtures.h"

#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdlib>

using namespace ferno;
using namespace ferno::test;

namespace {

RgbaImage solid(int w, int h, std::array<std::uint8_t, 4> c)
{
    RgbaImage image(w, h);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::copy(c.begin(), c.end(), &image.pixels[i]);
    return image;
}

ImageCodingError::Kind errorKind(const Bytes& file)
{
    try {
        decodeWebp(file);
    } catch (const ImageCodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "accepted";
    return ImageCodingError::Kind::invalidInput;
}

} // namespace

TEST(WebpCodecTest, LosslessStillKeepsStraightAlpha)
{
    const RgbaImage image = patternImage(9, 5);
    const Bytes file = makeWebpLossless(image);
    EXPECT_EQ(sniffImageFormat(file), ImageFormat::webp);
    const RgbaImage decoded = decodeWebp(file);
    ASSERT_EQ(decoded.width, 9);
    ASSERT_EQ(decoded.height, 5);
    // The encoder may change the colour under alpha 0; every other byte is kept.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        EXPECT_EQ(decoded.pixels[i + 3], image.pixels[i + 3]);
        if (image.pixels[i + 3] == 0) continue;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(decoded.pixels[i + c], image.pixels[i + c]) << "byte " << i + c;
    }
    EXPECT_EQ(decodeImage(file), decoded);
}

TEST(WebpCodecTest, LossyStillDecodesCloseToTheOriginal)
{
    const RgbaImage image = solid(16, 16, {200, 40, 90, 255});
    const RgbaImage decoded = decodeWebp(makeWebpLossy(image, 95));
    ASSERT_EQ(decoded.width, 16);
    const std::uint8_t* p = decoded.pixel(8, 8);
    EXPECT_NEAR(p[0], 200, 6);
    EXPECT_NEAR(p[1], 40, 6);
    EXPECT_NEAR(p[2], 90, 6);
    EXPECT_EQ(p[3], 255);
}

TEST(WebpCodecTest, AnimatedFileGivesItsFirstFrameOrEveryFrame)
{
    const Bytes file
        = makeAnimatedWebp(4, 4, {{solid(4, 4, {255, 0, 0, 255}), 0, 0, 0}, {solid(2, 2, {0, 255, 0, 128}), 2, 2, 50}});
    EXPECT_EQ(decodeWebp(file), solid(4, 4, {255, 0, 0, 255}));
    EXPECT_EQ(decodeImage(file), solid(4, 4, {255, 0, 0, 255}));

    const AnimatedImage animation = decodeAnimatedImage(file);
    EXPECT_EQ(animation.width, 4);
    EXPECT_EQ(animation.height, 4);
    ASSERT_EQ(animation.frames.size(), 2u);
    RgbaImage second = solid(4, 4, {255, 0, 0, 255});
    for (int y = 2; y < 4; ++y) {
        for (int x = 2; x < 4; ++x) {
            const std::uint8_t g[] = {0, 255, 0, 128}; // no blending: the frame replaces its rectangle
            std::copy(g, g + 4, second.pixel(x, y));
        }
    }
    EXPECT_EQ(animation.frames[1].image, second);
    EXPECT_EQ(animation.frames[0].durationMilliseconds(), 100); // a duration of 0 shows for 0.1 s
    EXPECT_EQ(animation.frames[1].durationMilliseconds(), 50);

    ImageDecodeLimits oneFrame;
    oneFrame.maxFrames = 1;
    EXPECT_THROW(decodeWebpAnimation(file, oneFrame), ImageCodingError);
    // A still file is an animation of one frame.
    const AnimatedImage still = decodeAnimatedImage(makeWebpLossless(solid(2, 3, {1, 2, 3, 4})));
    ASSERT_EQ(still.frames.size(), 1u);
    EXPECT_EQ(still.frames[0].durationMilliseconds(), 100);
}

// The frame count is known from the start, so the whole budget is checked
// once before decoding: the frames kept and the decoder's two screens.
TEST(WebpCodecTest, WholeBudgetIsCheckedOnceBeforeDecoding)
{
    const Bytes file = makeAnimatedWebp(4, 4, {{solid(4, 4, {255, 0, 0, 255})}, {solid(4, 4, {0, 0, 255, 255})}});
    const std::uint64_t screen = 4 * 4 * 4;
    ImageDecodeLimits limits;
    limits.maxTotalBytes = screen * 4 - 1;
    try {
        decodeWebpAnimation(file, limits);
        ADD_FAILURE() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "The WebP animation is too large to open (2 frames of 4x4)");
    }
    limits.maxTotalBytes = screen * 4;
    EXPECT_EQ(decodeWebpAnimation(file, limits).frames.size(), 2u);
    // The first frame alone (a still) needs its screen and the decoder's two.
    limits.maxTotalBytes = screen * 3;
    EXPECT_EQ(decodeWebpAnimation(file, limits, 1).frames.size(), 1u);
}

TEST(WebpCodecTest, AppliesExifOrientation)
{
    RgbaImage stored = solid(3, 2, {0, 0, 0, 255});
    stored.pixel(0, 0)[0] = 99; // top-left of the stored picture
    const RgbaImage upright = decodeWebp(makeWebpWithExif(stored, makeExif(6, false, false)));
    ASSERT_EQ(upright.width, 2);
    ASSERT_EQ(upright.height, 3);
    EXPECT_EQ(upright.pixel(1, 0)[0], 99); // turned clockwise: now top-right
}

TEST(WebpCodecTest, TruncatedAndOversizedFilesFailCleanly)
{
    const Bytes still = makeWebpLossless(patternImage(20, 20, true));
    for (std::size_t size :
        {std::size_t {0}, std::size_t {11}, std::size_t {16}, std::size_t {30}, still.size() / 2, still.size() - 1}) {
        EXPECT_EQ(errorKind(Bytes(still.begin(), still.begin() + static_cast<std::ptrdiff_t>(size))),
            ImageCodingError::Kind::corrupt)
            << size;
    }
    Bytes animated = makeAnimatedWebp(4, 4, {{solid(4, 4, {255, 0, 0, 255})}, {solid(4, 4, {0, 0, 255, 255})}});
    EXPECT_EQ(errorKind(Bytes(animated.begin(), animated.end() - 10)), ImageCodingError::Kind::corrupt);
    // A canvas of 16384 x 16384 declared in the extended header.
    animated[24] = 0xff;
    animated[25] = 0x3f;
    animated[27] = 0xff;
    animated[28] = 0x3f;
    try {
        decodeWebp(animated);
        FAIL() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "Image too large (16384x16384). Maximum dimension is 8192");
    }
}

// A still picture decodes in pieces, the cancel asked before each, and
// comes out as a decoder of the whole file gives it; stopped at a look, it
// ends there with the cancelled kind.
TEST(WebpCodecTest, AStillPictureDecodesInPiecesThatLookAtTheCancel)
{
    RgbaImage image(1024, 768);
    std::uint32_t seed = 196;
    for (std::uint8_t& byte : image.pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = std::uint8_t(seed >> 24);
    }
    for (const bool lossless : {false, true}) {
        SCOPED_TRACE(lossless);
        const Bytes file = lossless ? makeWebpLossless(image) : makeWebpLossy(image, 80);
        int width = 0, height = 0;
        std::uint8_t* whole = WebPDecodeRGBA(file.data(), file.size(), &width, &height);
        ASSERT_TRUE(whole);
        const std::vector<std::uint8_t> expected(whole, whole + std::size_t(width) * std::size_t(height) * 4);
        WebPFree(whole);

        int asked = 0;
        ImageDecodeLimits limits;
        limits.cancelled = [&] { return ++asked < 0; };
        EXPECT_EQ(decodeWebp(file, limits).pixels, expected);
        const int pieces = asked;
        EXPECT_GE(pieces, 3) << "asked before each piece";
        for (const int stopAt : {1, pieces / 2 + 1}) {
            asked = 0;
            limits.cancelled = [&] { return ++asked >= stopAt; };
            try {
                decodeWebp(file, limits);
                ADD_FAILURE() << "decoded";
            } catch (const ImageCodingError& e) {
                EXPECT_EQ(e.kind(), ImageCodingError::Kind::cancelled);
            }
            EXPECT_EQ(asked, stopAt);
        }
    }
}

namespace {

// Every frame of an animation as libwebp's own animation decoder gives it.
std::vector<std::vector<std::uint8_t>> referenceFrames(const Bytes& file)
{
    std::vector<std::vector<std::uint8_t>> out;
    const WebPData data {file.data(), file.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return out;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) break;
        out.emplace_back(pixels, pixels + std::size_t(info.canvas_width) * info.canvas_height * 4);
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

RgbaImage noise(int w, int h, std::uint32_t seed, bool someAlpha)
{
    RgbaImage image(w, h);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        image.pixels[i] = std::uint8_t(seed >> 24);
        // A quarter of the pixels opaque, a quarter clear, the rest between.
        if (i % 4 == 3 && !someAlpha) image.pixels[i] = 255;
        if (i % 4 == 3 && someAlpha && (seed >> 8) % 4 == 0) image.pixels[i] = 255;
        if (i % 4 == 3 && someAlpha && (seed >> 8) % 4 == 1) image.pixels[i] = 0;
    }
    return image;
}

} // namespace

// Each frame of an animation (blended or not, disposed or not, whole canvas
// or a part, with and without alpha, lossless and lossy) is the picture
// libwebp's animation decoder composes, byte for byte.
TEST(WebpCodecTest, AnimationFramesComposeAsLibwebpComposesThem)
{
    for (const bool blend : {false, true})
        for (const bool dispose : {false, true}) {
            SCOPED_TRACE(std::string(blend ? "blend" : "no blend") + (dispose ? ", disposed" : ""));
            std::vector<WebpAnimationFrame> frames;
            frames.push_back({noise(24, 16, 1, true), 0, 0, 60, blend, dispose});
            frames.push_back({noise(10, 8, 2, true), 4, 2, 60, blend, dispose});
            frames.push_back({noise(12, 12, 3, false), 8, 4, 60, blend, !dispose});
            frames.push_back({noise(24, 16, 4, true), 0, 0, 60, blend, dispose, 70});
            frames.push_back({noise(8, 6, 5, true), 14, 8, 60, blend, dispose, 90});
            frames.push_back({noise(6, 6, 6, true), 2, 10, 60, blend, dispose});
            const Bytes file = makeAnimatedWebp(24, 16, frames);
            const auto expected = referenceFrames(file);
            ASSERT_EQ(expected.size(), frames.size());
            const AnimatedImage animation = decodeAnimatedImage(file);
            ASSERT_EQ(animation.frames.size(), frames.size());
            for (std::size_t f = 0; f < frames.size(); ++f) {
                EXPECT_EQ(animation.frames[f].image.pixels, expected[f]) << "frame " << f;
                EXPECT_EQ(animation.frames[f].durationMilliseconds(), frames[f].durationMs);
            }
        }
}

// A large frame decodes in pieces, the cancel asked before each: a cancel
// asked for while a frame decodes ends the decoding there, with the
// cancelled kind, before the frame is done.
TEST(WebpCodecTest, AnAnimationDecodesEachFrameInPiecesThatLookAtTheCancel)
{
    for (const float lossy : {0.0f, 80.0f}) {
        SCOPED_TRACE(lossy);
        const Bytes file = makeAnimatedWebp(1024, 768,
            {{noise(1024, 768, 7, false), 0, 0, 100, false, false, lossy},
                {noise(1024, 768, 8, true), 0, 0, 100, true, false, lossy}});
        const auto expected = referenceFrames(file);
        ASSERT_EQ(expected.size(), 2u);
        int asked = 0;
        ImageDecodeLimits limits;
        limits.cancelled = [&] { return ++asked < 0; };
        const AnimatedImage animation = decodeWebpAnimation(file, limits);
        ASSERT_EQ(animation.frames.size(), 2u);
        EXPECT_EQ(animation.frames[0].image.pixels, expected[0]);
        EXPECT_EQ(animation.frames[1].image.pixels, expected[1]);
        const int looks = asked;
        EXPECT_GE(looks, 2 * 3) << "asked before each piece of each frame, not only between frames";
        // Stopped at the third look: inside the first frame, a piece of it decoded.
        for (const int stopAt : {3, looks / 2 + 2}) {
            asked = 0;
            limits.cancelled = [&] { return ++asked >= stopAt; };
            try {
                decodeWebpAnimation(file, limits);
                ADD_FAILURE() << "decoded";
            } catch (const ImageCodingError& e) {
                EXPECT_EQ(e.kind(), ImageCodingError::Kind::cancelled);
            }
            EXPECT_EQ(asked, stopAt);
        }
    }
}
