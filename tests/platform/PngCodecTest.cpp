/*
 * Checks the PNG decoder and encoder against pictures computed here without either of them. For
 * the layout tests, build produces a PngSpec together with the RGBA it must decode to, makePng
 * turns the spec into a file, and decodePng's result is compared with no tolerance. The remaining
 * tests start from encodePng output or from a built file and patch, reorder or add chunks by hand,
 * so they depend on exact byte offsets and on recomputed CRCs. Refusals are expected as
 * ImageCodingError, and its kind is checked along with, for oversized pictures, the full message.
 */
#include "ImageFixtures.h"

#include "platform/image/ImageCodec.h"
#include "support/ZlibWork.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace ferno;
using namespace ferno::test;

namespace {

struct Variant {
    std::string name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    // For a palette this gives an alpha table, for grey and RGB one colour key that turns matching
    // pixels clear. Leave it false for types with an alpha channel: build would still write a key,
    // but the alpha it expects ignores it.
    bool trns = false;
};

// Counts samples stored per pixel, not colours shown: a palette pixel is one index, so it counts
// as 1 like grey.
int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// A sample value of the given depth; 16-bit samples include values that
// tell rounding from truncation.
unsigned sampleAt(int x, int y, int c, int depth, int paletteSize)
{
    // The modulo keeps an index inside the palette, so even an 8-bit palette file uses only
    // indexes 0 to 15.
    if (paletteSize) return static_cast<unsigned>(x * 5 + y * 3 + 1) % static_cast<unsigned>(paletteSize);
    if (depth == 16) {
        // 0x0081 is 129 / 257 = 0.502 and must give 1, where keeping the high byte gives 0.
        // Likewise 0xff7f rounds to 255 while its high byte is 254. 0x0080, just under one half,
        // must stay 0.
        static constexpr unsigned values[] = {0, 0x7fff, 0x8080, 0xffff, 0x0080, 0x0081, 0x1234, 0xff7f};
        return values[(x + y * 3 + c) % 8];
    }
    return static_cast<unsigned>(x * 5 + y * 3 + c * 7 + 1) % (1u << depth);
}

// Widens or narrows a sample to 8 bits. Up to 8 bits the division is exact, because 255 is a
// multiple of 1, 3, 15 and 255: the 2-bit sample 2 gives 2 * 255 / 3 = 170. Only 16-bit samples
// need rounding.
std::uint8_t to8(unsigned v, int depth)
{
    if (depth == 16) return static_cast<std::uint8_t>(std::lround(v * 255.0 / 65535.0));
    return static_cast<std::uint8_t>(v * 255 / ((1u << depth) - 1));
}

// Builds the file of one variant and the RGBA its decoding must give.
std::pair<PngSpec, RgbaImage> build(const Variant& v, int width, int height)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = v.colorType;
    spec.bitDepth = v.bitDepth;
    spec.interlaced = v.interlaced;
    const int channels = channelsOf(v.colorType);
    const bool palette = v.colorType == PNG_COLOR_TYPE_PALETTE;
    // At most 16 colours, so an 8-bit palette file carries a table much shorter than the 256 its
    // indexes could address.
    const int paletteSize = palette ? std::min(1 << v.bitDepth, 16) : 0;
    for (int i = 0; i < paletteSize; ++i) {
        spec.palette.push_back({static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(255 - i * 9),
            static_cast<std::uint8_t>(i * 40 % 256)});
    }
    // Shorter than the palette: index 0 is clear, index 1 half transparent, and indexes past the
    // table are opaque, which the expected alpha below follows.
    if (v.trns && palette) spec.trnsAlpha = {0, 128};
    // The key is the sample of pixel (1, 0), so pictures wider than one pixel have at least one
    // clear pixel. In an 8-bit grey file it is 6. At 1x1 the sole pixel has sample 1, so the key
    // is present but matches nothing.
    const unsigned transparentValue = sampleAt(1, 0, 0, v.bitDepth, paletteSize);
    std::array<unsigned, 3> transparentColor
        = {sampleAt(1, 0, 0, v.bitDepth, 0), sampleAt(1, 0, 1, v.bitDepth, 0), sampleAt(1, 0, 2, v.bitDepth, 0)};
    if (v.trns && !palette) {
        spec.trnsColor = std::array<std::uint16_t, 3> {static_cast<std::uint16_t>(transparentColor[0]),
            static_cast<std::uint16_t>(transparentColor[1]), static_cast<std::uint16_t>(transparentColor[2])};
    }

