/*
 * Checks the import and export of pictures by building small files in memory, passing them through
 * ImageImporter or ImageExporter, and comparing pixels, sizes, durations and printed messages with
 * exact values. Still decoding reports failure through an empty result plus one line on the stream
 * it is given. Animated decoding gives just an empty result, and the memory check throws. The
 * tests share no state, so they can run in any order. Most limits are tried on both sides, so a
 * changed comparison shows up as a failure.
 */
#include "../platform/ImageFixtures.h"

#include "formats/FernoFileDocument.h"
#include "formats/FileLimits.h"
#include "formats/ImageExporter.h"
#include "formats/ImageImporter.h"
#include "platform/image/ApngEncoder.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ferno;
using namespace ferno::test;

namespace {

} // namespace

TEST(ImageImporterTest, StillDecodeReportsEachFailureOnItsOwnLine)
{
    struct Case {
        std::string name;
        Bytes file;
        std::string printed;
    };
    const Bytes png = encodePng(patternImage(4, 4));
    // The two ImageIO messages mark different stages: bytes of no known format fail when the
    // source is created, while a recognised file with unusable content fails when the image is
    // made. Forty bytes of PNG hold the 8-byte signature and the 25-byte IHDR chunk, then stop 7
    // bytes into what follows, so the format is known but no picture can be read.
    const std::vector<Case> cases = {
        {"not an image", Bytes {'h', 'e', 'l', 'l', 'o'}, "ImageIO: Failed to create image source from data\n"},
        {"empty", {}, "ImageIO: Failed to create image source from data\n"},
        {"damaged png", Bytes(png.begin(), png.begin() + 40), "ImageIO: Failed to create CGImage from source\n"},
        {"run-length bmp",
            makeBmp({.width = 1, .height = 1, .bitsPerPixel = 8, .compression = 1, .rows = {0, 0, 0, 0}}),
            "ImageIO: Failed to create CGImage from source\n"},
        {"too wide", encodePng(RgbaImage(8193, 1)), "ImageIO: Image too large (8193x1). Maximum dimension is 8192\n"},
        {"too tall", encodePng(RgbaImage(1, 8193)), "ImageIO: Image too large (1x8193). Maximum dimension is 8192\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream log;
        EXPECT_FALSE(ImageImporter::decodeImage(c.file, log)) << c.name;
        EXPECT_EQ(log.str(), c.printed) << c.name;
    }
    // The limit is inclusive: 8192 decodes without a message, where 8193 above was refused.
    std::ostringstream quiet;
    const auto decoded = ImageImporter::decodeImage(encodePng(RgbaImage(8192, 1)), quiet);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 8192);
    EXPECT_EQ(quiet.str(), "");
}

TEST(ImageImporterTest, StillDecodeIsUprightAndKeepsStraightAlpha)
{
    // The sides differ so that a turn shows in the size. EXIF orientation 6 needs a quarter turn,
    // so 40 x 20 becomes 20 x 40; orientation 1, or no EXIF at all, leaves the width at 40.
    RgbaImage wide(40, 20);
    for (std::size_t i = 3; i < wide.pixels.size(); i += 4) wide.pixels[i] = 255;
    std::ostringstream log;
    EXPECT_EQ(ImageImporter::decodeImage(makeJpeg(wide, {.app1 = makeExif(6)}), log)->width, 20);
    EXPECT_EQ(ImageImporter::decodeImage(makeJpeg(wide, {.app1 = makeExif(6)}), log)->height, 40);
    EXPECT_EQ(ImageImporter::decodeImage(makeJpeg(wide, {.app1 = makeExif(1)}), log)->width, 40);
    EXPECT_EQ(ImageImporter::decodeImage(makeJpeg(wide), log)->width, 40);

    // Partly transparent colours survive export and import unchanged: nothing is premultiplied.
    const Bytes pixels = {200, 10, 3, 1, 127, 63, 0, 128, 64, 32, 0, 128, 9, 8, 7, 254};
    // The first pixel is the hardest case: at alpha 1, premultiplying 200 would round to 1, and
    // dividing back would give 255.
    for (const auto& file : {ImageExporter::pngData(pixels, 2, 2), ImageExporter::bmpData(pixels, 2, 2)}) {
        ASSERT_TRUE(file);
        const auto decoded = ImageImporter::decodeImage(*file, log);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixels, pixels);
    }
    EXPECT_EQ(log.str(), "");
}

