/*
 * Exercises the per-pixel palette index planes of a pixel buffer: creating them from a palette,
 * repainting pixels from them, renumbering their entries and bringing them back in step after
 * drawing. An entry is the swatch index plus one, and 0 means transparent, so the expected numbers
 * are one higher than the swatch positions. Small palettes use an 8-bit plane and larger ones a
 * 16-bit plane. The tests also watch the generation counter, the dirty region and the tile view,
 * which must follow the pixels, and check that copies are unaffected by later edits.
 */
#include "model/PaletteIndexPlanes.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

PixelColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return PixelColor {r, g, b, a};
}

// Lays the colours out row by row as r, g, b, a bytes. Callers pass exactly width times height
// colours.
PixelBuffer bufferOf(int width, int height, const std::vector<PixelColor>& colors)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& c : colors) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    return PixelBuffer(width, height, std::span<const std::uint8_t>(bytes));
}

// Makes swatches that are distinct and can be computed from their index: the low byte goes into
// red and the next byte into green. Swatch 2860 is (44, 11, 200), since 11 * 256 + 44 = 2860.
Palette paletteOfSize(std::size_t n)
{
    std::vector<PixelColor> colors;
    for (std::size_t i = 0; i < n; ++i) colors.push_back(rgb(std::uint8_t(i), std::uint8_t(i / 256), 200));
    return Palette("p", colors);
}

TEST(PaletteIndexPlanesTest, PlaneWidthSwitchesAt256Swatches)
{
    PixelBuffer b = bufferOf(2, 1, {rgb(3, 0, 200), rgb(9, 9, 9, 0)});
    // With 255 swatches the highest entry is 255, which still fits a byte. One more swatch needs
    // entry 256 and so the wider plane. The first pixel equals swatch 3 and gets entry 4; the
    // second has alpha 0 and gets 0.
    convertToIndexed(b, paletteOfSize(255));
    ASSERT_TRUE(b.hasPixelIndices());
    EXPECT_FALSE(b.hasPixelIndicesWide());
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {4, 0}));

    convertToIndexed(b, paletteOfSize(256));
    EXPECT_FALSE(b.hasPixelIndices()); // the earlier 8-bit plane is removed
    ASSERT_TRUE(b.hasPixelIndicesWide());
    EXPECT_EQ(*b.pixelIndicesWide(), (std::vector<std::uint16_t> {4, 0}));

    PixelBuffer big = bufferOf(1, 1, {rgb(44, 11, 200)});
    convertToIndexed(big, paletteOfSize(4096));
    EXPECT_EQ(big.pixelIndicesWide()->at(0), 11 * 256 + 44 + 1);
}

TEST(PaletteIndexPlanesTest, ConversionRepaintsFromNearestSwatch)
{
    // Slot 1 is empty and slots 2 and 3 hold the same blue, so the near-blue pixel could match
    // either. It takes slot 2, which is entry 3.
    const Palette p("p", {rgb(0, 0, 0), Palette::emptySlotColor, rgb(0, 0, 255), rgb(0, 0, 255), rgb(255, 0, 0)});
    PixelBuffer b = bufferOf(4, 1, {rgb(200, 0, 0, 128), rgb(10, 20, 30, 0), rgb(0, 0, 250), rgb(2, 1, 1)});
    const auto generation = b.generation();
    convertToIndexed(b, p);
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {5, 0, 3, 1})); // ties: the lower index; empty slot never
    EXPECT_EQ(b.pixelColor(0, 0), rgb(255, 0, 0)); // the swatch's alpha replaces the pixel's
    EXPECT_EQ(b.pixelColor(1, 0), rgb(0, 0, 0, 0));
    EXPECT_EQ(b.pixelColor(2, 0), rgb(0, 0, 255));
    // One step for the whole conversion, however many pixels it repaints.
    EXPECT_EQ(b.generation(), generation + 1);
    EXPECT_EQ(b.pixelFromTiles(0, 0), rgb(255, 0, 0).packed());

    PixelBuffer c = bufferOf(2, 1, {rgb(5, 5, 5), rgb(200, 0, 0)});
    // With no usable swatch to match, even opaque pixels get entry 0 and are cleared.
    convertToIndexed(c, Palette("only empty", {Palette::emptySlotColor}));
    EXPECT_EQ(*c.pixelIndices(), (std::vector<std::uint8_t> {0, 0}));
    EXPECT_EQ(c.pixel(0, 0), 0u);
    EXPECT_EQ(c.pixel(1, 0), 0u);

    PixelBuffer empty(0, 0);
    convertToIndexed(empty, p);
    // An empty buffer still receives a plane, of length zero, so having a plane does not imply
    // having entries.
    ASSERT_TRUE(empty.hasPixelIndices());
    EXPECT_TRUE(empty.pixelIndices()->empty());
}