    RgbaImage expected(width, height);
    for (int y = 0; y < height; ++y) {
        // Starts afresh for each row, since PNG rows begin on a byte boundary. Rows are appended
        // top to bottom for interlaced variants too; here only the flag in the spec tells them
        // apart.
        unsigned bitBuffer = 0;
        int bitCount = 0;
        for (int x = 0; x < width; ++x) {
            std::array<unsigned, 4> s {};
            for (int c = 0; c < channels; ++c) {
                s[c] = sampleAt(x, y, c, v.bitDepth, paletteSize);
                if (v.bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    spec.rows.push_back(static_cast<std::uint8_t>(s[c] >> 8));
                    spec.rows.push_back(static_cast<std::uint8_t>(s[c]));
                } else {
                    // The leftmost pixel ends up in the highest bits. A 2-bit grey row of width 5
                    // has samples 1, 2, 3, 0, 1: the first four make 0x6c, and the last one is
                    // left over for the padding after the loop.
                    bitBuffer = (bitBuffer << v.bitDepth) | s[c];
                    bitCount += v.bitDepth;
                    // Equality is enough because depths 1, 2, 4 and 8 all divide 8, so the count
                    // cannot step over it.
                    if (bitCount == 8) {
                        spec.rows.push_back(static_cast<std::uint8_t>(bitBuffer));
                        bitBuffer = 0;
                        bitCount = 0;
                    }
                }
            }
            std::uint8_t* e = expected.pixel(x, y);
            switch (v.colorType) {
            case PNG_COLOR_TYPE_PALETTE: {
                const auto& rgb = spec.palette[s[0]];
                e[0] = rgb[0], e[1] = rgb[1], e[2] = rgb[2];
                e[3] = s[0] < spec.trnsAlpha.size() ? spec.trnsAlpha[s[0]] : 255;
                break;
            }
            case PNG_COLOR_TYPE_GRAY:
                e[0] = e[1] = e[2] = to8(s[0], v.bitDepth);
                // The key is compared with the sample as stored, before scaling to 8 bits.
                // Compared afterwards, two different 16-bit samples could fall on the same value
                // and both turn clear.
                e[3] = v.trns && s[0] == transparentValue ? 0 : 255;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                e[0] = e[1] = e[2] = to8(s[0], v.bitDepth);
                e[3] = to8(s[1], v.bitDepth);
                break;
            case PNG_COLOR_TYPE_RGB:
                for (int c = 0; c < 3; ++c) e[c] = to8(s[c], v.bitDepth);
                e[3] = v.trns && s[0] == transparentColor[0] && s[1] == transparentColor[1]
                        && s[2] == transparentColor[2]
                    ? 0
                    : 255;
                break;
            default:
                for (int c = 0; c < 4; ++c) e[c] = to8(s[c], v.bitDepth);
                break;
            }
        }
        // Left-aligns the unfinished byte with zero bits below: in the width 5 example the
        // remaining 01 becomes 0x40.
        if (bitCount > 0) spec.rows.push_back(static_cast<std::uint8_t>(bitBuffer << (8 - bitCount)));
    }
    return {spec, expected};
}

} // namespace

