/*
 * Checks what the image decoders have in common: telling formats apart by content, turning frame
 * delays into milliseconds, and refusing damaged, oversized or cancelled input. The files are
 * built in memory by the fixture helpers and the encoders, then handed to the sniffing and
 * decoding functions. A refusal has to arrive as ImageCodingError, whose kind tells unrecognised,
 * tooLarge and cancelled apart. The budget and cancel tests steer the decoders through
 * ImageDecodeLimits and decode the same file under a setting that must pass and one that must not.
 */
#include "ImageFixtures.h"

#include "platform/image/BmpCodec.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/PngCodec.h"
#include "platform/image/TiffCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace ferno;
using namespace ferno::test;

namespace {

// The literal's terminating NUL is not part of the result, so text("GIF89a") is exactly six bytes.
Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

} // namespace

TEST(ImageFormatTest, SniffsByContentAndChoosesTheOpenRoute)
{
    // A bitmap's file header takes 14 bytes and the size of the next header follows at offset 14.
    // Padding to 14 before put32le places the size there, so the two inputs differ in that field
    // alone: 124 must sniff as BMP, 99 must not.
    Bytes bmpHeader = text("BM");
    bmpHeader.resize(14, 0);
    put32le(bmpHeader, 124);
    Bytes bmpOddHeader = text("BM");
    bmpOddHeader.resize(14, 0);
    put32le(bmpOddHeader, 99);
    struct Case {
        std::string name;
        Bytes bytes;
        ImageFormat format;
        ImageOpenRoute route;
    };
    // The route follows from the format alone: a PNG or WebP of a single picture still takes the
    // animated route, and BMP shares the document route with unrecognised bytes.
    const std::vector<Case> cases = {
        {"png", encodePng(RgbaImage(1, 1)), ImageFormat::png, ImageOpenRoute::animatedImage},
        {"jpeg", makeJpeg(patternImage(2, 2, true)), ImageFormat::jpeg, ImageOpenRoute::stillImage},
        {"gif87a", text("GIF87a..."), ImageFormat::gif, ImageOpenRoute::animatedImage},
        {"gif89a", text("GIF89a"), ImageFormat::gif, ImageOpenRoute::animatedImage},
        {"webp", makeWebpLossless(patternImage(2, 2)), ImageFormat::webp, ImageOpenRoute::animatedImage},
        {"bmp", encodeBmp(RgbaImage(1, 1)), ImageFormat::bmp, ImageOpenRoute::document},
        {"bmp v5 header", bmpHeader, ImageFormat::bmp, ImageOpenRoute::document},
        {"BM with an unknown header size", bmpOddHeader, ImageFormat::other, ImageOpenRoute::document},
        {"riff but not webp", text("RIFF\x10\0\0\0WAVEfmt "), ImageFormat::other, ImageOpenRoute::document},
        {"png signature cut", text("\x89PNG\r\n"), ImageFormat::other, ImageOpenRoute::document},
        {"gif other version", text("GIF88a"), ImageFormat::other, ImageOpenRoute::document},
        {"document-like bytes", text("FRN\0\0\0\x01"), ImageFormat::other, ImageOpenRoute::document},
        {"empty", {}, ImageFormat::other, ImageOpenRoute::document},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sniffImageFormat(c.bytes), c.format) << c.name;
        EXPECT_EQ(imageOpenRoute(sniffImageFormat(c.bytes)), c.route) << c.name;
    }
    // Another exception type is not caught here and fails the test through the framework.
    try {
        decodeImage(text("hello, world"));
        FAIL() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::unrecognised);
        EXPECT_STREQ(e.what(), "The file is not a PNG, JPEG, GIF, WebP, BMP or TIFF image");
    }
}

