/*
 * Checks how PNG and GBR files become custom brush tips, and when they are refused. The load
 * functions take a file on disk and are tried on fixtures; the read functions take bytes plus a
 * path, which supplies the name and need not exist. A refused file gives an empty optional. Most
 * GBR cases start from one valid brush and change a field or two before turning it into bytes.
 */
#include "libraries/BrushTipFiles.h"

#include "LibraryTestSupport.h"
#include "platform/image/PngCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace ferno {
namespace {

using namespace librarytest;

const fs::path dataDir = fs::path(FERNO_TEST_DATA_DIR) / "libraries";

// Encodes a picture in which every pixel has the same red, green, blue and alpha.
std::vector<std::uint8_t> png(int width, int height, std::array<std::uint8_t, 4> fill)
{
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::copy(fill.begin(), fill.end(), image.pixel(x, y));
    return encodePng(image);
}

// The id depends on the path alone, so reloading a file keeps its id and moving it gives a new
// one. The digest is used unchanged: setting the UUID variant bits would have turned the 29 that
// opens the fourth group into A9.
TEST(BrushTipFilesTest, StableIdIsTheMd5OfThePath)
{
    // md5("/tmp/brushes/a.png") = 52da023092ee4f50295f21c9fd24db7c
    EXPECT_EQ(stablePresetID("/tmp/brushes/a.png"), *Uuid::parse("52DA0230-92EE-4F50-295F-21C9FD24DB7C"));
    EXPECT_NE(stablePresetID("/tmp/brushes/b.png"), stablePresetID("/tmp/brushes/a.png"));
}

TEST(BrushTipFilesTest, PngTipFromFixture)
{
    const auto tip = loadPNGTip(dataDir / "three_red.png");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->name, "three_red");
    EXPECT_EQ(tip->shape, "Custom");
    EXPECT_EQ(tip->width, 4);
    EXPECT_EQ(tip->height, 4);
    std::vector<std::uint8_t> mask(16, 0);
    // Three pixels on the diagonal, indexed as y * 4 + x: (0,0), (1,1) and (2,2). Pixel 5 starts
    // at byte 5 * 4 = 20 in the colour buffer.
    mask[0] = mask[5] = mask[10] = 255;
    EXPECT_EQ(tip->customPixels, mask);
    ASSERT_TRUE(tip->customColorPixels);
    EXPECT_EQ((*tip->customColorPixels)[20], 255); // red of (1,1)
    EXPECT_EQ(tip->alignmentInForce(), BrushTipAlignment::canvas); // 3 / 16
    EXPECT_FALSE(tip->isLocked);
    // The path is made absolute and normalised before it is stored and hashed, so different
    // spellings of one location should not give different ids.
    const std::string path = fs::absolute(dataDir / "three_red.png").lexically_normal().string();
    EXPECT_EQ(tip->source, BrushTipSource::file(path));
    EXPECT_EQ(tip->id, stablePresetID(path));
    EXPECT_EQ(loadPNGTip(dataDir / "three_red.png")->id, tip->id);
}

TEST(BrushTipFilesTest, PngSizesColourAndTransparency)
{
    const fs::path file = "/brushes/t.png";
    const auto wide = readPNGTip(png(300, 100, {10, 20, 30, 255}), file);
    ASSERT_TRUE(wide);
    // The width is cut to 128 while the height of 100 stays, so the proportions are not kept. The
    // mask must have the new size, not the old one.
    EXPECT_EQ(wide->width, 128);
    EXPECT_EQ(wide->height, 100);
    EXPECT_EQ(wide->customPixels->size(), 128u * 100u);
    EXPECT_EQ(readPNGTip(png(16, 16, {0, 0, 0, 255}), file)->width, 16);

    // The pixels are red but fully transparent. The mask comes from alpha, so it would be empty
    // and the tip is refused.
    EXPECT_FALSE(readPNGTip(png(4, 4, {255, 0, 0, 0}), file));

    // Grey with partial transparency: a mask without colour.
    const auto grey = readPNGTip(png(2, 2, {200, 200, 200, 128}), file);
    ASSERT_TRUE(grey);
    EXPECT_FALSE(grey->customColorPixels);
    // The mask holds the alpha of 128, not the grey level of 200.
    EXPECT_EQ((*grey->customPixels)[0], 128);
    EXPECT_FALSE(grey->effectiveCapabilities().hasColorData);

    // One coloured pixel keeps the whole buffer, in straight colour.
    RgbaImage image(2, 1);
    // An opaque black pixel next to a half-transparent coloured one. If premultiplied colour were
    // stored, the second would come out near 100, 50, 0.
    image.pixel(0, 0)[3] = 255;
    const std::array<std::uint8_t, 4> coloured {200, 100, 0, 128};
    std::copy(coloured.begin(), coloured.end(), image.pixel(1, 0));
    const auto tip = readPNGTip(encodePng(image), file);
    ASSERT_TRUE(tip && tip->customColorPixels);
    EXPECT_EQ(*tip->customColorPixels, (std::vector<std::uint8_t> {0, 0, 0, 255, 200, 100, 0, 128}));

    EXPECT_FALSE(readPNGTip(std::vector<std::uint8_t> {1, 2, 3}, file));
}

