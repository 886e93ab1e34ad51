/*
 * Draws small pictures as rows of letters, runs buffer transforms on them and compares the results
 * as letters again, so a failure can be read as a picture. The helper that builds a buffer and the
 * one that reads it back share one letter-to-colour mapping, which has to stay unambiguous for
 * this to work. Results that were really rebuilt also go through a freshness check that compares
 * tiles with the flat pixels. Further tests cover index planes, unchanged returns that share
 * storage, and sizes that span several tiles.
 */
#include "model/IndexedPixelTransforms.h"
#include "model/PixelBuffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace ferno;

namespace {

// Pictures as rows of letters: '.' is transparent, other letters are opaque colours.
PixelColor colorOf(char c)
{
    if (c == '.') return {0, 0, 0, 0};
    // The products wrap at 256: 'A' is 65, so it becomes {65, 195, 199, 255}. Red alone already
    // differs from letter to letter, which lets rowsOf map a colour back to a single letter.
    return {std::uint8_t(c), std::uint8_t(c * 3), std::uint8_t(c * 7), 255};
}

PixelBuffer picture(const std::vector<std::string>& rows)
{
    const int h = int(rows.size());
    // The first row sets the width, so the other rows must be at least as long or the lookup below
    // runs past their end. An empty list gives a 0 x 0 buffer.
    const int w = h ? int(rows[0].size()) : 0;
    PixelBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.writePixel(x, y, colorOf(rows[std::size_t(y)][std::size_t(x)]));
    // Drops the change marks left by the writes, so a source starts out clean.
    b.clearDirtyState();
    return b;
}

std::vector<std::string> rowsOf(const PixelBuffer& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.height(); ++y) {
        std::string row;
        for (int x = 0; x < b.width(); ++x) {
            const auto c = b.pixelColor(x, y);
            // A colour that matches no letter stays '?', so a wrong pixel shows up in the compared
            // rows.
            char letter = '?';
            if (c == colorOf('.')) letter = '.';
            for (char l = 'A'; l <= 'Z'; ++l)
                if (c == colorOf(l)) letter = l;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// Every result is a fresh buffer: tiles mirror the bytes, clean state, no planes.
void expectFresh(const PixelBuffer& b)
{
    EXPECT_EQ(b.generation(), 0u);
    EXPECT_TRUE(b.dirtyRect().isEmpty());
    EXPECT_TRUE(b.dirtyTileCoordinates().empty());
    EXPECT_FALSE(b.hasPixelIndices() || b.hasPixelIndicesWide());
    // ASSERT leaves this helper at the first mismatch, so a broken buffer is reported once and not
    // for every pixel.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) ASSERT_EQ(b.pixelFromTiles(x, y), b.pixel(x, y)) << x << "," << y;
}

} // namespace

TEST(PixelBufferTransforms, GeometricMappings)
{
    // Six different letters in a non-square picture give every turn and flip its own result.
    const PixelBuffer src = picture({"ABC", "DEF"});
    struct Case {
        const char* name;
        PixelBuffer result;
        std::vector<std::string> expected;
    };
    // Resizing takes the nearest source column at or below: from 4 wide to 2, column 1 reads 1 * 4
    // / 2 = 2, hence "AC". A negative crop size is turned round first: origin (3, 2) with size
    // (-2, -1) covers columns 1 to 2 of row 1, hence "EF". Crops without a usable area give one
    // transparent pixel. Placement truncates toward zero, so -1.9 becomes -1 and the picture loses
    // one column, not two.
    const Case cases[] = {
        {"clockwise", src.rotatedClockwise(), {"DA", "EB", "FC"}},
        {"counter-clockwise", src.rotatedCounterClockwise(), {"CF", "BE", "AD"}},
        {"180", src.rotated180(), {"FED", "CBA"}},
        {"flip horizontal", src.flippedHorizontally(), {"CBA", "FED"}},
        {"flip vertical", src.flippedVertically(), {"DEF", "ABC"}},
        {"scaled up 2", src.scaledUp(2), {"AABBCC", "AABBCC", "DDEEFF", "DDEEFF"}},
        {"resized 4x1 to 2x1", picture({"ABCD"}).resized(2, 1), {"AC"}},
        {"resized 4x1 to 8x1", picture({"ABCD"}).resized(8, 1), {"AABBCCDD"}},
        {"resized down", src.resized(2, 1), {"AB"}},
        {"crop inside", src.cropped({{1, 0}, {2, 2}}), {"BC", "EF"}},
        {"crop around", picture({"AB", "CD"}).cropped({{-2, -2}, {4, 4}}), {"....", "....", "..AB", "..CD"}},
        {"crop negative size", src.cropped({{3, 2}, {-2, -1}}), {"EF"}},
        {"crop truncates origin", src.cropped({{0.7, 0.7}, {1, 1}}), {"A"}},
        {"crop under a pixel", src.cropped({{0, 0}, {0.9, 5}}), {"."}},
        {"crop not finite", src.cropped({{0, 0}, {std::numeric_limits<double>::infinity(), 1}}), {"."}},
        {"crop huge origin", src.cropped({{-1e300, 0}, {1, 1}}), {"."}},
        {"placed", src.placedOnCanvas(4, 3, {1, 1}), {"....", ".ABC", ".DEF"}},
        {"placed truncates", src.placedOnCanvas(2, 2, {-1.9, 0.9}), {"BC", "EF"}},
        {"placed far away", src.placedOnCanvas(2, 2, {1e12, -1e12}), {"..", ".."}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowsOf(c.result), c.expected) << c.name;
        expectFresh(c.result);
    }
    // A 3 x 2 buffer turned clockwise: its top-left pixel lands at (1, 0); counter-clockwise at (0, 2).
    EXPECT_EQ(src.rotatedClockwise().pixelColor(1, 0), colorOf('A'));
    EXPECT_EQ(src.rotatedCounterClockwise().pixelColor(0, 2), colorOf('A'));
}

// Placed at a cel's offset, an indexed picture keeps its palette-index
// planes under its pixels: entries outside the source, or past a lagging
// plane's end, are 0 until the plane is brought into step again.
TEST(PixelBufferTransforms, PlacingAPictureAtACelsOffsetCarriesItsIndexPlanes)
{
    struct Case {
        const char* name;
        int w, h;
        Point offset;
        std::vector<std::uint8_t> plane; // of the 3 x 2 source
        std::vector<std::uint8_t> expected;
    };
    // Planes are stored row by row. In the first case source (0, 0) lands at (1, 1) of a canvas 4
    // wide, so its 1 moves to entry 1 * 4 + 1 = 5. The lagging plane has 4 of 6 entries: the 4
    // belongs to source (0, 1), lands at (0, 2), entry 6, and the two after it read 0. Offsets
    // that are far away or not finite still give a full plane of zeros.
    const Case cases[] = {
        {"inside", 4, 3, {1, 1}, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6}},
        {"partly outside", 2, 2, {-1, 0}, {1, 2, 3, 4, 5, 6}, {2, 3, 5, 6}},
        {"a lagging plane", 3, 3, {0, 1}, {1, 2, 3, 4}, {0, 0, 0, 1, 2, 3, 4, 0, 0}},
        {"truncated", 3, 2, {0.9, -0.9}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"far away", 2, 1, {-1e300, 0}, {1, 2, 3, 4, 5, 6}, {0, 0}},
        {"not finite", 2, 1, {std::numeric_limits<double>::quiet_NaN(), 0}, {1, 2, 3, 4, 5, 6}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer src = picture({"ABC", "DEF"});
        src.setPixelIndices(c.plane);
        // Both planes hold the same numbers, so one expected list checks the byte and the 16-bit
        // version.
        std::vector<std::uint16_t> wide(c.plane.begin(), c.plane.end());
        src.setPixelIndicesWide(wide);
        const PixelBuffer placed = placedKeepingIndices(src, c.w, c.h, c.offset);
        // Must stop here when the plane is absent, since the next line dereferences it.
        ASSERT_TRUE(placed.pixelIndices());
        EXPECT_EQ(*placed.pixelIndices(), c.expected);
        ASSERT_TRUE(placed.pixelIndicesWide());
        EXPECT_EQ(*placed.pixelIndicesWide(), std::vector<std::uint16_t>(c.expected.begin(), c.expected.end()));
    }
    EXPECT_FALSE(placedKeepingIndices(picture({"AB"}), 3, 1, Point {1, 0}).pixelIndices()) << "a picture without planes";
}

TEST(PixelBufferTransforms, RoundTripsGiveTheStartBack)
{
    // With 4 x 3 pixels a quarter turn swaps the sides, so a mistake in width or height can't
    // cancel out unnoticed.
    const PixelBuffer src = picture({"AB.C", "D.EF", "GHIJ"});
    const auto start = rowsOf(src);
    PixelBuffer b = src;
    for (int i = 0; i < 4; ++i) b = b.rotatedClockwise();
    EXPECT_EQ(rowsOf(b), start);
    EXPECT_EQ(rowsOf(src.rotatedCounterClockwise().rotatedClockwise()), start);
    EXPECT_EQ(rowsOf(src.rotated180().rotated180()), start);
    EXPECT_EQ(rowsOf(src.flippedHorizontally().flippedHorizontally()), start);
    EXPECT_EQ(rowsOf(src.flippedVertically().flippedVertically()), start);
}

TEST(PixelBufferTransforms, Scale2x)
{
    struct Case {
        std::vector<std::string> in, out;
    };
    // A lone pixel has only itself as repeated neighbours, so it becomes a plain 2 x 2 block. In
    // the second case the top-left X has X above and left but O right and below, so its
    // lower-right output turns O: "XX" over "XO". The centre X of the last case has O on all four
    // sides; no corner stands out and it stays a square.
    const Case cases[] = {
        {{"X"}, {"XX", "XX"}},
        {{"XO", "OX"}, {"XXOO", "XOXO", "OXOX", "OOXX"}},
        // The repeated edge makes the top-left pixel's upper and left neighbours X,
        // so its lower-right output takes the O below it.
        {{"XO", "OO"}, {"XXOO", "XOOO", "OOOO", "OOOO"}},
        {{"OOO", "OXO", "OOO"}, {"OOOOOO", "OOOOOO", "OOXXOO", "OOXXOO", "OOOOOO", "OOOOOO"}},
    };
    for (const auto& c : cases) {
        // Input and expectation are recoloured alike: O becomes B and anything else A. A '.' in
        // this table would therefore be opaque.
        auto in = c.in;
        for (auto& row : in)
            for (auto& ch : row) ch = ch == 'O' ? 'B' : 'A';
        auto out = c.out;
        for (auto& row : out)
            for (auto& ch : row) ch = ch == 'O' ? 'B' : 'A';
        const auto result = picture(in).scale2x();
        EXPECT_EQ(rowsOf(result), out) << c.in[0];
        expectFresh(result);
    }
    EXPECT_EQ(PixelBuffer().scale2x().width(), 0);
}

TEST(PixelBufferTransforms, UnchangedReturnsKeepTheWholeValue)
{
    PixelBuffer src = picture({"AB", "CD"});
    // Gives the source planes, generation 1 and a dirty pixel. Without them a kept value could not
    // be told from a freshly built one.
    src.setPixelIndices(std::vector<std::uint8_t> {1, 2, 3, 4});
    src.advanceGeneration();
    src.writePixel(0, 0, colorOf('E'));
    // Covers factors of 1 and below, targets with a zero side, and the buffer's own size at offset
    // zero.
    const std::vector<PixelBuffer> same = {src.scaledUp(1), src.scaledUp(0), src.scaledUp(-3), src.resized(0, 5),
        src.resized(2, 2), src.placedOnCanvas(0, 5, {1, 1}), src.placedOnCanvas(2, 2, {0, 0})};
    for (const auto& b : same) {
        EXPECT_TRUE(b.sharesPixelsWith(src));
        EXPECT_EQ(b.generation(), 1u);
        EXPECT_TRUE(b.hasPixelIndices());
        EXPECT_EQ(b.dirtyRect(), src.dirtyRect());
    }
    // A real change drops the planes and the change state.
    const auto moved = src.placedOnCanvas(2, 2, {0.5, 0});
    // The offset is not zero before truncation, so this call misses the unchanged return and
    // builds a new buffer, although the picture comes out the same.
    EXPECT_FALSE(moved.sharesPixelsWith(src));
    EXPECT_EQ(rowsOf(moved), rowsOf(src)); // 0.5 truncates to 0
    expectFresh(moved);
    expectFresh(src.scaledUp(3));
}

TEST(PixelBufferTransforms, PlacementOfACelOntoASmallerCanvas)
{
    // A 10 x 10 cel at (-3, 4) on an 8 x 8 canvas: source (3, 0) lands at (0, 4).
    PixelBuffer cel(10, 10);
    // Red and green record the source column and row, so an expected colour names the pixel it
    // came from.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) cel.writePixel(x, y, {std::uint8_t(x), std::uint8_t(y), 1, 255});
    const auto placed = cel.placedOnCanvas(8, 8, {-3, 4});
    EXPECT_EQ(placed.pixelColor(0, 4), (PixelColor {3, 0, 1, 255}));
    // Canvas (6, 7) reads source (6 + 3, 7 - 4) = (9, 3), the last column of the cel.
    EXPECT_EQ(placed.pixelColor(6, 7), (PixelColor {9, 3, 1, 255}));
    EXPECT_EQ(placed.pixel(7, 7), 0u); // source column 10 does not exist
    EXPECT_EQ(placed.pixel(0, 3), 0u);
    expectFresh(placed);
}

TEST(PixelBufferTransforms, LargeTransformsBuildTheirTiles)
{
    PixelBuffer src(130, 70);
    src.writePixel(129, 69, {1, 2, 3, 4});
    const auto cw = src.rotatedClockwise();
    EXPECT_EQ(cw.width(), 70);
    EXPECT_EQ(cw.height(), 130);
    // A clockwise turn sends (x, y) to (height - 1 - y, x), here (70 - 1 - 69, 129) = (0, 129).
    // Red is the lowest byte of the packed value, so {1, 2, 3, 4} reads 0x04030201.
    EXPECT_EQ(cw.pixelFromTiles(0, 129), 0x04030201u);
    EXPECT_EQ(cw.nonEmptyTileCount(), 1u);
    // 130 * 2^30 does not fit a 32-bit side, and the call has to throw instead of wrapping to a
    // small size.
    EXPECT_THROW((void)src.scaledUp(1 << 30), std::length_error);
}
