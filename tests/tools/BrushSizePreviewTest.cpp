/*
 * Checks the small picture that shows a brush tip, by drawing it and reading pixels back. Shape
 * tests turn the alpha channel into text rows and compare the inked span of a row, while colour
 * tests read the four bytes directly. One preview object is often reused with fields changed
 * between pictures, so a setting stays in force until it is set again. A custom tip is passed by
 * pointer, so its byte vectors must outlive the drawing.
 */
#include "tools/BrushSizePreviewImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferno;

namespace {

// The picture as rows of '#' (alpha 255), '+' (partly covered) and '.'
// (transparent).
std::vector<std::string> rows(const RgbaImage& image)
{
    std::vector<std::string> result;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t a = image.pixel(x, y)[3];
            row += a == 255 ? '#' : a == 0 ? '.' : '+';
        }
        result.push_back(row);
    }
    return result;
}

// The inked span [first, last] of a row, or (-1, -1).
std::pair<int, int> span(const std::string& row)
{
    // Gaps and partly covered pixels are ignored: "#..#" gives (0, 3) and "+#+" gives (1, 1).
    const auto first = row.find('#');
    if (first == std::string::npos) return {-1, -1};
    return {int(first), int(row.rfind('#'))};
}

} // namespace

TEST(BrushSizePreviewImage, BuiltInShapesAtThreeQuartersOfTheSide)
{
    BrushSizePreview preview;
    preview.shape = BrushShape::square;
    auto picture = rows(preview.image());
    ASSERT_EQ(picture.size(), 16u);
    // Three quarters of 16 is 12, which leaves 2 empty pixels on each side: rows and columns 2 to
    // 13 are inked.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(span(picture[y]), (y >= 2 && y <= 13 ? std::pair(2, 13) : std::pair(-1, -1)));

    // Three quarters of 7 is 5.25; five pixels are drawn, with one empty on each side.
    preview.previewDimension = 7;
    picture = rows(preview.image());
    EXPECT_EQ(picture,
        (std::vector<std::string> {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."}));

    preview.previewDimension = 16;
    // The diamond is centred on pixel 8 and reaches 6 each way, so its widest row is 13 pixels, 2
    // to 14, against 12 for the square.
    preview.shape = BrushShape::diamond;
    picture = rows(preview.image());
    EXPECT_EQ(span(picture[1]), std::pair(-1, -1));
    EXPECT_EQ(span(picture[2]), std::pair(8, 8));
    EXPECT_EQ(span(picture[8]), std::pair(2, 14));
    EXPECT_EQ(span(picture[14]), std::pair(8, 8));

    preview.shape = BrushShape::circle;
    picture = rows(preview.image());
    EXPECT_EQ(span(picture[8]), std::pair(2, 13));
    EXPECT_EQ(span(picture[2]).first > 2, true); // rounded, not a square
    EXPECT_EQ(span(picture[1]), std::pair(-1, -1));

    // At a side of 1, three quarters is less than a pixel, and the one pixel must still be inked.
    for (BrushShape shape : allBrushShapes) {
        preview.shape = shape;
        preview.previewDimension = 1;
        EXPECT_EQ(rows(preview.image()), (std::vector<std::string> {"#"}));
    }
}

TEST(BrushSizePreviewImage, BackgroundAndInk)
{
    BrushSizePreview preview;
    preview.shape = BrushShape::square;
    preview.solidBackground = true;
    RgbaImage image = preview.image();
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixel(0, 0), image.pixel(0, 0) + 4),
        (std::vector<std::uint8_t> {50, 50, 50, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixel(8, 8), image.pixel(8, 8) + 4),
        (std::vector<std::uint8_t> {220, 220, 220, 255}));
    preview.solidBackground = false;
    image = preview.image();
    EXPECT_EQ(image.pixel(0, 0)[3], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixel(8, 8), image.pixel(8, 8) + 4),
        (std::vector<std::uint8_t> {0, 0, 0, 255}));
    preview.size = 40; // carried only
    EXPECT_EQ(preview.image(), image);
}

TEST(BrushSizePreviewImage, CustomTipsAtTheirOwnSize)
{
    const std::vector<std::uint8_t> wide(20 * 10, 255);
    BrushSizePreview preview;
    preview.shape = BrushShape::custom;
    preview.customPixels = &wide;
    preview.customWidth = 20;
    preview.customHeight = 10;
    // The picture grows to the tip's longer side, 20, and the tip is centred: (20 - 10) / 2 = 5,
    // so it fills rows 5 to 14.
    auto picture = rows(preview.image());
    ASSERT_EQ(picture.size(), 20u);
    EXPECT_EQ(picture[0].size(), 20u);
    EXPECT_EQ(span(picture[4]), std::pair(-1, -1));
    EXPECT_EQ(span(picture[5]), std::pair(0, 19));
    EXPECT_EQ(span(picture[14]), std::pair(0, 19));
    EXPECT_EQ(span(picture[15]), std::pair(-1, -1));

    // A mask byte becomes the alpha; a short mask draws what it has.
    const std::vector<std::uint8_t> small {128, 255, 255, 255};
    preview.customPixels = &small;
    // Nine mask bytes are called for and four exist. The tip starts at (16 - 3) / 2 = 6, rounded
    // down, so bytes 0 to 2 go to row 6, byte 3 lands on (6, 7), and (7, 7) has no byte and stays
    // clear.
    preview.customWidth = preview.customHeight = 3;
    RgbaImage image = preview.image();
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.pixel(6, 6)[3], 128);
    EXPECT_EQ(image.pixel(6, 7)[3], 255);
    EXPECT_EQ(image.pixel(7, 7)[3], 0);
    // A mask of only 0 and 1 (the shipped dither tips) is on or off: whole pixels.
    const std::vector<std::uint8_t> hard {1, 0, 0, 1};
    preview.customPixels = &hard;
    preview.customWidth = preview.customHeight = 2;
    image = preview.image();
    EXPECT_EQ(image.pixel(7, 7)[3], 255);
    EXPECT_EQ(image.pixel(8, 7)[3], 0);
    EXPECT_EQ(image.pixel(8, 8)[3], 255);

    // Colours replace the ink; a see-through colour leaves the background.
    const std::vector<std::uint8_t> mask {1, 1};
    const std::vector<std::uint8_t> colors {10, 20, 30, 200, 1, 2, 3, 0};
    preview.customPixels = &mask;
    // Four bytes per mask pixel. The first colour arrives with its alpha of 200 unchanged, not
    // blended with the solid background; the second has alpha 0, so (8, 7) shows the background.
    preview.customColorPixels = &colors;
    preview.customWidth = 2;
    preview.customHeight = 1;
    preview.solidBackground = true;
    image = preview.image();
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixel(7, 7), image.pixel(7, 7) + 4),
        (std::vector<std::uint8_t> {10, 20, 30, 200}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixel(8, 7), image.pixel(8, 7) + 4),
        (std::vector<std::uint8_t> {50, 50, 50, 255}));
}