TEST(BrushTipFilesTest, GbrVersionThreeTakesItsNameFromTheHeader)
{
    const auto tip = loadGBRTip(dataDir / "soft_dot.gbr");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->name, "Soft Dot");
    EXPECT_EQ(tip->customPixels, (std::vector<std::uint8_t> {0, 127, 0, 255, 255, 255, 0, 127, 0}));
    EXPECT_FALSE(tip->customColorPixels);

    Gbr v2;
    // The 28 fixed header bytes plus five for the name; the pixels start after headerSize, so the
    // two must agree.
    v2.headerSize = 28 + 5;
    v2.name = "Named";
    v2.pixels = {0, 255, 255, 255};
    EXPECT_EQ(readGBRTip(v2.bytes(), "/b/file.gbr")->name, "file");
    v2.version = 3;
    EXPECT_EQ(readGBRTip(v2.bytes(), "/b/file.gbr")->name, "Named");
    // The explicit length keeps the zero bytes, so the name still fills the five bytes that
    // headerSize promises.
    v2.name = std::string("\xff\xfe\0\0\0", 5);
    EXPECT_EQ(readGBRTip(v2.bytes(), "/b/file.gbr")->name, "file"); // not UTF-8
}

TEST(BrushTipFilesTest, GbrHeaderChecks)
{
    const auto valid = [] {
        Gbr g;
        g.pixels = {255, 0, 255, 255};
        return g;
    };
    // With one byte a pixel the values are inverted: 255 becomes 0 in the mask, and 0 becomes 255.
    EXPECT_EQ(readGBRTip(valid().bytes(), "/b/x.gbr")->customPixels, (std::vector<std::uint8_t> {0, 255, 0, 0}));

    struct Case {
        const char* what;
        void (*change)(Gbr&);
    };
    // Each entry breaks the valid 2x2 brush in its own way. Four bytes of 255 invert to an empty
    // mask. In the last entry the one non-zero byte is a red value, so all four alphas are still
    // 0.
    const Case refused[] = {
        {"width 129", [](Gbr& g) { g.width = 129; }},
        {"height 0", [](Gbr& g) { g.height = 0; }},
        {"3 bytes a pixel", [](Gbr& g) { g.depth = 3; }},
        {"version 4", [](Gbr& g) { g.version = 4; }},
        {"version 0", [](Gbr& g) { g.version = 0; }},
        {"v2 without magic", [](Gbr& g) { g.magic = "PMIG"; }},
        {"header below 28", [](Gbr& g) { g.headerSize = 20; }},
        {"v1 header of 20", [](Gbr& g) { g.version = 1; g.headerSize = 20; }},
        {"header beyond the file", [](Gbr& g) { g.headerSize = 1000; }},
        {"pixels cut short", [](Gbr& g) { g.pixels.pop_back(); }},
        {"all empty", [](Gbr& g) { g.pixels = {255, 255, 255, 255}; }},
        {"rgba all transparent", [](Gbr& g) { g.depth = 4; g.pixels.assign(16, 0); g.pixels[0] = 9; }},
    };
    for (const Case& c : refused) {
        Gbr g = valid();
        c.change(g);
        EXPECT_FALSE(readGBRTip(g.bytes(), "/b/x.gbr")) << c.what;
    }
    // One byte short of the 28-byte header.
    EXPECT_FALSE(readGBRTip(std::vector<std::uint8_t>(27, 0), "/b/x.gbr"));

    // Version 1 does not check the magic.
    Gbr v1 = valid();
    v1.version = 1;
    v1.magic = "xxxx";
    EXPECT_TRUE(readGBRTip(v1.bytes(), "/b/x.gbr"));

    // Four bytes a pixel: the alpha is the mask, colour kept as stored.
    Gbr rgba = valid();
    rgba.width = 1;
    rgba.height = 2;
    rgba.depth = 4;
    // 1 * 2 * 4 = 8 bytes. The alphas 40 and 0 go into the mask without inversion, and one
    // non-zero value is enough for the tip to be accepted.
    rgba.pixels = {10, 20, 30, 40, 5, 5, 5, 0};
    const auto tip = readGBRTip(rgba.bytes(), "/b/x.gbr");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->customPixels, (std::vector<std::uint8_t> {40, 0}));
    EXPECT_EQ(tip->customColorPixels, rgba.pixels);
}

} // namespace
} // namespace ferno
