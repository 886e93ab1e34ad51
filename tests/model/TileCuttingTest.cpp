#include "model/TileCutting.h"

#include "model/Trace.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A w x h picture whose every pixel is the colour its function gives.
std::vector<std::uint8_t> picture(int w, int h, std::uint32_t (*color)(int x, int y))
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = color(x, y);
            out.insert(out.end(), {std::uint8_t(c >> 24), std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
        }
    return out;
}

TEST(TileCutting, GridLeavesOutPartialTilesAndReadsRowsTopToBottom)
{
    // 40 x 24 at 16: two columns, one row; the right 8 columns and bottom 8
    // rows (painted red) belong to no tile.
    Tileset set = Tileset::make("Tileset 1", 16, 16);
    const auto pixels = picture(40, 24, [](int x, int y) -> std::uint32_t {
        if (x >= 32 || y >= 16) return 0xFF0000FF;
        return x < 16 ? 0x00FF00FF : 0x0000FFFF;
    });
    const TileGrid grid = cutIntoTiles(set, pixels, 40, 24, 16, 16);
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 1);
    ASSERT_EQ(grid.cells, (std::vector<std::uint32_t> {1, 2}));
    ASSERT_EQ(set.tileCount(), 3);
    EXPECT_EQ(set.tiles[1].pixelColor(15, 15), (PixelColor {0, 255, 0, 255}));
    EXPECT_EQ(set.tiles[2].pixelColor(0, 0), (PixelColor {0, 0, 255, 255}));
}

TEST(TileCutting, IdenticalTilesShareOneIndexAndTransparentOnesGetTheirOwn)
{
    // Columns: A, A, clear, clear. The fresh tileset's tile 0 is not in the
    // hash index, so the clear tiles share a new index rather than 0.
    Tileset set = Tileset::make("Tileset 1", 4, 4);
    const auto pixels
        = picture(16, 4, [](int x, int) -> std::uint32_t { return x < 8 ? 0x10203040u | std::uint32_t(x % 4) : 0; });
    const TileGrid grid = cutIntoTiles(set, pixels, 16, 4, 4, 4);
    EXPECT_EQ(grid.cells, (std::vector<std::uint32_t> {1, 1, 2, 2}));
    EXPECT_EQ(set.tileCount(), 3);
    // Cutting again into the same tileset adds nothing.
    EXPECT_EQ(cutIntoTiles(set, pixels, 16, 4, 4, 4), grid);
    EXPECT_EQ(set.tileCount(), 3);
}

TEST(TileCutting, ShortArraysReadTransparentAndBadSizesCutNothing)
{
    Tileset set = Tileset::make("T", 2, 2);
    auto pixels = picture(2, 2, [](int, int) -> std::uint32_t { return 0xFFFFFFFF; });
    pixels.erase(pixels.end() - 5, pixels.end()); // the last pixel and one byte of the one before are gone
    const TileGrid grid = cutIntoTiles(set, pixels, 2, 2, 2, 2);
    ASSERT_EQ(grid.cells.size(), 1u);
    const PixelBuffer& tile = set.tiles[grid.cells[0]];
    EXPECT_EQ(tile.pixelColor(0, 1), (PixelColor {0, 0, 0, 0}));
    EXPECT_EQ(tile.pixelColor(1, 1), (PixelColor {0, 0, 0, 0}));
    EXPECT_EQ(tile.pixelColor(1, 0), (PixelColor {255, 255, 255, 255}));

    for (auto [w, h, tw, th] : std::vector<std::array<int, 4>> {{0, 2, 2, 2}, {2, 2, 0, 2}, {2, 2, 3, 2}, {-4, 2, 2, 2}}) {
        const TileGrid none = cutIntoTiles(set, pixels, w, h, tw, th);
        EXPECT_TRUE(none.cells.empty()) << w << " " << h << " " << tw << " " << th;
        EXPECT_EQ(none.columns * none.rows, 0);
    }
}

TEST(TileCutting, FittingKeepsOverlappingCells)
{
    const TileGrid grid {3, 2, {1, 2, 3, 4, 5, 6}};
    EXPECT_EQ(fitTileGrid(grid, 2, 3), (TileGrid {2, 3, {1, 2, 4, 5, 0, 0}}));
    EXPECT_EQ(fitTileGrid(grid, 3, 2), grid);
    EXPECT_EQ(fitTileGrid(grid, 0, 5).cells.size(), 0u);
}

TEST(TileCutting, TileSideProposals)
{
    struct Case {
        int w, h;
        std::optional<int> side;
    };
    for (const Case& c : std::vector<Case> {{256, 128, 64}, {96, 96, 48}, {40, 40, 8}, {64, 64, 32}, {100, 60, {}},
             {128, 8, {}}, {0, 64, {}}, {16, 16, 8}}) {
        EXPECT_EQ(proposedTileSide(c.w, c.h), c.side) << c.w << " x " << c.h;
    }
}

} // namespace
} // namespace ferno