TEST(FrameDelayTest, DelaysBecomeWholeMillisecondsOfAtLeastTen)
{
    struct Case {
        double seconds;
        int milliseconds;
    };
    // Halves round up (10.5 ms gives 11, 1234.5 gives 1235), results under 10 ms, negative ones
    // included, become 10, and a finite delay too long for an int stops at its maximum. NaN and
    // infinity carry no usable length and give the 100 ms default instead of either bound.
    for (const Case& c : {Case {0.1, 100}, Case {0.02, 20}, Case {0.004, 10}, Case {0.0, 10}, Case {-1.0, 10},
             Case {0.0105, 11}, Case {0.0104, 10}, Case {0.0567, 57}, Case {1.2345, 1235},
             Case {1e300, std::numeric_limits<int>::max()}, Case {NAN, 100}, Case {INFINITY, 100}}) {
        EXPECT_EQ(frameDurationMilliseconds(c.seconds), c.milliseconds) << c.seconds;
    }
    // The unclamped delay wins when positive, then the clamped one, then 0.1 s.
    EXPECT_DOUBLE_EQ(frameDelaySeconds(0.02, 0.1), 0.02);
    EXPECT_DOUBLE_EQ(frameDelaySeconds(0.0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(frameDelaySeconds(std::nullopt, 0.0), 0.1);
    EXPECT_DOUBLE_EQ(frameDelaySeconds(std::nullopt, std::nullopt), 0.1);
    // NaN is not positive, so it falls through to the clamped delay just as a missing value does.
    EXPECT_DOUBLE_EQ(frameDelaySeconds(NAN, 0.3), 0.3);
    // GIF delay fields in hundredths of a second.
    EXPECT_DOUBLE_EQ(gifFrameDelaySeconds(0), 0.1);
    EXPECT_DOUBLE_EQ(gifFrameDelaySeconds(1), 0.01);
    EXPECT_DOUBLE_EQ(gifFrameDelaySeconds(2), 0.02);
    EXPECT_DOUBLE_EQ(gifFrameDelaySeconds(std::nullopt), 0.1);
    // The two steps chained: a field of 1 is 0.01 s and lands exactly on the 10 ms minimum, while
    // 0 takes the 0.1 s default first and so ends at 100, not 10.
    EXPECT_EQ(frameDurationMilliseconds(gifFrameDelaySeconds(1)), 10);
    EXPECT_EQ(frameDurationMilliseconds(gifFrameDelaySeconds(2)), 20);
    EXPECT_EQ(frameDurationMilliseconds(gifFrameDelaySeconds(0)), 100);
}

// Every prefix and a few thousand random corruptions of a valid file of each
// format either decode or fail with ImageCodingError; the sanitizers of the
// test build catch any memory fault on the way.
TEST(ImageHostileInputTest, TruncatedAndCorruptedFilesOfEveryFormatFailCleanly)
{
    const RgbaImage image = patternImage(13, 9);
    GifFrameSpec frame;
    frame.width = 5;
    frame.height = 4;
    frame.delay = 3;
    frame.transparent = 2;
    frame.disposal = 3;
    // Twenty indices fill the 5 x 4 frame. Cycling through 0 to 3 puts the transparent index 2 in
    // each row.
    for (int i = 0; i < 20; ++i) frame.indices.push_back(static_cast<std::uint8_t>(i % 4));
    GifFrameSpec interlaced = frame;
    // Moved by (2, 1), the 5 x 4 frame ends at column 7 and row 5, still inside the 8 x 6 screen.
    interlaced.left = 2;
    interlaced.top = 1;
    interlaced.interlaced = true;
    // Three 2-bit samples fit in one byte, so the interlaced PNG needs one byte a row: 0x1b holds
    // the indices 0, 1, 2 and two spare bits. Its two trnsAlpha values cover the first two palette
    // colours; PNG treats the others as opaque.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"png", encodePng(image)},
        {"interlaced png",
            makePng({.width = 3,
                .height = 3,
                .colorType = 3,
                .bitDepth = 2,
                .interlaced = true,
                .rows = {0x1b, 0xe4, 0x55},
                .palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}},
                .trnsAlpha = {0, 128}})},
        {"jpeg", makeJpeg(image, {.app1 = makeExif(6)})},
        {"progressive jpeg", makeJpeg(image, {.progressive = true})},
        {"gif", makeGif(8, 6, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {frame, interlaced, frame})},
        {"webp", makeWebpLossless(image)},
        {"lossy webp", makeWebpLossy(image, 50)},
        {"animated webp", makeAnimatedWebp(6, 6, {{patternImage(6, 6)}, {patternImage(2, 4), 2, 2, 30, true}})},
        {"bmp", encodeBmp(image)},
    };
    // The fixed seed makes a failure repeatable. The files share this one generator, so adding,
    // removing or resizing an entry changes the corruptions that later entries receive.
    std::mt19937 random(1234);
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        // The intact file must decode first; a broken fixture would be refused early and the
        // damaged copies would then test very little.
        ASSERT_NO_THROW(decodeAnimatedImage(file));
        // Two separate try blocks, so that a refusal by the first decoder does not skip the
        // second. Decoding successfully is fine too, and an exception of another type escapes and
        // fails the test.
        auto attempt = [&](const Bytes& bytes) {
            try {
                (void)decodeImage(bytes);
            } catch (const ImageCodingError&) {
            }
            try {
                (void)decodeAnimatedImage(bytes);
            } catch (const ImageCodingError&) {
            }
        };
        // Starts with the empty file and stops one byte short of the whole, which was decoded
        // above.
        for (std::size_t size = 0; size < file.size(); ++size) {
            attempt(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
        }
        for (int round = 0; round < 1500; ++round) {
            Bytes bytes = file;
            // One to four writes a round. Positions may repeat and a new value may equal the old
            // byte, so a round can change less than that.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) {
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
            attempt(bytes);
        }
    }
}

