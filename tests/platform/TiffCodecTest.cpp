// TIFF from and to memory, and the clipboard's choice between PNG and TIFF;
// files of every common layout, orientation and kind of damage, read by the
// decoder, the clipboard and the document reader.

#include "platform/image/TiffCodec.h"
#include "documents/DocumentState.h"
#include "documents/SelectionClipboard.h"
#include "formats/FernoFileDocument.h"
#include "platform/image/ExifOrientation.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"
#include "support/ByteFixtures.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace ferno;
using ferno::test::Bytes;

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
    out[4] = std::uint8_t(ifd), out[5] = std::uint8_t(ifd >> 8), out[6] = std::uint8_t(ifd >> 16),
    out[7] = std::uint8_t(ifd >> 24);
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const Entry entries[] = {
        {256, 4, 1, width},
        {257, 4, 1, height},
        {258, 3, 4, bitsAt},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {273, 4, 1, pixelsAt},
        {277, 3, 1, 4},
        {278, 4, 1, height},
        {279, 4, 1, std::uint32_t(rgba.size())},
        {284, 3, 1, 1},
        {338, 3, 1, 2},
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

namespace {

// An extra sample whose ExtraSamples value is 0, of no stated meaning (0
// itself stands for no extra sample in a TiffKind).
constexpr std::uint16_t unspecifiedExtra = 0x8000;

// How a test file lays out its samples; everything not said is libtiff's
// default. extra: 0 for no extra sample, else the ExtraSamples value.
struct TiffKind {
    const char* name;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t bits = 8;
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    std::uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    std::uint32_t rowsPerStrip = 0; // 0: one strip
    bool bigEndian = false;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    bool planar = false; // each sample in a plane of its own
};

// The bytes of a file written by libtiff itself. The picture is the file's
// rows as stored: grey kinds take red as the grey, kinds without alpha leave
// alpha out, associated alpha is premultiplied (at 8 bits the pictures
// given are exact for it; at 16 bits rounded as a 16-bit writer does),
// palette kinds index the picture's colours in order of first use, CMYK
// kinds take each ink as the colour's complement, with no black.
Bytes tiffOf(const TiffKind& kind, const RgbaImage& picture)
{
    const bool palette = kind.photometric == PHOTOMETRIC_PALETTE;
    const bool grey = kind.photometric == PHOTOMETRIC_MINISBLACK || kind.photometric == PHOTOMETRIC_MINISWHITE;
    const bool cmyk = kind.photometric == PHOTOMETRIC_SEPARATED;
    const std::uint16_t colours = palette || grey ? 1 : cmyk ? 4 : 3;
    const std::uint16_t samples = colours + (kind.extra ? 1 : 0);
    std::vector<std::array<std::uint8_t, 3>> map;
    const auto indexOf = [&](const std::uint8_t* p) {
        const std::array<std::uint8_t, 3> c {p[0], p[1], p[2]};
        const auto at = std::find(map.begin(), map.end(), c);
        if (at != map.end()) return std::uint32_t(at - map.begin());
        map.push_back(c);
        return std::uint32_t(map.size() - 1);
    };
    // Every sample of a row, at the file's depth, packed.
    const auto rowOf = [&](int y) {
        Bytes row;
        std::uint32_t bitsHeld = 0, heldBits = 0;
        const auto put = [&](std::uint32_t v) {
            if (kind.bits == 16) {
                const std::uint16_t w = std::uint16_t(v);
                row.insert(row.end(), reinterpret_cast<const std::uint8_t*>(&w),
                    reinterpret_cast<const std::uint8_t*>(&w) + 2);
            } else if (kind.bits == 8) {
                row.push_back(std::uint8_t(v));
            } else {
                bitsHeld = (bitsHeld << kind.bits) | v;
                heldBits += kind.bits;
                if (heldBits == 8) row.push_back(std::uint8_t(bitsHeld)), bitsHeld = heldBits = 0;
            }
        };
        const std::uint32_t scale = kind.bits == 16 ? 257 : 1;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            const std::uint32_t a = p[3];
            const auto colour = [&](std::uint8_t c) {
                if (kind.extra != EXTRASAMPLE_ASSOCALPHA) return std::uint32_t(c) * scale;
                if (kind.bits == 16) return (std::uint32_t(c) * 257 * a * 257 + 32767) / 65535;
                return std::uint32_t(c) * a / 255;
            };
            if (palette) {
                put(indexOf(p));
                continue;
            }
            if (kind.photometric == PHOTOMETRIC_MINISWHITE) {
                put((255 - p[0]) * scale);
                continue;
            }
            if (cmyk) {
                for (int c = 0; c < 3; ++c) put((255 - p[c]) * scale);
                put(0);
            } else {
                for (int c = 0; c < colours; ++c) put(colour(p[c]));
            }
            if (kind.extra) put(a * scale);
        }
        if (heldBits) row.push_back(std::uint8_t(bitsHeld << (8 - heldBits)));
        return row;
    };
    // Planar kinds (8 and 16 bits): planes[s] holds sample s of every pixel.
    std::vector<std::vector<Bytes>> planes(kind.planar ? samples : 1);
    const std::size_t sampleBytes = kind.bits / 8;
    for (int y = 0; y < picture.height; ++y) {
        const Bytes row = rowOf(y);
        if (!kind.planar) {
            planes[0].push_back(row);
            continue;
        }
        for (std::uint16_t s = 0; s < samples; ++s) {
            Bytes plane;
            for (int x = 0; x < picture.width; ++x) {
                const auto at = row.begin() + std::ptrdiff_t((std::size_t(x) * samples + s) * sampleBytes);
                plane.insert(plane.end(), at, at + std::ptrdiff_t(sampleBytes));
            }
            planes[s].push_back(plane);
        }
    }

    // A name of this process's own: the cases run side by side.
    const std::string path = testing::TempDir() + "ferno-tiff-kind-" + std::to_string(::getpid()) + ".tif";
    TIFF* t = TIFFOpen(path.c_str(), kind.bigEndian ? "wb" : "wl");
    EXPECT_TRUE(t);
    if (!t) return {};
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, kind.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, kind.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, kind.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, kind.compression);
    TIFFSetField(t, TIFFTAG_ORIENTATION, kind.orientation);
    if (kind.extra) {
        const std::uint16_t extra[] = {kind.extra == unspecifiedExtra ? std::uint16_t(0) : kind.extra};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (palette) {
        std::vector<std::uint16_t> r(std::size_t(1) << kind.bits), g(r.size()), b(r.size());
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) indexOf(picture.pixel(x, y));
        for (std::size_t i = 0; i < map.size(); ++i) {
            r[i] = std::uint16_t(map[i][0] * 257);
            g[i] = std::uint16_t(map[i][1] * 257);
            b[i] = std::uint16_t(map[i][2] * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    if (kind.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
        for (int ty = 0; ty < picture.height; ty += 16)
            for (int tx = 0; tx < picture.width; tx += 16)
                for (std::uint16_t s = 0; s < planes.size(); ++s) {
                    const std::vector<Bytes>& rows = planes[s];
                    // Whole bytes a pixel for the tiled kinds (8 and 16 bits).
                    const std::size_t pixelBytes = rows.front().size() / std::size_t(picture.width);
                    Bytes tile(std::size_t(TIFFTileSize(t)), 0);
                    for (int y = ty; y < std::min(ty + 16, picture.height); ++y) {
                        const int n = std::min(16, picture.width - tx);
                        std::copy_n(rows[std::size_t(y)].begin() + std::ptrdiff_t(tx * pixelBytes), n * pixelBytes,
                            tile.begin() + std::ptrdiff_t(std::size_t(y - ty) * 16 * pixelBytes));
                    }
                    EXPECT_GE(TIFFWriteTile(t, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, s), 0);
                }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kind.rowsPerStrip ? kind.rowsPerStrip : std::uint32_t(picture.height));
        for (std::uint16_t s = 0; s < planes.size(); ++s)
            for (int y = 0; y < picture.height; ++y)
                EXPECT_GE(TIFFWriteScanline(t, planes[s][std::size_t(y)].data(), std::uint32_t(y), s), 0);
    }
    TIFFClose(t);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

RgbaImage pictureOf(int width, int height, std::vector<std::array<std::uint8_t, 4>> pixels)
{
    RgbaImage image(width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i) std::copy_n(pixels[i].begin(), 4, &image.pixels[i * 4]);
    return image;
}

RgbaImage opaque(RgbaImage image)
{
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

RgbaImage greyOf(RgbaImage image)
{
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        image.pixels[i + 1] = image.pixels[i + 2] = image.pixels[i];
    return image;
}

// Colours under partial alpha that a premultiplying reader moves: (200, 100,
// 50) at 128, 100 at 3, grey 68 at 64; opaque and clear pixels around them.
const RgbaImage straightPicture = pictureOf(5, 3,
    {{200, 100, 50, 128}, {100, 100, 100, 3}, {68, 68, 68, 64}, {255, 0, 0, 255}, {0, 0, 0, 0}, //
        {10, 20, 30, 255}, {250, 251, 252, 1}, {1, 2, 3, 254}, {128, 64, 32, 200}, {0, 255, 0, 255}, //
        {9, 8, 7, 6}, {255, 255, 255, 255}, {33, 66, 99, 77}, {0, 0, 255, 128}, {17, 17, 17, 255}});

// Colours a premultiplied file holds exactly: multiples of 5 at alpha 51,
// of 3 at alpha 85.
const RgbaImage associatedPicture = pictureOf(5, 3,
    {{200, 100, 50, 51}, {99, 33, 255, 85}, {255, 0, 0, 255}, {0, 0, 0, 0}, {10, 20, 30, 255}, //
        {5, 10, 15, 51}, {3, 6, 9, 85}, {1, 2, 3, 255}, {250, 245, 240, 51}, {0, 255, 0, 255}, //
        {90, 60, 30, 85}, {255, 255, 255, 255}, {40, 80, 120, 51}, {0, 0, 255, 85}, {17, 17, 17, 255}});

// The picture a TIFF opens as through the document reader (a file of that
// name, as File > Open reads it).
RgbaImage openedAsDocument(const Bytes& file, const std::string& name = "picture.tif")
{
    // A folder of this process's own: the test cases run side by side, and
    // one must not open the file another is writing.
    const std::filesystem::path folder
        = std::filesystem::path(testing::TempDir()) / ("tiff-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    const OpenedFile opened = readFileForOpening(path, {}, {});
    const Artwork& artwork = opened.artwork;
    EXPECT_EQ(artwork.frames.size(), 1u);
    const Trace* cel = artwork.frames.front().trace(artwork.layers.front().id);
    if (!cel) return {};
    RgbaImage image(artwork.width, artwork.height);
    for (int y = 0; y < artwork.height; ++y)
        for (int x = 0; x < artwork.width; ++x) {
            const PixelColor c = cel->image.pixelColor(x, y);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return image;
}

} // namespace

TEST(TiffCodec, CommonLayoutsReadTheirSamplesAsTheyAre)
{
    const auto planar = [](TiffKind kind) {
        kind.planar = true;
        return kind;
    };
    const RgbaImage rgb = opaque(straightPicture);
    const RgbaImage grey = opaque(greyOf(straightPicture));
    const RgbaImage greyAlpha = greyOf(straightPicture);
    struct Case {
        TiffKind kind;
        RgbaImage picture;
    };
    const Case cases[] = {
        {{"RGBA 8, unassociated"}, straightPicture},
        {{"RGBA 16, unassociated, deflate", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ADOBE_DEFLATE},
            straightPicture},
        {{"RGBA 8, associated, LZW", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_ASSOCALPHA, COMPRESSION_LZW}, associatedPicture},
        {{"RGBA 16, associated", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_ASSOCALPHA}, straightPicture},
        {{"RGBA 16, associated, in tiles", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_ASSOCALPHA, COMPRESSION_NONE, true},
            straightPicture},
        {{"RGB 8, big-endian, strips of 2 rows", PHOTOMETRIC_RGB, 8, 0, COMPRESSION_NONE, false, 2, true}, rgb},
        {{"RGB 16, big-endian, deflate", PHOTOMETRIC_RGB, 16, 0, COMPRESSION_ADOBE_DEFLATE, false, 0, true}, rgb},
        {{"grey 8", PHOTOMETRIC_MINISBLACK, 8, 0}, grey},
        {{"grey 16, LZW", PHOTOMETRIC_MINISBLACK, 16, 0, COMPRESSION_LZW}, grey},
        {{"grey + alpha 8", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_UNASSALPHA}, greyAlpha},
        {{"grey + alpha 16, deflate", PHOTOMETRIC_MINISBLACK, 16, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ADOBE_DEFLATE},
            greyAlpha},
        {{"grey + associated alpha 8", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_ASSOCALPHA}, greyOf(associatedPicture)},
        {{"palette 8", PHOTOMETRIC_PALETTE, 8, 0}, rgb},
        {{"palette 4, LZW", PHOTOMETRIC_PALETTE, 4, 0, COMPRESSION_LZW}, rgb},
        {{"RGBA 8 in tiles, deflate", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ADOBE_DEFLATE, true},
            straightPicture},
        {{"grey + alpha 16 in tiles", PHOTOMETRIC_MINISBLACK, 16, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, true},
            greyAlpha},
        {planar({"RGBA 8 in planes, deflate", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ADOBE_DEFLATE}),
            straightPicture},
        {planar({"RGBA 16 in planes, strips of 2 rows", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_UNASSALPHA, COMPRESSION_LZW,
             false, 2}),
            straightPicture},
        {planar({"RGBA 16 in planes, associated, big-endian", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_ASSOCALPHA,
             COMPRESSION_NONE, false, 0, true}),
            straightPicture},
        {planar({"RGBA 8 in planes of tiles", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, true}),
            straightPicture},
        {planar({"grey + alpha 8 in planes", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_UNASSALPHA}), greyAlpha},
        {planar({"RGB 8 in planes", PHOTOMETRIC_RGB, 8, 0}), rgb},
        {{"RGB + unspecified extra 8", PHOTOMETRIC_RGB, 8, unspecifiedExtra}, straightPicture},
        {{"RGB + unspecified extra 16, deflate", PHOTOMETRIC_RGB, 16, unspecifiedExtra, COMPRESSION_ADOBE_DEFLATE},
            straightPicture},
        {{"CMYK 8", PHOTOMETRIC_SEPARATED, 8, 0}, rgb},
        {{"CMYK + alpha 8", PHOTOMETRIC_SEPARATED, 8, EXTRASAMPLE_UNASSALPHA}, straightPicture},
        {planar({"CMYK + alpha 16 in planes", PHOTOMETRIC_SEPARATED, 16, EXTRASAMPLE_UNASSALPHA}), straightPicture},
        {{"grey 16, white is zero", PHOTOMETRIC_MINISWHITE, 16, 0}, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        const Bytes file = tiffOf(c.kind, c.picture);
        EXPECT_EQ(decodeTiff(file), c.picture);
        EXPECT_EQ(imageFromPasteboardBytes({}, file), c.picture);
        EXPECT_EQ(openedAsDocument(file), c.picture);
    }
}

TEST(TiffCodec, FilesOfAnotherWriterReadAsThePngTheyWereMadeFrom)
{
    // tests/data/tiff: each TIFF beside the PNG its writer wrote from the
    // same picture (make-fixtures.sh and make-palette-fixtures.sh there).
    const auto read = [](const std::string& name) {
        std::ifstream in(std::filesystem::path(FERNO_TEST_DATA_DIR) / "tiff" / name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const std::pair<const char*, const char*> cases[] = {
        {"straight-rgba.tif", "straight-rgba.png"},
        {"straight-rgba16.tif", "straight-rgba.png"},
        {"straight-graya.tif", "straight-graya.png"},
        {"straight-gray16.tif", "straight-gray.png"},
        {"rgba-deflate.tif", "picture.png"},
        {"rgba-lzw.tif", "picture.png"},
        {"rgba16-deflate.tif", "picture.png"},
        {"two-pages.tif", "picture.png"},
        {"rgb-none.tif", "picture-opaque.png"},
        {"rgb-lzw-msb.tif", "picture-opaque.png"},
        {"palette-lzw.tif", "picture-opaque.png"},
        // Colour maps of 8-bit values scaled by 256 and by 257.
        {"palette-pillow.tif", "palette-pillow.png"},
        {"palette-magick.tif", "palette-magick.png"},
        {"layouts-planar.tif", "layouts.png"},
        {"layouts-planar16.tif", "layouts.png"},
        {"layouts-planar-tiffcp.tif", "layouts.png"},
        {"layouts-associated16.tif", "layouts.png"},
        {"layouts-unspecified.tif", "layouts.png"},
        {"layouts-graya-planar.tif", "layouts-graya.png"},
        // WebP-coded strips and tiles, each checked before it is read.
        {"layouts-webp-tiffcp.tif", "layouts-webp-tiffcp-pillow.png"},
        {"layouts-webp-strips-tiffcp.tif", "layouts-webp-strips-tiffcp-pillow.png"},
        {"layouts-webp-tiles-tiffcp.tif", "layouts-webp-tiles-tiffcp-pillow.png"},
    };
    for (const auto& [tiff, png] : cases) {
        SCOPED_TRACE(tiff);
        const Bytes file = read(tiff);
        RgbaImage picture = decodePng(read(png));
        // Premultiplied, a clear pixel keeps no colour.
        if (std::string_view(tiff).find("associated") != std::string_view::npos)
            for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
                if (picture.pixels[i + 3] == 0) std::fill_n(&picture.pixels[i], 3, 0);
        EXPECT_EQ(decodeTiff(file), picture);
        EXPECT_EQ(imageFromPasteboardBytes({}, file), picture);
        EXPECT_EQ(openedAsDocument(file), picture);
    }

    // CMYK and alpha: the alpha as written, the colours within one of
    // ImageMagick's reading (inks and colours do not map one to one), with
    // straight alpha and with inks premultiplied by it, from ImageMagick and
    // from a plain writer.
    const std::pair<const char*, const char*> inks[] = {
        {"layouts-cmyka.tif", "layouts-cmyka.png"},
        {"cmyk-associated-magick.tif", "cmyk-associated-magick-magick.png"},
        {"cmyk-associated-plain.tif", "cmyk-associated-plain-magick.png"},
    };
    for (const auto& [tiff, png] : inks) {
        SCOPED_TRACE(tiff);
        const RgbaImage cmyk = decodeTiff(read(tiff));
        const RgbaImage reference = decodePng(read(png));
        ASSERT_EQ(cmyk.width, reference.width);
        ASSERT_EQ(cmyk.height, reference.height);
        int off = 0;
        for (std::size_t i = 0; i < cmyk.pixels.size(); ++i) {
            const int d = std::abs(int(cmyk.pixels[i]) - int(reference.pixels[i]));
            if (i % 4 == 3 ? d != 0 : d > 1 && reference.pixels[i - i % 4 + 3] != 0) ++off;
        }
        EXPECT_EQ(off, 0);
    }
}

// RGB, alpha and a channel of the writer's own after it (two extra
// samples), 8 and 16 bits, straight and associated, each file by a plain
// writer and copied by libtiff's tiffcp: read as Pillow reads the 8-bit
// files and ImageMagick the 16-bit ones (which Pillow does not read), where
// libtiff's RGBA reader moved colours under low alpha by up to 124. 16-bit
// colours divided by their alpha are the nearest 8-bit ones, ImageMagick's
// within one of them (it rounds at 16 bits first).
TEST(TiffCodec, AnExtraChannelAfterTheAlphaIsPassedOver)
{
    const auto read = [](const std::string& name) {
        std::ifstream in(std::filesystem::path(FERNO_TEST_DATA_DIR) / "tiff" / name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const struct {
        const char* name;
        const char* png;
        int off; // the most a colour may differ from the reference
    } cases[] = {
        {"extra-rgbax8", "extra-rgbax8-pillow.png", 0},
        {"extra-rgbax8-associated", "extra-rgbax8-associated-pillow.png", 0},
        {"extra-rgbax16", "extra-rgbax16-magick.png", 0},
        {"extra-rgbax16-associated", "extra-rgbax16-associated-magick.png", 1},
    };
    for (const auto& c : cases)
        for (const char* writer : {".tif", "-tiffcp.tif"}) {
            const std::string tiff = std::string(c.name) + writer;
            SCOPED_TRACE(tiff);
            const Bytes file = read(tiff);
            RgbaImage picture = decodePng(read(c.png));
            // Premultiplied, a clear pixel keeps no colour.
            if (std::string_view(c.name).find("associated") != std::string_view::npos)
                for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
                    if (picture.pixels[i + 3] == 0) std::fill_n(&picture.pixels[i], 3, 0);
            const RgbaImage decoded = decodeTiff(file);
            ASSERT_EQ(decoded.width, picture.width);
            ASSERT_EQ(decoded.height, picture.height);
            int off = 0;
            for (std::size_t i = 0; i < decoded.pixels.size(); ++i) {
                const int d = std::abs(int(decoded.pixels[i]) - int(picture.pixels[i]));
                if (i % 4 == 3 ? d != 0 : d > c.off) ++off;
            }
            EXPECT_EQ(off, 0);
            EXPECT_EQ(openedAsDocument(file), decoded);
        }
}

namespace {

// Sets value `index` of a tag of a little-endian classic TIFF's first
// directory, where the value lies (in the entry or at its offset).
void setTiffValue(Bytes& file, std::uint16_t tag, std::uint32_t index, std::uint32_t value)
{
    const auto get = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | file.at(at + std::size_t(i));
        return v;
    };
    const auto set = [&](std::size_t at, int n, std::uint32_t v) {
        for (int i = 0; i < n; ++i) file.at(at + std::size_t(i)) = std::uint8_t(v >> (8 * i));
    };
    ASSERT_EQ(file.at(0), 'I');
    const std::size_t ifd = get(4, 4);
    const std::uint32_t entries = get(ifd, 2);
    for (std::uint32_t e = 0; e < entries; ++e) {
        const std::size_t at = ifd + 2 + e * 12;
        if (get(at, 2) != tag) continue;
        const int size = get(at + 2, 2) == 3 ? 2 : 4;
        const std::uint32_t count = get(at + 4, 4);
        ASSERT_LT(index, count);
        const std::size_t values = count * std::uint32_t(size) <= 4 ? at + 8 : get(at + 8, 4);
        set(values + index * std::size_t(size), size, value);
        return;
    }
    FAIL() << "no tag " << tag;
}

// Sets the count of a tag of a little-endian classic TIFF's first directory,
// its values left where they are.
void setTiffCount(Bytes& file, std::uint16_t tag, std::uint32_t count)
{
    const auto get = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | file.at(at + std::size_t(i));
        return v;
    };
    ASSERT_EQ(file.at(0), 'I');
    const std::size_t ifd = get(4, 4);
    for (std::uint32_t e = 0; e < get(ifd, 2); ++e) {
        const std::size_t at = ifd + 2 + e * 12;
        if (get(at, 2) != tag) continue;
        for (int i = 0; i < 4; ++i) file.at(at + 4 + std::size_t(i)) = std::uint8_t(count >> (8 * i));
        return;
    }
    FAIL() << "no tag " << tag;
}

ImageCodingError::Kind failureOf(const Bytes& file)
{
    try {
        decodeTiff(file);
    } catch (const ImageCodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "decoded";
    return ImageCodingError::Kind::invalidInput;
}

} // namespace

TEST(TiffCodec, EveryOrientationIsTurnedUpright)
{
    // Stored 3 x 2; the picture shown is the stored one turned as Exif says,
    // by the samples read as they are and by libtiff's RGBA reader alike.
    const RgbaImage stored = pictureOf(3, 2,
        {{10, 10, 10, 255}, {20, 20, 20, 255}, {30, 30, 30, 255}, {40, 40, 40, 255}, {50, 50, 50, 255},
            {60, 60, 60, 255}});
    for (std::uint16_t o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const RgbaImage upright = applyExifOrientation(stored, o);
        TiffKind straight {"grey"};
        straight.photometric = PHOTOMETRIC_MINISBLACK;
        straight.extra = 0;
        straight.orientation = o;
        EXPECT_EQ(decodeTiff(tiffOf(straight, stored)), upright);
        TiffKind inverted = straight;
        inverted.photometric = PHOTOMETRIC_MINISWHITE;
        EXPECT_EQ(decodeTiff(tiffOf(inverted, stored)), upright);
    }
    // Turned a quarter clockwise (6): the stored left column is the top row,
    // read from the bottom up.
    TiffKind six {"RGBA"};
    six.orientation = 6;
    const RgbaImage turned = decodeTiff(tiffOf(six, stored));
    EXPECT_EQ(turned,
        pictureOf(2, 3,
            {{40, 40, 40, 255}, {10, 10, 10, 255}, {50, 50, 50, 255}, {20, 20, 20, 255}, {60, 60, 60, 255},
                {30, 30, 30, 255}}));
}

TEST(TiffCodec, DamagedFilesAreRefusedAndAnUnreadableKindSaysWhy)
{
    // A strip that is missing (no bytes, or bytes past the file's end), in a
    // layout read as it is and in one libtiff's RGBA reader reads.
    for (const std::uint16_t photometric : {PHOTOMETRIC_RGB, PHOTOMETRIC_MINISWHITE}) {
        SCOPED_TRACE(photometric);
        TiffKind kind {"strips of one row"};
        kind.photometric = photometric;
        kind.extra = photometric == PHOTOMETRIC_RGB ? EXTRASAMPLE_UNASSALPHA : 0;
        kind.rowsPerStrip = 1;
        // Compressed: libtiff guesses the sizes of uncompressed strips
        // whose counts look wrong.
        kind.compression = COMPRESSION_ADOBE_DEFLATE;
        const Bytes good = tiffOf(kind, opaque(greyOf(straightPicture)));
        ASSERT_EQ(decodeTiff(good), opaque(greyOf(straightPicture)));
        Bytes empty = good;
        setTiffValue(empty, TIFFTAG_STRIPBYTECOUNTS, 1, 0);
        EXPECT_EQ(failureOf(empty), ImageCodingError::Kind::corrupt);
        Bytes away = good;
        setTiffValue(away, TIFFTAG_STRIPOFFSETS, 2, std::uint32_t(good.size() + 4096));
        EXPECT_EQ(failureOf(away), ImageCodingError::Kind::corrupt);
        // Opened as a document, it is the damaged file it is.
        try {
            openedAsDocument(away);
            ADD_FAILURE() << "opened";
        } catch (const FileReadCorruptFileError& e) {
            EXPECT_STREQ(e.what(), "The file couldn’t be opened because it isn’t in the correct format.");
        }
    }

    // Planar files whose strip lists name one strip fewer than they have
    // planes: RGB, and grey with alpha.
    for (const std::uint16_t photometric : {PHOTOMETRIC_RGB, PHOTOMETRIC_MINISBLACK}) {
        SCOPED_TRACE(photometric);
        TiffKind kind {"planes"};
        kind.planar = true;
        kind.photometric = photometric;
        kind.extra = photometric == PHOTOMETRIC_RGB ? 0 : EXTRASAMPLE_UNASSALPHA;
        const RgbaImage one = pictureOf(8, 4, std::vector<std::array<std::uint8_t, 4>>(32, {80, 80, 80, 255}));
        Bytes file = tiffOf(kind, one);
        ASSERT_EQ(decodeTiff(file), one);
        const std::uint32_t listed = photometric == PHOTOMETRIC_RGB ? 2 : 1;
        setTiffCount(file, TIFFTAG_STRIPOFFSETS, listed);
        setTiffCount(file, TIFFTAG_STRIPBYTECOUNTS, listed);
        try {
            decodeTiff(file);
            ADD_FAILURE() << "decoded";
        } catch (const ImageCodingError& e) {
            EXPECT_EQ(e.kind(), ImageCodingError::Kind::corrupt);
            EXPECT_STREQ(e.what(), "The TIFF image is damaged.");
        }
    }

    // A 64 x 64 JPEG-in-TIFF whose header says 8192 x 8192, with RGB and
    // with YCbCr colour (the second read by libtiff's RGBA reader).
    ASSERT_TRUE(TIFFIsCODECConfigured(COMPRESSION_JPEG));
    for (const std::uint16_t photometric : {PHOTOMETRIC_RGB, PHOTOMETRIC_YCBCR}) {
        SCOPED_TRACE(photometric);
        const std::string path = testing::TempDir() + "ferno-tiff-jpeg.tif";
        TIFF* t = TIFFOpen(path.c_str(), "wl");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 64u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 64u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
        if (photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64u);
        Bytes row(64 * 3);
        for (std::uint32_t y = 0; y < 64; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(i + y);
            ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
        }
        TIFFClose(t);
        std::ifstream in(path, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(decodeTiff(file).width, 64);
        setTiffValue(file, TIFFTAG_IMAGEWIDTH, 0, 8192);
        setTiffValue(file, TIFFTAG_IMAGELENGTH, 0, 8192);
        setTiffValue(file, TIFFTAG_ROWSPERSTRIP, 0, 8192);
        EXPECT_EQ(failureOf(file), ImageCodingError::Kind::corrupt);
    }

    // A valid TIFF of 32-bit floating-point samples: the reason it cannot be
    // read is the one the document reader tells.
    const std::string path = testing::TempDir() + "ferno-tiff-float.tif";
    TIFF* t = TIFFOpen(path.c_str(), "wl");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const float samples[] = {0.25f, 0.5f, 1.0f, 0.0f, 0.75f, 0.125f};
    ASSERT_GE(TIFFWriteScanline(t, const_cast<float*>(samples), 0, 0), 0);
    TIFFClose(t);
    std::ifstream in(path, std::ios::binary);
    const Bytes floats((std::istreambuf_iterator<char>(in)), {});
    const std::string reason = "This kind of TIFF image cannot be read: its samples are 32-bit floating-point numbers.";
    try {
        decodeTiff(floats);
        ADD_FAILURE() << "decoded";
    } catch (const ImageCodingError& e) {
        EXPECT_EQ(e.kind(), ImageCodingError::Kind::unsupported);
        EXPECT_EQ(e.what(), reason);
    }
    try {
        openedAsDocument(floats);
        ADD_FAILURE() << "opened";
    } catch (const FileReadCorruptFileError& e) {
        EXPECT_EQ(e.what(), reason);
    }
}

TEST(TiffCodec, ABigPictureInOneDeflateStripOpens)
{
    // 5800 x 5800 at 16 bits a sample, four samples: 269 MB in its one
    // strip, past any one allocation libtiff is allowed, from a file of a few
    // megabytes. RGBA, RGB and an extra sample of unspecified meaning, CMYK.
    constexpr std::uint32_t side = 5800;
    struct Case {
        const char* name;
        std::uint16_t photometric;
        std::uint16_t extra; // 0: none
        std::uint16_t extraValue;
    };
    const Case cases[] = {
        {"RGBA", PHOTOMETRIC_RGB, 1, EXTRASAMPLE_UNASSALPHA},
        {"RGB + unspecified", PHOTOMETRIC_RGB, 1, EXTRASAMPLE_UNSPECIFIED},
        {"CMYK", PHOTOMETRIC_SEPARATED, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testing::TempDir() + "ferno-tiff-big.tif";
        TIFF* t = TIFFOpen(path.c_str(), "wl");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
        if (c.extra) {
            const std::uint16_t extra[] = {c.extraValue};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, side);
        const bool cmyk = c.photometric == PHOTOMETRIC_SEPARATED;
        std::vector<std::uint16_t> row(side * 4);
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                const std::uint16_t r = std::uint16_t((x % 256) * 257), g = std::uint16_t((y % 256) * 257);
                row[x * 4] = cmyk ? std::uint16_t(65535 - r) : r;
                row[x * 4 + 1] = cmyk ? std::uint16_t(65535 - g) : g;
                row[x * 4 + 2] = cmyk ? 0x7f7f : 0x8080;
                row[x * 4 + 3] = cmyk ? 0 : 0xffff;
            }
            ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
        }
        TIFFClose(t);
        std::ifstream in(path, std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), {});
        ASSERT_LT(file.size(), std::size_t(64) << 20);
        const RgbaImage image = decodeTiff(file);
        ASSERT_EQ(image.width, int(side));
        ASSERT_EQ(image.height, int(side));
        for (const auto& [x, y] : {std::pair {0, 0}, {300, 5000}, {5799, 5799}}) {
            const std::uint8_t* p = image.pixel(x, y);
            EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int> {x % 256, y % 256, 128, 255})) << x << "," << y;
        }
    }
}

// A file of a few bytes that declares a picture of 256 MB has its data
// missing: damaged, found before the picture is reserved, whether the
// strip's count is small, runs past the file's end, or claims a coding
// that could never unpack so few bytes to the picture.
TEST(TiffCodec, DataTooShortForTheDeclaredPictureIsDamagedBeforeItIsReserved)
{
    const Bytes base = handMadeTiff(8192, 8192, {1, 2, 3, 4});
    ASSERT_LT(base.size(), 200u);
    struct Case {
        const char* name;
        std::uint16_t compression;
        std::uint32_t byteCount;
    };
    const Case cases[] = {
        {"uncompressed, 4 bytes", COMPRESSION_NONE, 4},
        {"uncompressed, counted past the end", COMPRESSION_NONE, 8192u * 8192u * 4u},
        {"PackBits", COMPRESSION_PACKBITS, 4},
        {"Deflate", COMPRESSION_ADOBE_DEFLATE, 4},
        {"LZW", COMPRESSION_LZW, 4},
        // Codings of no bounded ratio: the picture is reserved as its rows
        // decode, never ahead of them.
        {"ZSTD", COMPRESSION_ZSTD, 4},
        {"LZMA", COMPRESSION_LZMA, 4},
        {"WebP", COMPRESSION_WEBP, 4},
        {"LERC", COMPRESSION_LERC, 4},
        {"JPEG", COMPRESSION_JPEG, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = base;
        setTiffValue(file, TIFFTAG_COMPRESSION, 0, c.compression);
        setTiffValue(file, TIFFTAG_STRIPBYTECOUNTS, 0, c.byteCount);
        try {
            decodeTiff(file);
            ADD_FAILURE() << "decoded";
        } catch (const ImageCodingError& e) {
            EXPECT_EQ(e.kind(), ImageCodingError::Kind::corrupt);
            EXPECT_STREQ(e.what(), "The TIFF image is damaged.");
        }
        EXPECT_LT(test::peakMemoryOf([&] { decodeTiff(file); }), std::uint64_t(16) << 20);
        // Opened, it is a file in the wrong format, as any damaged file is.
        try {
            openedAsDocument(file);
            ADD_FAILURE() << "opened";
        } catch (const FileReadCorruptFileError& e) {
            EXPECT_STREQ(e.what(), "The file couldn’t be opened because it isn’t in the correct format.");
        }
    }
    // Whole data of the same layout still reads.
    RgbaImage small(64, 48);
    for (std::size_t i = 0; i < small.pixels.size(); ++i) small.pixels[i] = std::uint8_t(i % 4 == 3 ? 255 : i);
    EXPECT_EQ(decodeTiff(handMadeTiff(64, 48, small.pixels)), small);
}

// Both readers ask the cancel between rows, strips or tiles, and stop with
// the cancelled kind when it says so.
TEST(TiffCodec, TheDecoderStopsAtItsCancelBetweenRowsAndStrips)
{
    RgbaImage picture(64, 64);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = std::uint8_t(i % 4 == 3 ? 255 : i);
    const struct {
        const char* name;
        Bytes file;
    } files[] = {
        {"as stored, one strip", encodeTiff(picture)},
        {"as stored, tiles",
            tiffOf({"RGBA 8, tiles", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, true}, picture)},
        {"RGBA reader, strips of 4",
            tiffOf({"CMYK + associated alpha", PHOTOMETRIC_SEPARATED, 8, EXTRASAMPLE_ASSOCALPHA, COMPRESSION_LZW, false,
                       4},
                picture)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        int asked = 0;
        ImageDecodeLimits limits;
        limits.cancelled = [&] { return ++asked > 1000000; };
        ASSERT_NO_THROW(decodeTiff(f.file, limits));
        const int whole = asked;
        EXPECT_GE(whole, 4) << "asked once a row, strip or tile";
        for (const int stopAt : {1, whole / 2}) {
            asked = 0;
            limits.cancelled = [&] { return ++asked >= stopAt; };
            try {
                decodeTiff(f.file, limits);
                ADD_FAILURE() << "decoded";
            } catch (const ImageCodingError& e) {
                EXPECT_EQ(e.kind(), ImageCodingError::Kind::cancelled);
            }
            EXPECT_EQ(asked, stopAt);
        }
    }
}
