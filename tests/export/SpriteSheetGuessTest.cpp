#include "export/SpriteSheetGuess.h"

#include "export/SheetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ferno {
namespace {

using test::Rgba;
using test::SheetPicture;

struct Expected {
    std::int64_t frameWidth, frameHeight, paddingX, paddingY, offsetX, offsetY, sourceScale;
};

void expectGuess(const SpriteSheetImportGuess& g, const Expected& e, const char* name)
{
    EXPECT_EQ(g.frameWidth, e.frameWidth) << name;
    EXPECT_EQ(g.frameHeight, e.frameHeight) << name;
    EXPECT_EQ(g.paddingX, e.paddingX) << name;
    EXPECT_EQ(g.paddingY, e.paddingY) << name;
    EXPECT_EQ(g.offsetX, e.offsetX) << name;
    EXPECT_EQ(g.offsetY, e.offsetY) << name;
    EXPECT_EQ(g.sourceScale, e.sourceScale) << name;
}

SpriteSheetImportGuess guess(const SheetPicture& p)
{
    return detectSpriteSheetGrid(p.bytes, p.width, p.height);
}

// Twelve 16 x 16 sprites, 4 across and 3 down with 2-pixel gaps.
SheetPicture twelveSprites(Rgba background)
{
    SheetPicture sheet(70, 52, background);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            sheet.noise(column * 18, row * 18, 16, 16, unsigned(row * 4 + column + 1));
    return sheet;
}

TEST(SpriteSheetGuessTest, UnusableInputGivesTheDefaultGuess)
{
    const std::vector<std::uint8_t> bytes(64 * 4, 255);
    struct Case {
        std::int64_t width, height;
        std::size_t byteCount;
    };
    for (const Case& c : {Case {0, 16, 256}, Case {16, 0, 256}, Case {8, 8, 255}, Case {-4, -4, 256},
             Case {std::int64_t {1} << 40, std::int64_t {1} << 40, 256}}) {
        expectGuess(detectSpriteSheetGrid(std::span(bytes).first(c.byteCount), c.width, c.height),
            {32, 32, 0, 0, 0, 0, 1}, "bad input");
    }
}

TEST(SpriteSheetGuessTest, GridsOfTheExampleSheets)
{
    SheetPicture four(256, 64);
    for (int i = 0; i < 4; ++i) four.noise(i * 64 + 1, 1, 62, 62, unsigned(i + 7));
    // The x axis comes from the empty columns: the sprites keep their whole
    // 64-pixel cells; the y axis from the four sprites, whose height 62
    // snaps to 64.
    expectGuess(guess(four), {64, 64, 0, 0, 0, 0, 1}, "four sprites");

    // A cell starting right after its gap is on the period 18, not on a
    // period of two cells.
    expectGuess(guess(twelveSprites({0, 0, 0, 0})), {16, 16, 2, 2, 0, 0, 1}, "twelve sprites");
    // An opaque magenta background is the border colour, and counts as empty.
    expectGuess(guess(twelveSprites({255, 0, 255, 255})), {16, 16, 2, 2, 0, 0, 1}, "magenta background");
}

// A plain grid: cols x rows cells of `cell` pixels, `gutter` pixels apart,
// on a transparent background; the cells listed in `empty` stay empty.
enum class Sprite { flat, noise, disc };
SheetPicture plainGrid(int cols, int rows, int cell, int gutter, Sprite sprite, std::vector<int> empty)
{
    const Rgba colours[] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200}, {200, 30, 200},
        {120, 120, 120}, {250, 140, 20}, {90, 40, 160}, {20, 90, 40}, {240, 240, 240}, {60, 60, 60}};
    SheetPicture sheet(cols * cell + (cols - 1) * gutter, rows * cell + (rows - 1) * gutter);
    for (int i = 0; i < cols * rows; ++i) {
        if (std::find(empty.begin(), empty.end(), i) != empty.end()) continue;
        const int x = (i % cols) * (cell + gutter), y = (i / cols) * (cell + gutter), margin = cell / 5;
        switch (sprite) {
        case Sprite::flat:
            sheet.box(x + margin, y + margin, cell - 2 * margin, cell - 2 * margin, colours[i % 12]);
            break;
        case Sprite::noise:
            sheet.noise(x + margin, y + margin, cell - 2 * margin, cell - 2 * margin, unsigned(i + 1));
            break;
        case Sprite::disc: {
            // A filled disc with a dark outline, as drawn by hand.
            const double centre = cell / 2.0 - 0.5, radius = cell * 0.4;
            for (int v = 0; v < cell; ++v)
                for (int u = 0; u < cell; ++u) {
                    const double d = (u - centre) * (u - centre) + (v - centre) * (v - centre);
                    if (d <= radius * radius)
                        sheet.set(
                            x + u, y + v, d > (radius - 1.5) * (radius - 1.5) ? Rgba {20, 20, 20} : colours[i % 12]);
                }
            break;
        }
        }
    }
    return sheet;
}

