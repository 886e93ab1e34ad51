/*
 * Tests JPEG decoding with small pictures whose content reads back as letters: flat colour blocks
 * or marked pixels are encoded or turned, and the result is compared with a string such as
 * "DA/EB/FC". One table of expected strings serves both applyExifOrientation alone and the full
 * decode, so the two have to agree. The Exif reader is also tried by itself on altered bytes,
 * where it answers 1 instead of failing. Damaged files go through errorKind, which turns the
 * thrown error into a value to compare.
 */
#include "ImageFixtures.h"

#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

using namespace ferno;
using namespace ferno::test;

namespace {

using Rgb = std::array<int, 3>;

// Six well-separated colours for the six 8x8 blocks of a 3x2-block picture.
const std::map<char, Rgb> kBlockColours = {
    {'A', {255, 0, 0}},
    {'B', {0, 255, 0}},
    {'C', {0, 0, 255}},
    {'D', {255, 255, 0}},
    {'E', {255, 0, 255}},
    {'F', {0, 255, 255}},
};

// Stored picture: blocks A B C over D E F.
RgbaImage blockPicture()
{
    const char* layout[] = {"ABC", "DEF"};
    RgbaImage image(24, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Dividing by 8 picks the block: pixel (17, 9) reads layout[1][2], which is F.
            const Rgb& c = kBlockColours.at(layout[y / 8][x / 8]);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(c[0]);
            p[1] = static_cast<std::uint8_t>(c[1]);
            p[2] = static_cast<std::uint8_t>(c[2]);
            p[3] = 255;
        }
    }
    return image;
}

// The blocks' letters of a decoded picture, row by row ("?" for no match).
std::string blockLetters(const RgbaImage& image)
{
    std::string letters;
    for (int by = 0; by < image.height / 8; ++by) {
        if (by) letters += '/';
        for (int bx = 0; bx < image.width / 8; ++bx) {
            // Samples near the middle of the block, since JPEG coding can blur the colours along
            // its edges.
            const std::uint8_t* p = image.pixel(bx * 8 + 4, by * 8 + 4);
            char found = '?';
            for (const auto& [letter, c] : kBlockColours) {
                // Any two block colours differ by 255 in at least one channel, so a tolerance of
                // 12 absorbs the coding loss and can never match two letters.
                if (std::abs(p[0] - c[0]) < 12 && std::abs(p[1] - c[1]) < 12 && std::abs(p[2] - c[2]) < 12) {
                    found = letter;
                }
            }
            letters += found;
        }
    }
    return letters;
}

// What each orientation shows upright, for the stored blocks A B C / D E F.
const std::vector<std::pair<int, std::string>> kUpright = {
    {1, "ABC/DEF"},
    {2, "CBA/FED"},
    {3, "FED/CBA"},
    {4, "DEF/ABC"},
    {5, "AD/BE/CF"},
    {6, "DA/EB/FC"},
    {7, "FC/EB/DA"},
    {8, "CF/BE/AD"},
};

// Gives the kind of error decodeJpeg refuses a file with. Exceptions of other types pass through
// to the test.
ImageCodingError::Kind errorKind(const Bytes& file)
{
    try {
        decodeJpeg(file);
    } catch (const ImageCodingError& e) {
        return e.kind();
    }
    // FAIL() returns without a value and would not compile in a function with a result. The
    // failure is recorded instead, and the kind returned after it is just a filler.
    ADD_FAILURE() << "accepted";
    return ImageCodingError::Kind::invalidInput;
}

} // namespace