TEST(PaletteIndexPlanesTest, ApplyPaletteLeavesEntriesBeyondThePalette)
{
    PixelBuffer b = bufferOf(3, 1, {rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3)});
    const auto generation = b.generation();
    applyPalette(b, paletteOfSize(8)); // no plane: nothing
    EXPECT_EQ(b.generation(), generation);
    // Entry 9 would be swatch 8, past the end of an eight-swatch palette, so its pixel keeps its
    // colour. Entry 0 clears its pixel and entry 2 paints swatch 1.
    b.setPixelIndices(std::vector<std::uint8_t> {9, 0, 2});
    applyPalette(b, paletteOfSize(8));
    EXPECT_EQ(b.pixelColor(0, 0), rgb(1, 1, 1));
    EXPECT_EQ(b.pixelColor(1, 0), rgb(0, 0, 0, 0));
    EXPECT_EQ(b.pixelColor(2, 0), rgb(1, 0, 200));
    EXPECT_EQ(b.generation(), generation + 1);
    // The 16-bit plane is read when both are present.
    b.setPixelIndicesWide(std::vector<std::uint16_t> {1, 1, 1});
    applyPalette(b, paletteOfSize(8));
    // The 8-bit entry here is 0 and would have left the pixel clear, so the colour of swatch 0
    // shows that the wide plane was read.
    EXPECT_EQ(b.pixelColor(1, 0), rgb(0, 0, 200));
}

TEST(PaletteIndexPlanesTest, ReplaceIndexedColorRepaintsOneSwatch)
{
    // Wide enough to reach a third tile, so that a change at both ends leaves the middle tile
    // untouched.
    PixelBuffer b = bufferOf(130, 1, std::vector<PixelColor>(130, rgb(9, 9, 9)));
    std::vector<std::uint8_t> plane(130, 1);
    plane[3] = 3;
    plane[129] = 3; // in the third tile
    plane[5] = 0;
    b.setPixelIndices(plane);
    // Setup may have marked pixels as dirty; clearing that makes the later checks measure the
    // replacement alone.
    b.clearDirtyState();
    const auto generation = b.generation();
    const std::uint32_t red = rgb(255, 0, 0).packed();

    // Swatch 2 is entry 3, which pixels 3 and 129 hold.
    EXPECT_TRUE(replaceIndexedColor(b, 2, red));
    EXPECT_EQ(b.generation(), generation + 2); // once per pixel
    EXPECT_EQ(b.pixel(3, 0), red);
    EXPECT_EQ(b.pixel(129, 0), red);
    EXPECT_EQ(b.pixelFromTiles(129, 0), red);
    EXPECT_EQ(b.pixel(4, 0), rgb(9, 9, 9).packed());
    // The rectangle holds inclusive corners, here x 3 to 129 on row 0. It spans the gap between
    // the two pixels, while the tile list below names just the tiles that changed.
    EXPECT_EQ(b.dirtyRect(), (PixelRect {3, 0, 129, 0}));
    EXPECT_EQ(b.dirtyTileCoordinates(), (std::vector<std::pair<int, int>> {{0, 0}, {2, 0}}));
    EXPECT_EQ(*b.pixelIndices(), plane); // the plane itself is not changed

    // Swatch 7 would be entry 8, which no pixel holds, so nothing is reported as changed.
    EXPECT_FALSE(replaceIndexedColor(b, 7, red));
    // -1 names no swatch: the transparent entry 0 must not be repainted.
    EXPECT_FALSE(replaceIndexedColor(b, -1, red));
    EXPECT_EQ(b.pixel(5, 0), rgb(9, 9, 9).packed());
    // Swatch 65535 would be entry 65536. Cut to 16 bits that is 0, which would match the
    // transparent pixel 5.
    EXPECT_FALSE(replaceIndexedColor(b, 65535, red));
    EXPECT_EQ(b.generation(), generation + 2);

    PixelBuffer plain = bufferOf(1, 1, {rgb(1, 2, 3)});
    EXPECT_FALSE(replaceIndexedColor(plain, 0, red));
}