TEST(SpriteSheetGuessTest, PlainGridsGetTheirCells)
{
    // The sheet of the report: 4 x 2 cells of 16, flat squares drawn with a
    // 3-pixel margin, the last cell empty. Flat fills are no enlargement.
    SheetPicture reported(64, 32);
    for (int i = 0; i < 7; ++i)
        reported.box((i % 4) * 16 + 3, (i / 4) * 16 + 3, 10, 10, {std::uint8_t(30 * i), 90, 200});
    expectGuess(guess(reported), {16, 16, 0, 0, 0, 0, 1}, "reported sheet");

    for (int cell : {8, 16, 32})
        for (int gutter : {0, 2})
            for (Sprite sprite : {Sprite::flat, Sprite::noise, Sprite::disc})
                for (bool withEmpty : {false, true}) {
                    const std::string name = std::to_string(cell) + " px, gutter " + std::to_string(gutter)
                        + ", sprite " + std::to_string(int(sprite)) + (withEmpty ? ", empty cells" : "");
                    const SheetPicture sheet = plainGrid(
                        4, 3, cell, gutter, sprite, withEmpty ? std::vector<int> {5, 7, 11} : std::vector<int> {});
                    expectGuess(guess(sheet), {cell, cell, gutter, gutter, 0, 0, 1}, name.c_str());
                }
    // Cells filled to their edges, with a gutter between them.
    for (int cell : {8, 16, 32}) {
        SheetPicture sheet(4 * cell + 6, 3 * cell + 4);
        for (int i = 0; i < 12; ++i)
            if (i != 6) sheet.noise((i % 4) * (cell + 2), (i / 4) * (cell + 2), cell, cell, unsigned(i + 3));
        expectGuess(guess(sheet), {cell, cell, 2, 2, 0, 0, 1}, "filled cells");
    }
}

TEST(SpriteSheetGuessTest, ArtSavedEnlargedFourTimesHasScaleFour)
{
    const Rgba colours[] = {
        {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200}, {200, 30, 200}, {120, 120, 120}};
    SheetPicture sheet(64, 64);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) sheet.box(x * 4, y * 4, 4, 4, colours[(x * 3 + y * 5) % 7]);
    EXPECT_EQ(detectSourceScale(sheet.bytes, 64, 64, std::nullopt), 4);
    expectGuess(guess(sheet), {64, 64, 0, 0, 0, 0, 4}, "enlarged art");

    // Noise has no uniform blocks: no enlargement.
    SheetPicture noisy(64, 64);
    noisy.noise(0, 0, 64, 64, 3);
    EXPECT_EQ(detectSourceScale(noisy.bytes, 64, 64, std::nullopt), 1);
}

TEST(SpriteSheetGuessTest, CommonCellSizes)
{
    struct Case {
        std::int64_t length, preferred;
    };
    for (const Case& c : {Case {96, 48}, Case {72, 24}, Case {100, 32}, Case {20, 20}, Case {128, 64}, Case {80, 16},
             Case {40, 8}, Case {0, 0}}) {
        EXPECT_EQ(preferredCellSize(c.length), c.preferred) << c.length;
    }
    // The nearest of 8 ... 128 times the scale; the smaller on a tie.
    EXPECT_EQ(snapToCommonCellSize(62, 1), 64);
    EXPECT_EQ(snapToCommonCellSize(14, 1), 12);
    EXPECT_EQ(snapToCommonCellSize(18, 1), 16);
    EXPECT_EQ(snapToCommonCellSize(500, 1), 128);
    EXPECT_EQ(snapToCommonCellSize(60, 2), 64);
}

TEST(SpriteSheetGuessTest, BorderColourIsTheMostCommonSampledColour)
{
    SheetPicture sheet(20, 10, {0, 0, 255, 255});
    sheet.box(0, 0, 20, 1, {9, 9, 9, 255}); // the top row: 20 of 60 samples
    const auto colour = sampledBorderColor(sheet.width, sheet.height, sheet.bytes);
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, (PixelColor {0, 0, 255, 255}));
    EXPECT_FALSE(sampledBorderColor(0, 10, sheet.bytes));
    EXPECT_FALSE(sampledBorderColor(20, 10, std::span(sheet.bytes).first(100)));
}

TEST(SpriteSheetGuessTest, TooManyFramesAreGrownToFit)
{
    // 8 x 8 sprites one pixel apart: the empty lines give an 8-pixel grid with
    // 16,384 frames, doubled once to 4,096.
    SheetPicture sheet(1024, 1024);
    for (int y = 0; y < 1024; y += 8)
        for (int x = 0; x < 1024; x += 8) sheet.noise(x, y, 7, 7, unsigned(x * 131 + y));
    const SpriteSheetImportGuess g = guess(sheet);
    const auto columns = (1024 - g.offsetX + g.paddingX) / (g.frameWidth + g.paddingX);
    const auto rows = (1024 - g.offsetY + g.paddingY) / (g.frameHeight + g.paddingY);
    EXPECT_LE(columns * rows, 8192);
    EXPECT_GT(columns * rows, 8192 / 4) << "grown more than once";
}

TEST(SpriteSheetGuessTest, CancelGivesTheDefaultGuess)
{
    const SheetPicture sheet = twelveSprites({0, 0, 0, 0});
    expectGuess(detectSpriteSheetGrid(sheet.bytes, sheet.width, sheet.height, [] { return true; }),
        {32, 32, 0, 0, 0, 0, 1}, "cancelled");
}

} // namespace
} // namespace ferno
