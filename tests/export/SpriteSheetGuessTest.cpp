#include "export/SpriteSheetGuess.h"

#include "export/SheetFixture.h"

#include <gtest/gtest.h>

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

SpriteSheetImportGuess guess(const SheetPicture& p) { return detectSpriteSheetGrid(p.bytes, p.width, p.height); }

// Twelve 16 x 16 sprites, 4 across and 3 down with 2-pixel gaps.
SheetPicture twelveSprites(Rgba background)
{
    SheetPicture sheet(70, 52, background);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) sheet.noise(column * 18, row * 18, 16, 16, unsigned(row * 4 + column + 1));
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
    // The x axis comes from the empty columns and is refined onto the gaps;
    // the y axis from the four sprites, whose height 62 snaps to 64.
    expectGuess(guess(four), {62, 64, 2, 0, 1, 0, 1}, "four sprites");

    // x: the two-cell period 35 outscores the period 18 at offset 16.
    expectGuess(guess(twelveSprites({0, 0, 0, 0})), {34, 16, 2, 2, 0, 0, 1}, "twelve sprites");
    // An opaque magenta background is the border colour, and counts as empty.
    expectGuess(guess(twelveSprites({255, 0, 255, 255})), {34, 16, 2, 2, 0, 0, 1}, "magenta background");
}

TEST(SpriteSheetGuessTest, ArtSavedEnlargedFourTimesHasScaleFour)
{
    const Rgba colours[] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200},
        {200, 30, 200}, {120, 120, 120}};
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
    expectGuess(detectSpriteSheetGrid(sheet.bytes, sheet.width, sheet.height, [] { return true; }), {32, 32, 0, 0, 0, 0, 1},
        "cancelled");
}

} // namespace
} // namespace ferno