TEST(ImageImporterTest, AnimatedDecodeGivesDurationsInMilliseconds)
{
    // GIF delays count hundredths of a second, so 2 becomes 20 ms and 150 becomes 1500 ms. A delay
    // of 0 or none at all becomes 100 ms, but 1 is kept as 10 ms.
    const Bytes gif = makeGif(1, 1, kPalette,
        {pixelFrame(1, 2), pixelFrame(2, 1), pixelFrame(3, 0), pixelFrame(1, std::nullopt), pixelFrame(2, 150)});
    const auto animation = ImageImporter::decodeAnimatedFrames(gif);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->width, 1);
    EXPECT_EQ(animation->height, 1);
    std::vector<int> durations;
    for (const auto& f : animation->frames) durations.push_back(f.durationMilliseconds);
    EXPECT_EQ(durations, (std::vector<int> {20, 10, 100, 100, 1500}));
    EXPECT_EQ(animation->frames[2].pixels, (Bytes {0, 0, 255, 255}));

    // WebP durations are already in milliseconds, so 40 stays as it is; 0 gets the same 100 ms as
    // in a GIF.
    const Bytes webp = makeAnimatedWebp(2, 2, {{patternImage(2, 2), 0, 0, 40}, {patternImage(2, 2), 0, 0, 0}});
    const auto webpAnimation = ImageImporter::decodeAnimatedFrames(webp);
    ASSERT_TRUE(webpAnimation);
    ASSERT_EQ(webpAnimation->frames.size(), 2u);
    EXPECT_EQ(webpAnimation->frames[0].durationMilliseconds, 40);
    EXPECT_EQ(webpAnimation->frames[1].durationMilliseconds, 100);

    // Fewer than two frames, or no decodable animation: nothing.
    EXPECT_FALSE(ImageImporter::decodeAnimatedFrames(makeGif(1, 1, kPalette, {pixelFrame(1, 5)})));
    EXPECT_FALSE(ImageImporter::decodeAnimatedFrames(encodePng(patternImage(2, 2))));
    // The GIF header and screen descriptor take 13 bytes, so the 7 left here cannot hold a
    // complete frame.
    EXPECT_FALSE(ImageImporter::decodeAnimatedFrames(Bytes(gif.begin(), gif.begin() + 20)));
    EXPECT_FALSE(ImageImporter::decodeAnimatedFrames(Bytes {'G', 'I', 'F', '8', '9', 'a'}));
}

TEST(ImageImporterTest, AnAnimationIsHeldToTheBudgetOfAnArtworkFile)
{
    // Two frames of 8192 x 8192: 512 MB of pixels in a file of some 100 KB,
    // once refused against a fixed gigabyte for the frames and the canvases
    // they are composed on, while the same pixels in an artwork file open.
    ASSERT_GE(fileLimits::pixelMemoryBudget(), std::uint64_t(2) << 30);
    constexpr int side = maxImageDimension;
    ApngWriter writer(side, side, 0);
    // The lowest byte of each entry is red and the highest is alpha: 0xff336699 is read back below
    // as 0x99, 0x66, 0x33, 255.
    const std::uint32_t palette[] = {0xff336699u, 0xff0000ffu};
    writer.addIndexedFrame(
        std::vector<std::uint8_t>(std::size_t(side) * side, 0), {0, 0, side, side, false}, {1, 10}, palette);
    // This frame covers just the pixel at (5, 7). The rest of its picture must come from the first
    // frame, which the far corner checks at the end.
    writer.addIndexedFrame(std::vector<std::uint8_t> {1}, {5, 7, 1, 1, false}, {1, 10}, palette);
    const Bytes file = writer.finish();
    // Guards the premise that a small file can unpack to very large frames.
    ASSERT_LT(file.size(), std::size_t(1) << 20);
    auto animation = ImageImporter::decodeAnimatedFrames(file);
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->frames.size(), 2u);
    const auto pixel = [&](int frame, int x, int y) {
        const auto& p = animation->frames[std::size_t(frame)].pixels;
        const std::size_t at = (std::size_t(y) * side + std::size_t(x)) * 4;
        return std::vector<int>(p.begin() + std::ptrdiff_t(at), p.begin() + std::ptrdiff_t(at + 4));
    };
    EXPECT_EQ(pixel(0, 5, 7), (std::vector<int> {0x99, 0x66, 0x33, 255}));
    EXPECT_EQ(pixel(1, 5, 7), (std::vector<int> {255, 0, 0, 255}));
    EXPECT_EQ(pixel(1, side - 1, side - 1), (std::vector<int> {0x99, 0x66, 0x33, 255}));
}