TEST(PaletteIndexPlanesTest, RemapRenumbersEntries)
{
    PixelBuffer b = bufferOf(5, 1, std::vector<PixelColor>(5, rgb(1, 1, 1)));
    b.setPixelIndices(std::vector<std::uint8_t> {1, 2, 3, 0, 4});
    // Position is the old swatch and value the new one. Entry 1 is swatch 0, which moves to 2 and
    // becomes entry 3. Entry 4 is swatch 3, beyond the mapping, and stays as it is.
    const int mapping[] = {2, 0, 1};
    remapPaletteIndices(b, mapping);
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {3, 1, 2, 0, 4}));
    EXPECT_EQ(b.pixelColor(0, 0), rgb(1, 1, 1)); // pixels are not repainted

    // A value of -1 marks a removed swatch, so its entries become 0.
    const int removed[] = {-1};
    remapPaletteIndices(b, removed);
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {3, 0, 2, 0, 4}));

    // Only the 16-bit plane changes when both are present; values are held in range.
    b.setPixelIndicesWide(std::vector<std::uint16_t> {1, 2, 0, 0, 0});
    // The second value is the largest 32-bit int: adding one to it before limiting the range would
    // overflow.
    const int big[] = {70000, 2147483647};
    remapPaletteIndices(b, big);
    EXPECT_EQ(*b.pixelIndicesWide(), (std::vector<std::uint16_t> {65535, 65535, 0, 0, 0}));
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {3, 0, 2, 0, 4}));
    const int toolarge[] = {400};
    PixelBuffer n = bufferOf(1, 1, {rgb(1, 1, 1)});
    n.setPixelIndices(std::vector<std::uint8_t> {1});
    remapPaletteIndices(n, toolarge);
    EXPECT_EQ(*n.pixelIndices(), std::vector<std::uint8_t> {255});
}

TEST(PaletteIndexPlanesTest, CopiesKeepTheirOwnPlanesAndPixels)
{
    PixelBuffer a = bufferOf(2, 1, {rgb(0, 0, 200), rgb(1, 0, 200)});
    convertToIndexed(a, paletteOfSize(4));
    // Taken before the edits, so any storage shared between the two buffers must be separated when
    // a is changed.
    const PixelBuffer copy = a;
    const int mapping[] = {1, 0};
    remapPaletteIndices(a, mapping);
    // After the swap, entry 1 sits at the second pixel, so that is the one repainted.
    replaceIndexedColor(a, 0, 0xFF00FF00u);
    EXPECT_EQ(*copy.pixelIndices(), (std::vector<std::uint8_t> {1, 2}));
    EXPECT_EQ(copy.pixelColor(1, 0), rgb(1, 0, 200));
    EXPECT_EQ(*a.pixelIndices(), (std::vector<std::uint8_t> {2, 1}));
    EXPECT_EQ(a.pixel(1, 0), 0xFF00FF00u);
}

// A plane made against another of the document's palettes still describes
// the pixels nobody drew on: only the entries of pixels drawn since change.
TEST(PaletteIndexPlanesTest, SyncKeepsEntriesThatNameTheirPixelInAnotherPalette)
{
    // The two palettes share (30, 0, 0) at different positions, entry 3 here and entry 4 in the
    // active one. An entry therefore has to be checked against both before it is replaced.
    const Palette drawnWith("Four", {rgb(10, 0, 0), rgb(20, 0, 0), rgb(30, 0, 0), rgb(40, 0, 0)});
    const Palette active("Other", {rgb(0, 0, 250), rgb(0, 250, 0), rgb(200, 200, 200), rgb(30, 0, 0)});
    std::vector<PixelColor> colors {rgb(0, 0, 0, 0)};
    for (int i = 1; i < 8; ++i) colors.push_back(drawnWith.colors[std::size_t(i % 4)]);
    PixelBuffer b = bufferOf(8, 1, colors);
    convertToIndexed(b, drawnWith);
    const std::vector<std::uint8_t> made = *b.pixelIndices();
    ASSERT_EQ(made, (std::vector<std::uint8_t> {0, 2, 3, 4, 1, 2, 3, 4}));
    const Palette both[] = {active, drawnWith};

    EXPECT_FALSE(syncPaletteIndices(b, active, both));
    EXPECT_EQ(*b.pixelIndices(), made) << "nothing drawn, nothing changes";

    // Strokes: a swatch of the active palette, an eraser, and a colour that
    // neither palette names at that entry.
    b.writePixel(1, 0, active.colors[1]);
    b.writePixel(3, 0, rgb(0, 0, 0, 0));
    b.writePixel(5, 0, rgb(199, 201, 200));
    const PixelBuffer before = b;
    EXPECT_TRUE(syncPaletteIndices(b, active, both));
    // Pixel 1 keeps entry 2 because swatch 1 of the active palette is the colour just drawn. Pixel
    // 3 was erased and becomes 0. Pixel 5 matches neither palette at its old entry, so it takes
    // the nearest active swatch, (200, 200, 200), which is entry 3.
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {0, 2, 3, 0, 1, 3, 3, 4}));
    EXPECT_EQ(*before.pixelIndices(), made) << "copies keep their own planes";
    EXPECT_FALSE(syncPaletteIndices(b, active, both)) << "in step: nothing changes";

    // Against the active palette alone every pixel is named in it.
    EXPECT_TRUE(syncPaletteIndices(b, active));
    // The remaining reds, 10 to 40, are all nearest to (30, 0, 0) in the active palette, so they
    // become entry 4.
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {0, 2, 4, 0, 4, 3, 4, 4}));
}

} // namespace
} // namespace ferno