TEST(BrushSizePreviewImage, CustomWithoutAUsableTipIsTheCentrePixel)
{
    const std::vector<std::uint8_t> mask(4, 255);
    const struct {
        const std::vector<std::uint8_t>* pixels;
        int width, height;
    } cases[] = {{nullptr, 2, 2}, {&mask, 0, 2}, {&mask, 2, 0}, {&mask, -4, 2},
        // Beyond the tip limit, and a product that would overflow 32 bits:
        // refused rather than drawn into a huge picture.
        {&mask, 129, 2}, {&mask, 1 << 20, 1 << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        BrushSizePreview preview;
        preview.shape = BrushShape::custom;
        preview.customPixels = c.pixels;
        preview.customWidth = c.width;
        preview.customHeight = c.height;
        const RgbaImage image = preview.image();
        // An unusable size must not affect the picture: a width of 20 enlarged it in the test
        // above, whereas 129 leaves it at 16. This comes before the pixel reads, which assume that
        // size.
        ASSERT_EQ(image.width, 16);
        ASSERT_EQ(image.height, 16);
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) inked += image.pixel(x, y)[3] != 0;
        EXPECT_EQ(inked, 1);
        EXPECT_EQ(image.pixel(8, 8)[3], 255);
    }
    // Only the clamped side is asked for, so no picture is drawn at this size.
    BrushSizePreview huge;
    huge.previewDimension = 1 << 30;
    EXPECT_EQ(huge.dimension(), BrushSizePreview::maxPreviewDimension);
}