TEST(ImageImporterTest, CelMemoryCountsWhatThinPicturesReallyTake)
{
    // 2000 frames of 8192 x 1: 65.5 MB of pixels; as cels, their flat
    // arrays and tiles of one row each, 131 MB.
    const std::uint64_t megabyte = 1000000;
    // Caught by hand because the message is checked too: 8192 x 1 x 4 x 2000 is 65,536,000 bytes,
    // and twice that is reported as 131 MB.
    try {
        ImageImporter::checkCelMemory(8192, 1, 2000, 100 * megabyte);
        ADD_FAILURE() << "taken";
    } catch (const FileReadTooLargeError& e) {
        EXPECT_NE(std::string(e.what()).find("need 131 MB of memory"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(ImageImporter::checkCelMemory(8192, 1, 2000, 132 * megabyte));
    // 2048 x 2: half the pixels, half the bytes (65.5 MB).
    EXPECT_NO_THROW(ImageImporter::checkCelMemory(2048, 2, 2000, 66 * megabyte));
    // The need is 65,536,000 bytes, so 66 million is enough and 65 million is not.
    EXPECT_THROW(ImageImporter::checkCelMemory(2048, 2, 2000, 65 * megabyte), FileReadTooLargeError);
    // A square picture costs its pixels twice, tiles and all.
    EXPECT_NO_THROW(ImageImporter::checkCelMemory(4096, 4096, 16, 2 * 4096 * 4096 * 4 * std::uint64_t(16)));
    // The budget is exactly what 16 frames take, 2,147,483,648 bytes. Meeting it is allowed; one
    // more frame is refused.
    EXPECT_THROW(
        ImageImporter::checkCelMemory(4096, 4096, 17, 2 * 4096 * 4096 * 4 * std::uint64_t(16)), FileReadTooLargeError);
    // The pixel bytes come to 2^28 x 2^62 = 2^90, which would wrap to 0 in 64 bits and seem to fit
    // any budget.
    EXPECT_THROW(
        ImageImporter::checkCelMemory(8192, 8192, std::uint64_t(1) << 62, 4 * megabyte), FileReadTooLargeError);
}

TEST(ImageExporterTest, EncodesExactlyTheGivenBytes)
{
    const RgbaImage image = patternImage(3, 2);
    Bytes longer = image.pixels;
    // A 3 x 2 picture needs 24 bytes. Six surplus bytes must not reach the file, while 23 bytes, a
    // zero width or a negative height must give no file.
    longer.resize(30, 0xee);
    const Bytes shorter(image.pixels.begin(), image.pixels.end() - 1);
    for (auto encode : {&ImageExporter::pngData, &ImageExporter::bmpData}) {
        const auto exact = encode(image.pixels, 3, 2);
        ASSERT_TRUE(exact);
        EXPECT_EQ(decodeImage(*exact), image);
        const auto ignoringTail = encode(longer, 3, 2);
        ASSERT_TRUE(ignoringTail);
        EXPECT_EQ(decodeImage(*ignoringTail), image);
        EXPECT_FALSE(encode(shorter, 3, 2));
        EXPECT_FALSE(encode(image.pixels, 0, 2));
        EXPECT_FALSE(encode(image.pixels, 3, -2));
    }
}