TEST(ExifOrientationTest, AllEightOrientationsMapPixelsTheStandardWay)
{
    // Stored 3x2 picture with six distinct pixels: A B C over D E F.
    RgbaImage stored(3, 2);
    const std::string letters = "ABCDEF";
    // The letter's code goes into the red byte: i = 3 writes 'D' at byte 12, which is pixel (0, 1)
    // of the three-wide picture.
    for (int i = 0; i < 6; ++i) stored.pixels[static_cast<std::size_t>(i) * 4] = static_cast<std::uint8_t>(letters[i]);
    for (const auto& [orientation, expected] : kUpright) {
        // Orientation 6 gives "DA/EB/FC": the stored left column, read from the bottom up, becomes
        // the top row, and the 3 x 2 picture becomes 2 x 3.
        const RgbaImage upright = applyExifOrientation(stored, orientation);
        std::string shown;
        for (int y = 0; y < upright.height; ++y) {
            if (y) shown += '/';
            for (int x = 0; x < upright.width; ++x) shown += static_cast<char>(upright.pixel(x, y)[0]);
        }
        EXPECT_EQ(shown, expected) << "orientation " << orientation;
    }
    // Values outside 1 to 8 must leave size and pixels as they were.
    for (int unknown : {0, 9, -1, 255}) EXPECT_EQ(applyExifOrientation(stored, unknown), stored);
}

TEST(ExifOrientationTest, ReadsTheTagAndIgnoresMalformedData)
{
    for (int o = 1; o <= 8; ++o) {
        for (bool bigEndian : {false, true}) {
            for (bool prefix : {false, true}) EXPECT_EQ(exifOrientation(makeExif(o, bigEndian, prefix)), o);
        }
    }
    // Cameras store the tag in other integer types too (signed long is common).
    for (int type : {1, 4, 6, 8, 9}) {
        for (bool bigEndian : {false, true}) {
            EXPECT_EQ(exifOrientation(makeExif(6, bigEndian, false, type)), 6) << "type " << type;
            // In an 8-bit field -6 has the bits 0xfa, which is 250 unsigned and -6 signed. Either
            // reading is outside 1 to 8, so the answer is the default 1.
            EXPECT_EQ(exifOrientation(makeExif(-6, bigEndian, false, type)), 1) << "negative, type " << type;
        }
    }
    // The offsets used below hold for this variant: without the prefix the TIFF header starts at
    // 0, and in little-endian order the low byte comes first, so changing one byte sets a small
    // field value.
    const Bytes good = makeExif(6, false, false);
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // Byte order is at 0, the magic 42 at 2, the directory offset at 4 and the entry count at 8.
    // Entries of 12 bytes start at 10, and the orientation entry is the second, at 22, with its
    // type at 24 and its value at 30. A count of 1 therefore hides it, and a cut at 30 bytes
    // removes just the value.
    const std::vector<std::pair<std::string, Bytes>> bad = {
        {"empty", {}},
        {"prefix only", {'E', 'x', 'i', 'f', 0, 0}},
        {"byte order", changed(0, 'X')},
        {"magic", changed(2, 43)},
        {"directory offset beyond the end", changed(4, 200)},
        {"entry count leaving the tag out", changed(8, 1)},
        {"cut inside the entry", Bytes(good.begin(), good.begin() + 30)},
        {"type ASCII", changed(24, 2)},
        {"type RATIONAL", changed(24, 5)},
        {"type FLOAT", changed(24, 11)},
        {"value 0", changed(30, 0)},
        {"value 9", changed(30, 9)},
    };
    for (const auto& [name, bytes] : bad) EXPECT_EQ(exifOrientation(bytes), 1) << name;
}

TEST(JpegCodecTest, AppliesAllEightExifOrientations)
{
    const RgbaImage stored = blockPicture();
    EXPECT_EQ(blockLetters(decodeJpeg(makeJpeg(stored))), "ABC/DEF"); // no tag
    for (const auto& [orientation, expected] : kUpright) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II"));
            const RgbaImage decoded = decodeImage(makeJpeg(stored, {.app1 = makeExif(orientation, bigEndian)}));
            // Orientations 5 to 8 swap the sides, so 24 x 16 comes out as 16 x 24.
            EXPECT_EQ(decoded.width, orientation >= 5 ? 16 : 24);
            EXPECT_EQ(decoded.height, orientation >= 5 ? 24 : 16);
            EXPECT_EQ(blockLetters(decoded), expected);
        }
    }
    // A camera file whose tag is a signed long is turned upright too.
    EXPECT_EQ(blockLetters(decodeImage(makeJpeg(stored, {.app1 = makeExif(6, true, true, 9)}))),
        blockLetters(applyExifOrientation(stored, 6)));
}