TEST(PngCodecTest, DecodesEveryColourTypeAndDepthToStraightRgba)
{
    const std::vector<Variant> variants = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey2", PNG_COLOR_TYPE_GRAY, 2},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey8 tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey2 tRNS", PNG_COLOR_TYPE_GRAY, 2, false, true},
        {"grey+alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey+alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"rgb8 tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16},
        {"palette1", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette2 tRNS", PNG_COLOR_TYPE_PALETTE, 2, false, true},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
        {"palette8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"interlaced rgba8", PNG_COLOR_TYPE_RGBA, 8, true},
        {"interlaced palette4 tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, true},
        {"interlaced grey16", PNG_COLOR_TYPE_GRAY, 16, true},
        {"interlaced grey1", PNG_COLOR_TYPE_GRAY, 1, true},
    };
    for (const auto& v : variants) {
        // Odd widths leave a partly filled last byte at depths below 8. For interlaced files, 11x9
        // spans more than one 8x8 block, 5x3 has no rows in the third pass, and 1x1 has pixels in
        // the first pass alone.
        for (auto [w, h] : {std::pair {5, 3}, std::pair {11, 9}, std::pair {1, 1}}) {
            SCOPED_TRACE(v.name + " " + std::to_string(w) + "x" + std::to_string(h));
            const auto [spec, expected] = build(v, w, h);
            const Bytes file = makePng(spec);
            EXPECT_EQ(sniffImageFormat(file), ImageFormat::png);
            const RgbaImage decoded = decodePng(file);
            // The sizes are asserted first, so a wrong size ends the test rather than being
            // reported as a pixel difference.
            ASSERT_EQ(decoded.width, w);
            ASSERT_EQ(decoded.height, h);
            EXPECT_EQ(decoded.pixels, expected.pixels);
            EXPECT_EQ(decodeImage(file), decoded);
        }
    }
}

TEST(PngCodecTest, RoundTripKeepsEveryByteIncludingPartialAlpha)
{
    for (auto [w, h] : {std::pair {1, 1}, std::pair {7, 5}, std::pair {64, 3}}) {
        const RgbaImage image = patternImage(w, h);
        const Bytes file = encodePng(image);
        EXPECT_EQ(decodePng(file), image) << w << "x" << h;
    }
}

TEST(PngCodecTest, EncoderChecksItsInput)
{
    const RgbaImage image = patternImage(3, 2, true);
    // Extra bytes are ignored.
    std::vector<std::uint8_t> longer = image.pixels;
    // The 3x2 picture needs 3 * 2 * 4 = 24 bytes, so six bytes of 9 follow it and must not show in
    // the result.
    longer.resize(30, 9);
    EXPECT_EQ(decodePng(encodePng(longer, 3, 2)), image);
    // Too few bytes or an empty size are refused.
    std::vector<std::uint8_t> shorter(image.pixels.begin(), image.pixels.end() - 1);
    // 0x2 and 3x-1 ask for no bytes at all, so the 24 given are not too few and the size itself
    // has to be refused. With -5x-5 the signs cancel in the product, 25, so each side matters on
    // its own.
    for (auto [w, h, bytes] : {std::tuple {3, 2, shorter}, std::tuple {0, 2, image.pixels},
             std::tuple {3, -1, image.pixels}, std::tuple {-5, -5, image.pixels}}) {
        try {
            encodePng(bytes, w, h);
            ADD_FAILURE() << "accepted " << w << "x" << h;
        } catch (const ImageCodingError& e) {
            EXPECT_EQ(e.kind(), ImageCodingError::Kind::invalidInput);
        }
    }
}

TEST(PngCodecTest, SizeLimitIsCheckedBeforeDecoding)
{
    // At the limit: accepted.
    for (auto [w, h] : {std::pair {8192, 1}, std::pair {1, 8192}}) {
        const RgbaImage decoded = decodePng(encodePng(RgbaImage(w, h)));
        EXPECT_EQ(decoded.width, w);
        EXPECT_EQ(decoded.height, h);
    }
    // Above it: refused with the sizes and the maximum in the message.
    struct Case {
        int w, h;
        const char* message;
    };
    for (const Case& c : {Case {8193, 1, "Image too large (8193x1). Maximum dimension is 8192"},
             Case {1, 8193, "Image too large (1x8193). Maximum dimension is 8192"}}) {
        try {
            decodePng(encodePng(RgbaImage(c.w, c.h)));
            ADD_FAILURE() << "accepted " << c.w << "x" << c.h;
        } catch (const ImageCodingError& e) {
            EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(PngCodecTest, HugeDeclaredSizeFailsWithoutAllocating)
{
    // A valid header claiming 2^31-1 x 2^31-1 pixels, followed by almost nothing.
    Bytes file = encodePng(RgbaImage(1, 1));
    auto setBE32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    // Width and height are the first two fields of the IHDR data, which starts at 16: 8 signature
    // bytes, a 4-byte length and the 4-byte type come before it. As RGBA the claimed picture would
    // need nearly 2^64 bytes.
    setBE32(16, 0x7fffffff);
    setBE32(20, 0x7fffffff);
    // Must come after both sizes are written. The CRC covers the type and the 13 data bytes, 17
    // bytes from offset 12; left stale, the header could be refused as damaged and the size limit
    // would go untested.
    setBE32(29, static_cast<std::uint32_t>(crc32(0, file.data() + 12, 17)));
    try {
        decodePng(file);
        FAIL() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "Image too large (2147483647x2147483647). Maximum dimension is 8192");
    }
}

TEST(PngCodecTest, AppliesExifOrientationOfAnExifChunk)
{
    const RgbaImage image = patternImage(3, 2);
    const auto [spec0, expected] = build({"rgba8", PNG_COLOR_TYPE_RGBA, 8}, 3, 2);
    PngSpec spec = spec0;
    spec.exif = makeExif(6, true, false);
    const RgbaImage decoded = decodePng(makePng(spec));
    // The expected picture comes from applyExifOrientation itself, so the literal sizes below
    // independently confirm that orientation 6 swaps 3x2 to 2x3.
    EXPECT_EQ(decoded, applyExifOrientation(expected, 6));
    EXPECT_EQ(decoded.width, 2);
    EXPECT_EQ(decoded.height, 3);
}

TEST(PngCodecTest, CompressedDataAfterTheLastRowIsNotInflated)
{
    // 128 MiB of zeros after the rows, from a stream of about 128 KB: the
    // picture decodes as without them and they are not inflated (what zlib
    // had already been handed may be). An eXIf chunk after the image data
    // still turns the picture.
    struct Case {
        Variant variant;
        int width;
        int height;
        bool exifAfterTheData = false;
    };
    // The last row arrives at different points of the interlacing: 7x5 has pixels in all seven
    // passes, 1x1 only in the first, and 2x9 has none in the second and fourth.
    const Case cases[] = {
        {{"rgba8", PNG_COLOR_TYPE_RGBA, 8}, 1, 1},
        {{"rgba8", PNG_COLOR_TYPE_RGBA, 8}, 3, 2, true},
        {{"interlaced rgba8", PNG_COLOR_TYPE_RGBA, 8, true}, 7, 5},
        {{"interlaced palette4 tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, true}, 1, 1},
        {{"interlaced grey16", PNG_COLOR_TYPE_GRAY, 16, true}, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant.name + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        auto [spec, expected] = build(c.variant, c.width, c.height);
        if (c.exifAfterTheData) spec.exif = makeExif(6, true, false);
        Chunks chunks = chunksOf(makePng(spec));
        Chunks reordered;
        for (auto& [type, data] : chunks) {
            // Drops the chunk from where makePng put it; the IEND step below adds it again, after
            // the image data.
            if (type == "eXIf") continue;
            if (type == "IDAT") data = withZerosAfter(data, std::uint64_t(128) << 20);
            if (type == "IEND" && c.exifAfterTheData) reordered.emplace_back("eXIf", spec.exif);
            reordered.emplace_back(type, data);
        }
        // With several IDAT chunks the loop would have put zeros into the middle of the compressed
        // stream. Counting after the loop is fine, as it changes the data in chunks but not the
        // types.
        ASSERT_EQ(std::count_if(chunks.begin(), chunks.end(), [](const auto& k) { return k.first == "IDAT"; }), 1);
        const RgbaImage want = c.exifAfterTheData ? applyExifOrientation(expected, 6) : expected;
        RgbaImage decoded;
        const ZlibWork work = zlibWorkOf([&] { decoded = decodePng(fileOf(reordered)); });
        EXPECT_EQ(decoded, want);
        // The pictures need a few hundred bytes at most. The zeros expand about a thousandfold, so
        // 16 MiB allows for roughly 16 KB of input already handed to zlib, yet is an eighth of
        // what inflating everything would take.
        EXPECT_LT(work.inflatedBytes, std::uint64_t(16) << 20);
    }
}

TEST(PngCodecTest, AnimatedPngGivesItsDefaultImageAndItsFrames)
{
    // Frames data as a PNG chunk: big-endian length, type, data, CRC. The length counts the data
    // alone, while the CRC also covers the type, hence the start at offset 4.
    auto chunk = [](const char* type, const Bytes& data) {
        Bytes out;
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), out.data() + 4, 4 + data.size()));
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
        return out;
    };
    auto be = [](std::initializer_list<std::uint32_t> words, Bytes tail = {}) {
        Bytes out;
        for (std::uint32_t w : words) {
            for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        }
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    const RgbaImage first = patternImage(2, 2);
    Bytes file = encodePng(first);
    // The second frame's compressed data, taken from another file's IDAT.
    const Bytes other = encodePng(patternImage(2, 2, true));
    // The 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC). This
    // holds only while encodePng writes IDAT directly after IHDR, which the assertion checks.
    const std::size_t idat = 33;
    ASSERT_EQ(std::string(other.begin() + idat + 4, other.begin() + idat + 8), "IDAT");
    const std::size_t length = (other[idat] << 24) | (other[idat + 1] << 16) | (other[idat + 2] << 8) | other[idat + 3];
    const Bytes secondData(other.begin() + idat + 8, other.begin() + idat + 8 + static_cast<std::ptrdiff_t>(length));

    const Bytes frameControl = {0, 1, 0, 10, 0, 0}; // delay 1/10 s, no disposal, source blending
    // Two frames, and a play count of 0, which means looping without end. The chunk has to precede
    // IDAT for the file to count as animated.
    Bytes before = chunk("acTL", be({2, 0}));
    // Sequence number 0, size 2x2, offset 0, 0. Standing before IDAT, it makes the default image
    // the first frame as well.
    const Bytes fcTL0 = chunk("fcTL", be({0, 2, 2, 0, 0}, frameControl));
    before.insert(before.end(), fcTL0.begin(), fcTL0.end());
    Bytes after = chunk("fcTL", be({1, 2, 2, 0, 0}, frameControl));
    // fcTL and fdAT share one run of sequence numbers, so this chunk takes 2 after the 0 and 1 of
    // the two fcTL chunks. Apart from that leading number its content is ordinary IDAT data.
    const Bytes fdAT = chunk("fdAT", be({2}, secondData));
    after.insert(after.end(), fdAT.begin(), fdAT.end());
    // An IEND chunk has no data and is 12 bytes long: length, type and CRC.
    file.insert(file.end() - 12, after.begin(), after.end()); // before IEND
    file.insert(file.begin() + idat, before.begin(), before.end());

    EXPECT_EQ(decodePng(file), first);
    // Its frames are read as an animation.
    const AnimatedImage animation = decodeAnimatedImage(file);
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.frames[0].image, first);
    // The second frame covers the whole canvas and replaces what is there, so it must equal the
    // other file's picture with nothing of the first showing through.
    EXPECT_EQ(animation.frames[1].image, decodePng(other));
    EXPECT_EQ(animation.frames[1].durationMilliseconds(), 100);
}
