// TIFF from and to memory, and the clipboard's choice between PNG and TIFF.

#include "documents/SelectionClipboard.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"
#include "platform/image/TiffCodec.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// A classic little-endian TIFF written field by field here, so the reader
// is checked against bytes our own encoder did not make: uncompressed 8-bit
// RGBA in one strip, alpha unassociated (extra sample 2).
std::vector<std::uint8_t> handMadeTiff(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> out {'I', 'I', 42, 0, 0, 0, 0, 0};
    const auto put16 = [&](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    const std::uint32_t bitsAt = 8;
    put16(8), put16(8), put16(8), put16(8); // bits per sample
    const std::uint32_t pixelsAt = std::uint32_t(out.size());
    out.insert(out.end(), rgba.begin(), rgba.end());
    if (out.size() % 2) out.push_back(0);
    const std::uint32_t ifd = std::uint32_t(out.size());
    out[4] = std::uint8_t(ifd), out[5] = std::uint8_t(ifd >> 8), out[6] = std::uint8_t(ifd >> 16), out[7] = std::uint8_t(ifd >> 24);
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const Entry entries[] = {
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 4, bitsAt}, {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, 1, pixelsAt}, {277, 3, 1, 4}, {278, 4, 1, height}, {279, 4, 1, std::uint32_t(rgba.size())},
        {284, 3, 1, 1}, {338, 3, 1, 2},
    };
    put16(std::uint16_t(std::size(entries)));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        if (e.type == 3 && e.count == 1) {
            put16(e.value);
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    return out;
}

} // namespace

TEST(TiffCodec, ReadsAHandMadeRgbaFileAndUndoesNothingForStraightAlpha)
{
    const std::vector<std::uint8_t> rgba {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
    const auto file = handMadeTiff(2, 2, rgba);
    ASSERT_TRUE(looksLikeTiff(file));
    EXPECT_EQ(tiffImageSize(file), (std::optional<std::pair<std::int64_t, std::int64_t>>({2, 2})));
    const RgbaImage image = decodeTiff(file);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    // libtiff premultiplies unassociated alpha; undoing it with truncation
    // gives the opaque and transparent pixels back exactly, and the half
    // transparent one within the premultiplication's rounding.
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + 4),
        (std::vector<std::uint8_t> {255, 0, 0, 255}));
    EXPECT_EQ(image.pixels[7], 128);
    EXPECT_NEAR(image.pixels[5], 255, 2);
    EXPECT_EQ(image.pixels[11], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin() + 12, image.pixels.end()),
        (std::vector<std::uint8_t> {10, 20, 30, 255}));
}

TEST(TiffCodec, OwnFilesRoundTripOpaquePixels)
{
    RgbaImage image(3, 2);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 11);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    EXPECT_EQ(decodeTiff(encodeTiff(image)), image);
}

TEST(TiffCodec, HugeDeclaredSizesAndJunkAreRefusedBeforeAllocation)
{
    const auto huge = handMadeTiff(100000, 100000, {1, 2, 3, 4});
    EXPECT_EQ(tiffImageSize(huge), (std::optional<std::pair<std::int64_t, std::int64_t>>({100000, 100000})));
    try {
        decodeTiff(huge);
        FAIL() << "decoded";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
    }
    // The clipboard reads the size alone and decodes nothing.
    const auto sized = imageFromPasteboardBytes({}, huge);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width, 100000);
    EXPECT_TRUE(sized->pixels.empty());

    const std::vector<std::uint8_t> junk {'I', 'I', 42, 0, 0xff, 0xff, 0xff, 0x7f, 1, 2};
    EXPECT_THROW(decodeTiff(junk), ImageCodingError);
    EXPECT_FALSE(tiffImageSize(junk));
    EXPECT_THROW(decodeTiff(std::vector<std::uint8_t> {1, 2, 3}), ImageCodingError);
}

TEST(PasteboardBytes, PngFirstElseTiffAndOversizePngByItsHeader)
{
    RgbaImage red(1, 1, {255, 0, 0, 255});
    RgbaImage blue(1, 1, {0, 0, 255, 255});
    const auto png = encodePng(red);
    const auto tiff = encodeTiff(blue);
    EXPECT_EQ(imageFromPasteboardBytes(png, tiff), red);
    EXPECT_EQ(imageFromPasteboardBytes({}, tiff), blue);
    // A PNG that does not decode falls back to the TIFF.
    std::vector<std::uint8_t> broken(png.begin(), png.begin() + 30);
    EXPECT_EQ(imageFromPasteboardBytes(broken, tiff), blue);
    EXPECT_FALSE(imageFromPasteboardBytes({}, {}));

    auto wide = encodePng(RgbaImage(1, 1));
    // IHDR width 4097: refused by the header, never decoded.
    wide[16] = 0, wide[17] = 0, wide[18] = 0x10, wide[19] = 0x01;
    const auto sized = imageFromPasteboardBytes(wide, {});
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width, 4097);
    EXPECT_TRUE(sized->pixels.empty());
}

TEST(PasteboardBytes, UnpremultiplyTruncates)
{
    std::vector<std::uint8_t> px {64, 128, 200, 128, 10, 20, 30, 0, 1, 2, 3, 255, 200, 0, 0, 100};
    unpremultiplyTruncating(px);
    // 64 / (128 / 255) = 127.5 -> 127; 200 / (128 / 255) caps at 255.
    EXPECT_EQ(px, (std::vector<std::uint8_t> {127, 255, 255, 128, 10, 20, 30, 0, 1, 2, 3, 255, 255, 0, 0, 100}));
}
