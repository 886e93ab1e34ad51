#include "tools/BrushSizePreview.h"

#include <gtest/gtest.h>

#include <string>

namespace ferno {
namespace {

std::string picture(const BrushSizePreviewImage& image)
{
    std::string out;
    for (int y = 0; y < image.side; ++y) {
        for (int x = 0; x < image.side; ++x) out += image.at(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

int count(const BrushSizePreviewImage& image)
{
    return int(std::count(image.stamp.begin(), image.stamp.end(), true));
}

TEST(BrushSizePreview, BuiltInShapesAtThreeQuartersCentred)
{
    // 8 gives n = 6, placed from 1 to 6.
    const auto square = brushSizePreview(BrushShape::square, std::nullopt, 0, 0, 8);
    EXPECT_EQ(picture(square), "........\n.######.\n.######.\n.######.\n.######.\n.######.\n.######.\n........\n");
    const auto diamond = brushSizePreview(BrushShape::diamond, std::nullopt, 0, 0, 8);
    EXPECT_EQ(picture(diamond), "........\n....#...\n...###..\n..#####.\n.#######\n..#####.\n...###..\n....#...\n");
    const auto circle = brushSizePreview(BrushShape::circle, std::nullopt, 0, 0, 16);
    EXPECT_EQ(circle.side, 16);
    EXPECT_TRUE(circle.at(8, 8));
    EXPECT_FALSE(circle.at(2, 2)) << "the corner of the 12 x 12 box lies outside the circle";
    EXPECT_LT(count(circle), 144);
    // Too small for a shape: the single centre pixel.
    const auto tiny = brushSizePreview(BrushShape::square, std::nullopt, 0, 0, 2);
    EXPECT_EQ(picture(tiny), "..\n.#\n");
}

TEST(BrushSizePreview, CustomTipsAtTheirOwnSize)
{
    // A 3 x 2 L centred in the 16-point square.
    const std::vector<std::uint8_t> mask {1, 0, 0, 1, 1, 1};
    const auto tip = brushSizePreview(BrushShape::custom, mask, 3, 2, 16);
    EXPECT_EQ(tip.side, 16);
    EXPECT_EQ(count(tip), 4);
    EXPECT_TRUE(tip.at(6, 7));
    EXPECT_TRUE(tip.at(8, 8));
    EXPECT_FALSE(tip.at(7, 7));
    // A larger tip sets the side itself.
    const std::vector<std::uint8_t> wide(20 * 2, 1);
    EXPECT_EQ(brushSizePreview(BrushShape::custom, wide, 20, 2, 16).side, 20);
    // No usable mask (none, short, absurd size): the centre pixel.
    for (const auto& [pixels, w, h] : std::vector<std::tuple<std::optional<std::vector<std::uint8_t>>, int, int>> {
             {std::nullopt, 3, 2}, {std::vector<std::uint8_t> {1, 1}, 3, 2}, {mask, 0, 2}, {mask, 100000, 100000}}) {
        const auto fallback = brushSizePreview(BrushShape::custom, pixels, w, h, 16);
        EXPECT_EQ(fallback.side, 16);
        EXPECT_EQ(count(fallback), 1);
        EXPECT_TRUE(fallback.at(8, 8));
    }
}

} // namespace
} // namespace ferno
