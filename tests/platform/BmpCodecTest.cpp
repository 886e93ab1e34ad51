/*
 * Checks the BMP encoder and decoder with pictures encoded and decoded back, with files laid out
 * field by field, and with files the decoder must refuse. Expected pictures list RGBA pixels from
 * the top row down, while a spec's rows hold bytes as stored, usually blue first and bottom row
 * first. makeBmp writes what its spec says, so a refusal case can be a good spec with a small
 * change. The fixed bytes also catch an error that encoder and decoder share, which a round trip
 * would hide.
 */
#include "ImageFixtures.h"

#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace ferno;
using namespace ferno::test;

namespace {

using Px = std::array<std::uint8_t, 4>;

// Fills the picture row by row from the top. The list must not be longer than w * h, since nothing
// checks the write at i * 4.
RgbaImage picture(int w, int h, const std::vector<Px>& pixels)
{
    RgbaImage image(w, h);
    for (std::size_t i = 0; i < pixels.size(); ++i) std::copy(pixels[i].begin(), pixels[i].end(), &image.pixels[i * 4]);
    return image;
}

// Rows as stored, from a list of rows of raw bytes, each padded to 4 bytes.
Bytes padded(const std::vector<Bytes>& rows)
{
    Bytes out;
    for (const auto& r : rows) {
        out.insert(out.end(), r.begin(), r.end());
        // The whole output is rounded up, which pads just the new row because every earlier row
        // already ended on a multiple of 4: a 9-byte row goes from 9 to 12, the next from 21 to
        // 24.
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    return out;
}

ImageCodingError decodeError(const Bytes& file)
{
    try {
        decodeBmp(file);
    } catch (const ImageCodingError& e) {
        return e;
    }
    ADD_FAILURE() << "accepted";
    // Reached only when the file was accepted. No refusal case expects this kind, so the caller's
    // kind check fails as well.
    return ImageCodingError(ImageCodingError::Kind::invalidInput, "");
}

const Px R {255, 0, 0, 255}, G {0, 255, 0, 255}, B {0, 0, 255, 255}, W {255, 255, 255, 255}, K {0, 0, 0, 255};

} // namespace

TEST(BmpCodecTest, RoundTripKeepsEveryByteIncludingPartialAlpha)
{
    for (auto [w, h] : {std::pair {1, 1}, std::pair {5, 3}, std::pair {17, 4}}) {
        const RgbaImage image = patternImage(w, h);
        const Bytes file = encodeBmp(image);
        EXPECT_EQ(sniffImageFormat(file), ImageFormat::bmp);
        EXPECT_EQ(decodeBmp(file), image) << w << "x" << h;
        EXPECT_EQ(decodeImage(file), image);
    }
    RgbaImage invisible(3, 3);
    invisible.pixels[0] = 200; // colour under alpha 0 is kept as well
    EXPECT_EQ(decodeBmp(encodeBmp(invisible)), invisible);

    // A version 4 header with bit fields and an alpha mask, rows bottom-up.
    const Bytes file = encodeBmp(picture(1, 2, {R, B}));
    // The info header starts at byte 14 with its own size. Bits a pixel sit 14 bytes into it (28)
    // and the compression 16 bytes in (30), where 3 means bit fields.
    EXPECT_EQ(file[14], 108);
    EXPECT_EQ(file[28], 32);
    EXPECT_EQ(file[30], 3);
    EXPECT_EQ(file.size(), 14u + 108u + 8u);
    // The pixels start at 14 + 108 = 122. The blue bottom row is stored first, and each pixel runs
    // blue, green, red, alpha.
    EXPECT_EQ(Bytes(file.begin() + 122, file.end()), Bytes({255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(BmpCodecTest, EncoderChecksItsInput)
{
    EXPECT_THROW(encodeBmp(Bytes(23), 3, 2), ImageCodingError);
    EXPECT_THROW(encodeBmp(Bytes(24), 0, 2), ImageCodingError);
    EXPECT_THROW(encodeBmp(Bytes(24), 30000, 30000), ImageCodingError); // more than a BMP can hold
    Bytes longer = picture(3, 2, {R, G, B, W, K, R}).pixels;
    // Six bytes more than 3 x 2 pixels need: a longer buffer is accepted and the surplus is not
    // encoded.
    longer.resize(30, 7);
    EXPECT_EQ(decodeBmp(encodeBmp(longer, 3, 2)), picture(3, 2, {R, G, B, W, K, R}));
}

TEST(BmpCodecTest, ReadsTheCommonUncompressedKinds)
{
    const RgbaImage rgbw = picture(3, 2, {R, G, B, W, K, R}); // top row R G B, bottom row W K R
    struct Case {
        std::string name;
        BmpSpec spec;
        RgbaImage expected;
    };
    // A 32-bit file without masks has alpha only if some fourth byte is not 0: with 128 and 0 the
    // second pixel is fully transparent, with 0 and 0 both are opaque. Narrow fields are scaled to
    // 0..255 and rounded: 0x8410 in 5-6-5 splits into 16, 32, 16, giving 16 * 255 / 31 = 132 and
    // 32 * 255 / 63 = 130. Packed indices start at the high bits, so 0x10 0x20 at width 3 reads 1,
    // 0, 2 and the last four bits are ignored.
    const std::vector<Case> cases = {
        {"24-bit bottom-up",
            {.width = 3,
                .height = 2,
                .rows = padded({{255, 255, 255, 0, 0, 0, 0, 0, 255}, {0, 0, 255, 0, 255, 0, 255, 0, 0}})},
            rgbw},
        {"24-bit top-down",
            {.width = 3,
                .height = -2,
                .rows = padded({{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 0, 0, 255}})},
            rgbw},
        {"32-bit, fourth byte unused",
            {.width = 2, .height = 1, .bitsPerPixel = 32, .rows = {0, 0, 255, 0, 255, 0, 0, 0}}, picture(2, 1, {R, B})},
        {"32-bit, fourth byte used as alpha",
            {.width = 2, .height = 1, .bitsPerPixel = 32, .rows = {0, 0, 255, 128, 255, 0, 0, 0}},
            picture(2, 1, {{255, 0, 0, 128}, {0, 0, 255, 0}})},
        {"32-bit bit fields after a 40-byte header, no alpha mask",
            {.width = 1,
                .height = 1,
                .bitsPerPixel = 32,
                .compression = 3,
                .masks = {0xff, 0xff00, 0xff0000},
                .rows = {10, 20, 30, 0}},
            picture(1, 1, {{10, 20, 30, 255}})},
        {"version 5 header, bit fields with alpha, top-down",
            {.headerSize = 124,
                .width = 2,
                .height = -1,
                .bitsPerPixel = 32,
                .compression = 3,
                .masks = {0xff0000, 0xff00, 0xff, 0xff000000},
                .rows = {1, 2, 3, 0, 4, 5, 6, 7}},
            picture(2, 1, {{3, 2, 1, 0}, {6, 5, 4, 7}})},
        {"16-bit 5-5-5", {.width = 2, .height = 1, .bitsPerPixel = 16, .rows = {0x00, 0x7c, 0x1f, 0x00}},
            picture(2, 1, {R, B})},
        {"16-bit 5-6-5 bit fields",
            {.width = 2,
                .height = 1,
                .bitsPerPixel = 16,
                .compression = 3,
                .masks = {0xf800, 0x07e0, 0x001f},
                .rows = {0xe0, 0x07, 0x10, 0x84}},
            picture(2, 1, {G, {132, 130, 132, 255}})},
        {"8-bit palette",
            {.width = 3,
                .height = 1,
                .bitsPerPixel = 8,
                .palette = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}},
                .rows = padded({{2, 1, 0}})},
            picture(3, 1, {B, G, R})},
        {"4-bit palette, odd width",
            {.width = 3,
                .height = 2,
                .bitsPerPixel = 4,
                .palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}},
                .rows = padded({{0x10, 0x20}, {0x21, 0x00}})},
            picture(3, 2, {R, W, K, W, K, R})},
        {"1-bit palette",
            {.width = 10,
                .height = 1,
                .bitsPerPixel = 1,
                .palette = {{0, 0, 0, 0}, {255, 255, 255, 0}},
                .rows = padded({{0xa5, 0x40}})},
            picture(10, 1, {W, K, W, K, K, W, K, W, K, W})},
        {"8-bit index beyond the palette shows black",
            {.width = 1, .height = 1, .bitsPerPixel = 8, .palette = {{255, 255, 255, 0}}, .rows = padded({{7}})},
            picture(1, 1, {K})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = makeBmp(c.spec);
        EXPECT_EQ(sniffImageFormat(file), ImageFormat::bmp);
        EXPECT_EQ(decodeBmp(file), c.expected);
    }
}

TEST(BmpCodecTest, RefusesUnsupportedKindsAndDamagedFiles)
{
    using Kind = ImageCodingError::Kind;
    const BmpSpec good {
        .width = 3, .height = 2, .rows = padded({{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}})};
    // Every change works on a fresh copy of the good spec, so cases do not affect one another.
    auto with = [&](auto change) {
        BmpSpec s = good;
        change(s);
        return makeBmp(s);
    };
    struct Case {
        std::string name;
        Bytes file;
        Kind kind;
        std::string message;
    };
    const Bytes plain = makeBmp(good);
    Bytes core = plain;
    core[14] = 12;
    Bytes farOffset = makeBmp(good);
    // Bytes 10 to 13 hold the offset of the pixel data; this makes it 65535 in a file of 14 + 40 +
    // 24 = 78 bytes.
    farOffset[10] = 0xff;
    farOffset[11] = 0xff;
    // An empty message means only the kind is checked. The too wide and too tall cases keep the 24
    // bytes of rows, so tooLarge also shows that the dimensions are checked before the length of
    // the pixel data. INT_MIN has no positive counterpart in an int, so that height cannot simply
    // be negated.
    const std::vector<Case> cases = {
        {"run-length", with([](BmpSpec& s) {
             s.compression = 1;
             s.bitsPerPixel = 8;
         }),
            Kind::unsupported, "This kind of BMP image is not supported: run-length compression"},
        {"embedded PNG", with([](BmpSpec& s) { s.compression = 5; }), Kind::unsupported, ""},
        {"2 bits a pixel", with([](BmpSpec& s) { s.bitsPerPixel = 2; }), Kind::unsupported,
            "This kind of BMP image is not supported: 2 bits a pixel"},
        {"old 12-byte header", core, Kind::unsupported, ""},
        {"bit fields with gaps", with([](BmpSpec& s) {
             s.bitsPerPixel = 32;
             s.compression = 3;
             // 0xf0f has bits 0-3 and 8-11 set with a hole between them, so it is not a single run
             // of bits.
             s.masks = {0xf0f, 0xf000, 0xff0000};
             s.rows.resize(24);
         }),
            Kind::unsupported, ""},
        {"rows cut short", with([](BmpSpec& s) { s.rows.resize(12); }), Kind::corrupt,
            "The BMP image is damaged: the pixel data is truncated"},
        {"pixel offset beyond the end", farOffset, Kind::corrupt, ""},
        {"cut in the header", Bytes(plain.begin(), plain.begin() + 30), Kind::corrupt, ""},
        {"no pixels", with([](BmpSpec& s) { s.width = 0; }), Kind::corrupt, ""},
        {"smallest height", with([](BmpSpec& s) { s.height = INT_MIN; }), Kind::corrupt, ""},
        {"too wide", with([](BmpSpec& s) { s.width = 9000; }), Kind::tooLarge,
            "Image too large (9000x2). Maximum dimension is 8192"},
        {"too tall, top-down", with([](BmpSpec& s) { s.height = -100000; }), Kind::tooLarge, ""},
        {"not a bitmap", Bytes {'B', 'M'}, Kind::corrupt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCodingError e = decodeError(c.file);
        EXPECT_EQ(e.kind(), c.kind) << e.what();
        if (!c.message.empty()) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}