TEST(JpegCodecTest, DecodesGreyProgressiveAndCmykFiles)
{
    const RgbaImage stored = blockPicture();
    EXPECT_EQ(blockLetters(decodeJpeg(makeJpeg(stored, {.progressive = true}))), "ABC/DEF");

    const RgbaImage grey = decodeJpeg(makeJpeg(stored, {.grayscale = true}));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            const std::uint8_t* p = grey.pixel(x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            // The expected grey is the stored red channel, 255 for A, D and E and 0 for B, C and
            // F, not a weighted brightness, which would be about 76 for pure red.
            EXPECT_NEAR(p[0], stored.pixel(x, y)[0], 3);
            EXPECT_EQ(p[3], 255);
        }
    }

    // Adobe CMYK files store inverted inks: 255 is no ink.
    RgbaImage inks(8, 8);
    for (int i = 0; i < 64; ++i) {
        // The fourth byte is K here, not alpha. With inverted inks, red is C x K / 255 = 255,
        // green is M x K / 255 = 0 and blue is 255; the decoder has to supply the alpha of 255
        // itself.
        const std::uint8_t cmyk[] = {255, 0, 255, 255}; // full magenta only
        std::copy(cmyk, cmyk + 4, &inks.pixels[static_cast<std::size_t>(i) * 4]);
    }
    const RgbaImage magenta = decodeJpeg(makeJpeg(inks, {.cmyk = true}));
    const std::uint8_t* p = magenta.pixel(3, 3);
    EXPECT_NEAR(p[0], 255, 3);
    EXPECT_NEAR(p[1], 0, 3);
    EXPECT_NEAR(p[2], 255, 3);
    EXPECT_EQ(p[3], 255);
}

TEST(JpegCodecTest, TruncatedDamagedAndOversizedFilesFailCleanly)
{
    const Bytes file = makeJpeg(blockPicture());
    // Size 2 leaves just the start marker and 3 cuts into the next one. Dropping the last two
    // bytes removes the end marker alone, and even that counts as corrupt.
    for (std::size_t size :
        {std::size_t {0}, std::size_t {2}, std::size_t {3}, std::size_t {20}, file.size() / 2, file.size() - 2}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(errorKind(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))),
            ImageCodingError::Kind::corrupt);
    }
    const Bytes progressive = makeJpeg(blockPicture(), {.progressive = true});
    // The early scans of a progressive file can already give a coarse version of the whole
    // picture; a cut file must be refused all the same.
    EXPECT_EQ(errorKind(Bytes(
                  progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(progressive.size() * 2 / 3))),
        ImageCodingError::Kind::corrupt);
    Bytes garbage = file;
    // Starting at 2 keeps the start marker, so the refusal comes from the ruined segments behind
    // it.
    for (std::size_t i = 2; i < 40; ++i) garbage[i] = 0x5a;
    EXPECT_EQ(errorKind(garbage), ImageCodingError::Kind::corrupt);

    // A frame header claiming 65500 x 65500 pixels is refused before decoding.
    Bytes huge = file;
    // Looks for the baseline frame marker 0xff 0xc0. The margin of 9 keeps the size fields inside
    // the file, and if nothing is found the assertion stops the test before the writes.
    std::size_t sof = 2;
    while (sof + 9 < huge.size() && !(huge[sof] == 0xff && huge[sof + 1] == 0xc0)) ++sof;
    ASSERT_LT(sof + 9, huge.size());
    // Height is at 5 and width at 7 from the marker, both big-endian: 0xffdc is 65500.
    for (std::size_t at : {sof + 5, sof + 7}) {
        huge[at] = 0xff;
        huge[at + 1] = 0xdc;
    }
    try {
        decodeJpeg(huge);
        FAIL() << "accepted";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::tooLarge);
        // The message carries the limit, so a new maximum dimension has to be changed here as
        // well.
        EXPECT_STREQ(e.what(), "Image too large (65500x65500). Maximum dimension is 8192");
    }
}