// The caller's byte budget holds in every decoder before it allocates: a
// small file may declare a picture far larger than the caller's use allows.
TEST(ImageHostileInputTest, EveryDecoderHoldsTheCallersByteBudget)
{
    const RgbaImage image = patternImage(64, 64, true); // 16 KiB of pixels
    const struct {
        const char* name;
        Bytes file;
        std::uint64_t needs; // beyond the pixels, for the decoder's own work
    } cases[] = {
        {"png", encodePng(image), 0},
        {"jpeg", makeJpeg(image), 0},
        // Every coefficient kept while the scans arrive: 2 bytes a sample of 3 components.
        {"progressive jpeg", makeJpeg(image, {.progressive = true}), 64 * 64 * 3 * 2},
        {"bmp", encodeBmp(image), 0},
        {"gif", makeGif(64, 64, {{0, 0, 0}, {255, 0, 0}}, {GifFrameSpec {0, 0, 64, 64, Bytes(64 * 64, 1)}}), 0},
        {"webp", makeWebpLossless(image), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDecodeLimits limits;
        // One byte short of the need: 16384 - 1 for most cases, and 16384 + 24576 - 1 = 40959 for
        // the progressive JPEG.
        limits.maxTotalBytes = 64 * 64 * 4 - 1 + c.needs;
        try {
            (void)decodeImage(c.file, limits);
            // ADD_FAILURE does not leave the test, so the remaining formats are still checked.
            ADD_FAILURE() << "decoded beyond the budget";
        } catch (const ImageCodingError& e) {
            EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge) << e.what();
        }
        // The bound is inclusive: a budget of exactly the need must decode.
        limits.maxTotalBytes = 64 * 64 * 4 + c.needs;
        EXPECT_EQ(decodeImage(c.file, limits).width, 64);
    }
}

// A sequential JPEG of one scan a component keeps every coefficient too,
// which its header does not tell: the library is held to what the budget
// leaves beside the pixels, and passing it is a size refusal, not damage.
TEST(ImageHostileInputTest, AJpegOfSeparateScansHoldsTheBudget)
{
    const Bytes file = makeJpeg(patternImage(1024, 1024, true), {.scanPerComponent = true});
    const std::uint64_t pixels = 1024 * 1024 * 4;
    ImageDecodeLimits limits;
    // Exactly the 4 MiB of pixels, so the picture itself fits and it is the coefficients that must
    // trigger the refusal.
    limits.maxTotalBytes = pixels;
    try {
        (void)decodeImage(file, limits);
        ADD_FAILURE() << "decoded beyond the budget";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge) << e.what();
    }
    // 2 bytes for each of 1024 x 1024 x 3 samples add 6 MiB, and the same file must decode within
    // 10 MiB.
    limits.maxTotalBytes = pixels + 1024 * 1024 * 3 * 2;
    EXPECT_EQ(decodeImage(file, limits).width, 1024);
}

// Every still-picture decoder hears a cancel as it goes, between rows or
// strips, and stops with the cancelled kind: an opening stopped halfway
// stops there.
TEST(ImageHostileInputTest, EveryDecoderStopsAtItsCancelAsItGoes)
{
    RgbaImage picture(96, 96);
    // Each fourth byte is alpha and stays opaque; the others wrap modulo 256 in the cast.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = std::uint8_t(i % 4 == 3 ? 255 : i * 7);
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } files[] = {
        {"PNG", encodePng(picture)},
        {"JPEG", encodeJpeg(picture.pixels, picture.width, picture.height, 0.9)},
        {"BMP", encodeBmp(picture)},
        {"TIFF", encodeTiff(picture)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        int asked = 0;
        ImageDecodeLimits limits;
        // The count starts at 1 and is never below 0, so this callback refuses nothing and merely
        // counts how often a full decode asks.
        limits.cancelled = [&] { return ++asked < 0; };
        ASSERT_NO_THROW(decodeImage(f.file, limits));
        const int whole = asked;
        // At least three calls also keep whole / 2 at 1 or more, so the cancel below falls on a
        // real call.
        ASSERT_GE(whole, 3) << "asked as it goes";
        asked = 0;
        // Says yes from the middle call on: if a full decode asks 97 times, call 48 is the first
        // to cancel.
        limits.cancelled = [&] { return ++asked >= whole / 2; };
        try {
            decodeImage(f.file, limits);
            ADD_FAILURE() << "decoded";
        } catch (const ImageCodingError& e) {
            EXPECT_EQ(e.kind(), ImageCodingError::Kind::cancelled);
        }
        // Equality shows that the decoder stopped at the first yes and did not ask again while
        // unwinding.
        EXPECT_EQ(asked, whole / 2);
    }
}
