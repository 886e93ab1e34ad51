// Colour-mode conversion of whole artworks and of single colours.
#include "model/ColorModeConverter.h"
#include "documents/ProgressOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ferno;
namespace cmc = ferno::ColorModeConverter;

namespace {

constexpr PixelColor black {0, 0, 0, 255};
constexpr PixelColor darkBlue {0, 0, 200, 255};
constexpr PixelColor midBlue {0, 0, 100, 255}; // halfway between the two above

Palette paletteOf(std::vector<PixelColor> colors)
{
    return Palette("Test", std::move(colors));
}

// An artwork of `layerCount` layers, each with a cel in the active frame
// filled with the colour.
Artwork filledArtwork(int w, int h, int layerCount, PixelColor c, int frameCount = 1)
{
    Artwork a = Artwork::make(w, h);
    while (int(a.layers.size()) < layerCount) a.addLayer();
    // The added frames hold no cels; tests that need some link or insert them. frameCount must be
    // at least 1, since the loop below fills frame 0.
    a.frames.resize(std::size_t(frameCount));
    for (int layer = 0; layer < layerCount; ++layer) {
        Trace cel;
        // Made anew for each layer, so layers do not share pixels and converting one cannot show
        // up in another.
        cel.image = PixelBuffer::filled(w, h, c.packed());
        a.frames[0].traces.insert_or_assign(a.layers[std::size_t(layer)].id, cel);
    }
    return a;
}

// The cel must exist: the result of trace is dereferenced unchecked. The reference points into the
// artwork, so it is only good while that cel stays in place.
const PixelBuffer& imageOf(const Artwork& a, int layer, int frame = 0)
{
    return a.frames[std::size_t(frame)].trace(a.layers[std::size_t(layer)].id)->image;
}

int countOf(const PixelBuffer& image, PixelColor c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == c;
    return n;
}

} // namespace

TEST(ColorModeConverter, ConvertColor)
{
    const PixelColor c {200, 100, 50, 128};
    const Palette palette = paletteOf({black, PixelColor {250, 90, 40, 255}});
    EXPECT_EQ(cmc::convertColor(c, ColorMode::rgba), c);
    EXPECT_EQ(cmc::convertColor(c, ColorMode::grayscale), c.grayscale());
    EXPECT_EQ(cmc::convertColor(c, ColorMode::indexed), c.grayscale()); // no palette
    const Palette none = paletteOf({});
    // An empty palette counts as no palette, and both fall back to grey.
    EXPECT_EQ(cmc::convertColor(c, ColorMode::indexed, &none), c.grayscale());
    // The second swatch differs by 50, 10 and 10, black by 200, 100 and 50. The swatch is taken
    // whole, so its alpha of 255 replaces the 128.
    EXPECT_EQ(cmc::convertColor(c, ColorMode::indexed, &palette), (PixelColor {250, 90, 40, 255}));
    // A fully transparent colour becomes the zero colour whatever its RGB, and is not matched to a
    // swatch.
    EXPECT_EQ(cmc::convertColor(PixelColor {9, 9, 9, 0}, ColorMode::indexed, &palette), PixelColor {});
    const Palette slotsOnly = paletteOf({Palette::emptySlotColor});
    // A palette holding nothing but empty slots is not the same as an empty one: there is no
    // colour to match, and the input comes back unchanged instead of grey.
    EXPECT_EQ(cmc::convertColor(c, ColorMode::indexed, &slotsOnly), c);
}

TEST(ColorModeConverter, NoLayersFinishesWithoutProgress)
{
    Artwork a = Artwork::make(4, 4);
    a.layers.clear();
    int calls = 0;
    const auto count = [&](double) { ++calls; };
    // True means finished, not that something changed. With no layers there is nothing to report,
    // so the progress callback stays silent.
    EXPECT_TRUE(cmc::convertToIndexed(a, paletteOf({black}), {}, count));
    EXPECT_TRUE(cmc::convertToIndexedDithered(a, paletteOf({black}), 4, {}, count));
    EXPECT_TRUE(cmc::convertToGrayscale(a, {}, count));
    EXPECT_EQ(calls, 0);
}

TEST(ColorModeConverter, NoConversionMakesTheMissingActiveCel)
{
    const Palette palette = paletteOf({black});
    // Runs each of the six entry points on a layer that has no cel in the active frame. The lookup
    // must still give nullptr afterwards, because an added empty cel would alter the document.
    for (int which = 0; which < 6; ++which) {
        Artwork a = Artwork::make(4, 4);
        switch (which) {
        case 0:
            cmc::convertToIndexed(a, palette);
            break;
        case 1:
            cmc::convertToIndexedDithered(a, palette, 2);
            break;
        case 2:
            cmc::convertToGrayscale(a);
            break;
        case 3:
            cmc::convertToRGBA(a);
            break;
        case 4:
            cmc::recolorIndexedCels(a, palette);
            break;
        case 5:
            cmc::remapIndexedCels(a, palette);
            break;
        }
        EXPECT_EQ(a.frames[0].trace(a.layers[0].id), nullptr) << which;
    }
}

// A linked layer drawn only in frame 1, converted while frame 0 is active:
// no empty cel is made in frame 0 and propagated over frame 1's drawing.
TEST(ColorModeConverter, LinkedLayerDrawnElsewhereKeepsItsDrawing)
{
    const Palette palette = paletteOf({black, darkBlue});
    for (int which = 0; which < 4; ++which) {
        for (const bool autoLink : {false, true}) {
            SCOPED_TRACE(std::to_string(which) + (autoLink ? " auto-link" : " linked"));
            Artwork a = Artwork::make(4, 4);
            a.frames.resize(2);
            (autoLink ? a.layers[0].isAutoLink : a.layers[0].isLinked) = true;
            // setPixel draws into the active frame, so frame 1 is active just for the drawing, and
            // frame 0 again for the conversion.
            a.activeFrameIndex = 1;
            a.setPixel(0, 2, 2, darkBlue);
            a.activeFrameIndex = 0;
            switch (which) {
            case 0:
                ASSERT_TRUE(cmc::convertToIndexed(a, palette));
                break;
            case 1:
                ASSERT_TRUE(cmc::convertToIndexedDithered(a, palette, 2));
                break;
            case 2:
                ASSERT_TRUE(cmc::convertToGrayscale(a));
                break;
            case 3:
                cmc::convertToRGBA(a);
                break;
            }
            EXPECT_EQ(a.frames[0].trace(a.layers[0].id), nullptr);
            // Only the grey conversion changes the drawing: dark blue is an exact swatch for both
            // indexed conversions, and the RGBA one leaves it as it is.
            const PixelColor drawn = which == 2 ? darkBlue.grayscale() : darkBlue;
            EXPECT_EQ(imageOf(a, 0, 1).pixelColor(2, 2), drawn);
        }
    }
}

TEST(ColorModeConverter, PlainIndexedTakesThePaletteColourAndClearsTransparentPixels)
{
    // Neither the colour nor the alpha matches a swatch. The plain conversion takes the swatch
    // whole, so 77 becomes 128, whereas the dithered one keeps the pixel's own alpha.
    Artwork a = filledArtwork(2, 1, 1, PixelColor {10, 10, 190, 77});
    Trace* cel = a.frames[0].trace(a.layers[0].id);
    cel->image.writePixel(1, 0, PixelColor {5, 6, 7, 0});
    std::vector<double> reports;
    EXPECT_TRUE(cmc::convertToIndexed(
        a, paletteOf({black, PixelColor {0, 0, 200, 128}}), {}, [&](double f) { reports.push_back(f); }));
    const PixelBuffer& image = imageOf(a, 0);
    EXPECT_EQ(image.pixelColor(0, 0), (PixelColor {0, 0, 200, 128}));
    EXPECT_EQ(image.pixelColor(1, 0), PixelColor {});
    ASSERT_TRUE(image.hasPixelIndices());
    // An entry is the swatch's position plus one, with 0 kept for transparent pixels: the second
    // swatch gives 2.
    EXPECT_EQ(*image.pixelIndices(), (std::vector<std::uint8_t> {2, 0}));
    // Progress is reported after a layer as the share done, here 1 / 1.
    EXPECT_EQ(reports, (std::vector<double> {1.0}));
}

TEST(ColorModeConverter, DitherKeepsExactColoursAndAlphaAndSkipsTransparentPixels)
{
    Artwork a = filledArtwork(8, 8, 1, PixelColor {0, 0, 200, 90});
    a.frames[0].trace(a.layers[0].id)->image.writePixel(3, 3, PixelColor {40, 50, 60, 0});
    ASSERT_TRUE(cmc::convertToIndexedDithered(a, paletteOf({black, darkBlue}), 8));
    const PixelBuffer& image = imageOf(a, 0);
    // 64 pixels less the transparent one. An exact match is never swapped for the second nearest
    // swatch, even where the threshold is lowest.
    EXPECT_EQ(countOf(image, PixelColor {0, 0, 200, 90}), 63); // own alpha kept
    EXPECT_EQ(image.pixelColor(3, 3), (PixelColor {40, 50, 60, 0})); // left alone
    // Indices are stored row by row, so column 3 of row 3 is 3 * 8 + 3 = 27. The pixel keeps its
    // RGB, yet its entry is 0.
    EXPECT_EQ((*image.pixelIndices())[3 * 8 + 3], 0);
    EXPECT_EQ((*image.pixelIndices())[0], 2);
    EXPECT_FALSE(image.hasPixelIndicesWide());
    EXPECT_FALSE(image.mutationTilesAlreadySynced());
    // The corners are inclusive: 8 pixels span 0 to 7. The whole picture counts as changed.
    EXPECT_EQ(image.dirtyRect(), (PixelRect {0, 0, 7, 7}));
    EXPECT_EQ(image.pixelFromTiles(5, 5), image.pixel(5, 5));
}

TEST(ColorModeConverter, DitherHalfwayColourTakesTheSecondWhereTheThresholdIsBelowAHalf)
{
    for (const int n : {2, 4, 8}) {
        Artwork a = filledArtwork(n, n, 1, midBlue);
        ASSERT_TRUE(cmc::convertToIndexedDithered(a, paletteOf({black, darkBlue}), n));
        const PixelBuffer& image = imageOf(a, 0);
        // Mid blue is 100 away from both swatches. The tie leaves the earlier one, black, as the
        // first choice, and dark blue is taken on the half of the matrix with thresholds below
        // 0.5.
        EXPECT_EQ(countOf(image, darkBlue), n * n / 2) << n;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                EXPECT_EQ(image.pixelColor(x, y), cmc::ditherThreshold(n, x, y) < 0.5 ? darkBlue : black);
    }
}

TEST(ColorModeConverter, DitherAtThresholdZeroTakesTheSecondNearestUnlessThePaletteHasOneColour)
{
    // Only 20 away from black but 180 from dark blue, so the second colour wins just at the very
    // lowest threshold.
    const PixelColor nearBlack {0, 0, 20, 255};
    Artwork a = filledArtwork(4, 4, 1, nearBlack);
    ASSERT_TRUE(cmc::convertToIndexedDithered(a, paletteOf({black, darkBlue}), 4));
    EXPECT_EQ(imageOf(a, 0).pixelColor(0, 0), darkBlue); // threshold 0
    EXPECT_EQ(imageOf(a, 0).pixelColor(1, 0), black);

    Artwork b = filledArtwork(4, 4, 1, nearBlack);
    // With a single swatch there is no second colour to alternate with, so the cell at threshold 0
    // takes the only one as well.
    ASSERT_TRUE(cmc::convertToIndexedDithered(b, paletteOf({darkBlue}), 4));
    EXPECT_EQ(countOf(imageOf(b, 0), darkBlue), 16);
}

TEST(ColorModeConverter, DitherSkipsEmptySlotsAndSurvivesAnEmptyPalette)
{
    // The empty slot (1, 1, 1, 0) is nearest by RGB but is never chosen.
    const PixelColor nearSlot {1, 1, 2, 255};
    Artwork a = filledArtwork(2, 2, 1, nearSlot);
    ASSERT_TRUE(cmc::convertToIndexedDithered(a, paletteOf({Palette::emptySlotColor, darkBlue}), 2));
    EXPECT_EQ(countOf(imageOf(a, 0), darkBlue), 4);
    // The empty slot is skipped as a match but still holds its place in the numbering, so dark
    // blue is entry 2.
    EXPECT_EQ((*imageOf(a, 0).pixelIndices())[0], 2);

    for (const Palette& empty : {paletteOf({}), paletteOf({Palette::emptySlotColor})}) {
        Artwork b = filledArtwork(2, 2, 1, nearSlot);
        // Having no usable swatch is not a failure: the conversion returns true and leaves every
        // pixel clear with entry 0.
        ASSERT_TRUE(cmc::convertToIndexedDithered(b, empty, 2));
        EXPECT_EQ(countOf(imageOf(b, 0), PixelColor {}), 4); // nothing to map to, as the plain conversion
        EXPECT_EQ(*imageOf(b, 0).pixelIndices(), std::vector<std::uint8_t>(4, 0));
    }
}

TEST(ColorModeConverter, DitherGoesBetweenTwoColoursAndNamesAColourHeldTwiceByItsFirstSwatch)
{
    // Dark blue twice: near it, the two nearest swatches were its two names,
    // and the plane named both for one colour.
    const PixelColor nearBlue {0, 0, 180, 255};
    Artwork a = filledArtwork(4, 4, 1, nearBlue);
    // The two choices must be different colours. If both were dark blue, the cell at threshold 0
    // would stay blue and no black would appear.
    ASSERT_TRUE(cmc::convertToIndexedDithered(a, paletteOf({darkBlue, black, darkBlue}), 4));
    const PixelBuffer& image = imageOf(a, 0);
    EXPECT_EQ(image.pixelColor(0, 0), black) << "threshold 0 takes the second colour";
    EXPECT_EQ(countOf(image, darkBlue), 15);
    // Dark blue is named by its first position, entry 1, and black by 2. Entry 3, the repeated
    // swatch, must not turn up.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ((*image.pixelIndices())[std::size_t(y * 4 + x)], image.pixelColor(x, y) == black ? 2 : 1)
                << x << ", " << y;
}

TEST(ColorModeConverter, PlaneWidthFollowsThePaletteSize)
{
    // Entries run from 1 to the palette size, with 0 reserved. 255 swatches therefore just fit in
    // a byte, while 256 need the wide plane.
    for (const std::size_t size : {std::size_t(255), std::size_t(256)}) {
        std::vector<PixelColor> colors;
        for (std::size_t i = 0; i < size; ++i) colors.push_back(PixelColor {std::uint8_t(i), 0, 0, 255});
        const Palette palette = paletteOf(colors);
        // Red 254 matches the swatch at position 254 exactly, so both conversions must store entry
        // 255, the largest that a byte can hold.
        Artwork plain = filledArtwork(2, 2, 1, PixelColor {254, 0, 0, 255});
        // Copied before the first conversion runs, so both start from the same unconverted pixels.
        Artwork dithered = plain;
        cmc::convertToIndexed(plain, palette);
        cmc::convertToIndexedDithered(dithered, palette, 2);
        for (const Artwork* a : {&plain, &dithered}) {
            const PixelBuffer& image = imageOf(*a, 0);
            EXPECT_EQ(image.hasPixelIndicesWide(), size == 256) << size;
            EXPECT_EQ(image.hasPixelIndices(), size == 255) << size;
        }
        const PixelBuffer& d = imageOf(dithered, 0);
        // Just one of the two planes is present, and reading the absent one would dereference
        // nothing, so the palette size picks the plane.
        const unsigned entry = size == 256 ? unsigned((*d.pixelIndicesWide())[0]) : unsigned((*d.pixelIndices())[0]);
        EXPECT_EQ(entry, 255u);
    }
}

TEST(ColorModeConverter, GrayscaleThenRgbaKeepsTheGreys)
{
    Artwork a = filledArtwork(3, 1, 1, PixelColor {200, 100, 50, 255});
    Trace* cel = a.frames[0].trace(a.layers[0].id);
    cel->image.writePixel(2, 0, PixelColor {80, 90, 100, 0});
    // Gives the cel an index plane so that its removal can be seen. Entries left behind would name
    // swatches that the grey pixels no longer show.
    cel->image.setPixelIndices(std::vector<std::uint8_t> {1, 1, 0});
    ASSERT_TRUE(cmc::convertToGrayscale(a));
    const std::uint8_t grey = PixelColor {200, 100, 50, 255}.grayscale().r;
    EXPECT_EQ(imageOf(a, 0).pixelColor(0, 0), (PixelColor {grey, grey, grey, 255}));
    EXPECT_EQ(imageOf(a, 0).pixelColor(2, 0), (PixelColor {80, 90, 100, 0})); // transparent left as is
    EXPECT_FALSE(imageOf(a, 0).hasPixelIndices());
    EXPECT_FALSE(imageOf(a, 0).mutationTilesAlreadySynced());

    const PixelBuffer before = imageOf(a, 0);
    cmc::convertToRGBA(a);
    // Going back to RGBA does not touch the pixels, as grey values are already valid colours. The
    // lost hues do not return.
    EXPECT_TRUE(imageOf(a, 0).sharesPixelsWith(before));
    EXPECT_EQ(imageOf(a, 0).pixelColor(1, 0), (PixelColor {grey, grey, grey, 255}));
}

TEST(ColorModeConverter, TheFullConversionsTakeTheTilesOfTilemapLayersAlong)
{
    constexpr PixelColor tileBlue {0x5B, 0x6E, 0xE1, 255};
    constexpr PixelColor white {255, 255, 255, 255};
    Artwork art = filledArtwork(8, 4, 1, white);
    art.addTilemapLayer(std::string("Tiles"), 4, 4);
    const auto index = art.tilesets.back().addTile(PixelBuffer::filled(4, 4, tileBlue.packed()));
    art.frames[0].trace(art.layers[1].id)->setTilemapCell(0, 0, std::uint32_t(index));

    // Each conversion works on its own copy, so the original stays available for comparing tiles
    // and generations.
    Artwork grey = art;
    ASSERT_TRUE(cmc::convertToGrayscale(grey));
    const Tileset& tiles = grey.tilesets.back();
    EXPECT_EQ(tiles.tiles[std::size_t(index)].pixelColor(2, 2), tileBlue.grayscale());
    // The generation must grow, because the tile's pixels changed while its index stayed the same.
    EXPECT_GT(tiles.contentGeneration, art.tilesets.back().contentGeneration);
    // A grey tile is found again by its new bytes.
    Tileset again = tiles;
    // Adding a picture that the tileset already holds returns the existing index. This fails if
    // the lookup still goes by the blue bytes. It works on a copy because addTile may change the
    // set.
    EXPECT_EQ(again.addTile(PixelBuffer::filled(4, 4, tileBlue.grayscale().packed())), index);
    // White stays white, there and back.
    EXPECT_EQ(imageOf(grey, 0).pixelColor(0, 0), white);
    cmc::convertToRGBA(grey);
    EXPECT_EQ(imageOf(grey, 0).pixelColor(7, 3), white);

    const Palette palette = paletteOf({black, PixelColor {80, 100, 230, 255}, white});
    Artwork indexed = art;
    ASSERT_TRUE(cmc::convertToIndexed(indexed, palette));
    const PixelBuffer& tile = indexed.tilesets.back().tiles[std::size_t(index)];
    // The tile colour is (91, 110, 225), only 11, 10 and 5 away from the second swatch.
    EXPECT_EQ(tile.pixelColor(0, 0), (PixelColor {80, 100, 230, 255}));
    EXPECT_FALSE(tile.hasPixelIndices()); // tiles carry colours only
    Artwork dithered = art;
    ASSERT_TRUE(cmc::convertToIndexedDithered(dithered, palette, 2));
    // Which swatch a pixel gets depends on its threshold, so only membership in the palette is
    // checked.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NE(std::find(palette.colors.begin(), palette.colors.end(),
                          dithered.tilesets.back().tiles[std::size_t(index)].pixelColor(x, y)),
                palette.colors.end());
}

TEST(ColorModeConverter, ConvertsTheCelsOfEveryFrameAndKeepsSharedPicturesShared)
{
    // Frame 0: layer 0's cel linked with frame 2. Frame 1 holds an unlinked
    // cel of another colour, and frame 3 the very same cel value as frame 1.
    Artwork a = filledArtwork(4, 4, 1, PixelColor {10, 10, 10, 255}, 4);
    const Uuid id = a.layers[0].id;
    // Links frames 0 and 2, so frame 2 shows the cel that filledArtwork put into frame 0.
    a.linkCels(id, {0, 2});
    Trace other;
    other.image = PixelBuffer::filled(4, 4, PixelColor {0, 0, 190, 255}.packed());
    a.frames[1].traces.insert_or_assign(id, other);
    Trace sameAsOne = other;
    // A new id makes this a separate cel, but the copied image still shares its pixels with frame
    // 1. Sharing here does not depend on a link.
    sameAsOne.id = Uuid::random();
    a.frames[3].traces.insert_or_assign(id, sameAsOne);

    ASSERT_TRUE(cmc::convertToIndexed(a, paletteOf({black, darkBlue})));
    EXPECT_EQ(imageOf(a, 0, 0).pixelColor(0, 0), black);
    EXPECT_EQ(imageOf(a, 0, 1).pixelColor(0, 0), darkBlue);
    EXPECT_TRUE(imageOf(a, 0, 2).sharesPixelsWith(imageOf(a, 0, 0)));
    // A picture used by several cels must come out as one picture. Converting each cel apart would
    // give equal pixels but lose the sharing.
    EXPECT_TRUE(imageOf(a, 0, 3).sharesPixelsWith(imageOf(a, 0, 1)));
    EXPECT_TRUE(imageOf(a, 0, 3).hasPixelIndices());
}

TEST(ColorModeConverter, CancellingKeepsEarlierLayersConvertedAndTheRestAsTheyWere)
{
    const PixelColor start {0, 0, 150, 255};
    Artwork a = filledArtwork(4, 4, 3, start, 2);
    a.linkCels(a.layers[1].id, {0, 1});
    ProgressOperation operation("Converting to Indexed…", true);
    std::vector<double> reports;
    const bool finished
        = cmc::convertToIndexed(a, paletteOf({black, darkBlue}), operation.isCancelledCheck(), [&](double fraction) {
              reports.push_back(fraction);
              // Cancels from inside the progress callback, which runs once layer 0 is finished, so
              // the request is seen before layer 1 is touched.
              operation.token().cancel(); // the Cancel button, after the first layer
          });
    EXPECT_FALSE(finished);
    // A single report of one layer out of three: after the cancel no further progress is sent.
    EXPECT_EQ(reports, (std::vector<double> {1.0 / 3.0}));
    // 150 is 50 from dark blue and 150 from black. The finished layer is not rolled back, so a
    // caller that wants all or nothing has to restore the artwork itself.
    EXPECT_EQ(imageOf(a, 0).pixelColor(0, 0), darkBlue);
    EXPECT_EQ(imageOf(a, 1).pixelColor(0, 0), start);
    // The linked cel in the other frame must match its partner: neither may be converted alone.
    EXPECT_EQ(imageOf(a, 1, 1).pixelColor(0, 0), start);
    EXPECT_FALSE(imageOf(a, 2).hasPixelIndices());
}

TEST(ColorModeConverter, CancellingADitheredCelMidwayLeavesItAndItsLinkedCelsUnchanged)
{
    const PixelColor start {0, 0, 150, 255};
    Artwork a = filledArtwork(8, 8, 2, start, 2);
    a.linkCels(a.layers[1].id, {0, 1});
    // Counts every call of the check. The first 9 + 1 + 4 = 14 return false and the fifteenth is
    // the first to return true, so the count depends on one check per layer and one per row.
    int checks = 0;
    // Layer 0: one check before the layer and eight rows; layer 1: stop at its fourth row.
    const auto cancelLate = [&] { return ++checks > 9 + 1 + 4; };
    EXPECT_FALSE(cmc::convertToIndexedDithered(a, paletteOf({black, darkBlue}), 4, cancelLate));
    EXPECT_TRUE(imageOf(a, 0).hasPixelIndices());
    EXPECT_EQ(imageOf(a, 1).pixelColor(0, 7), start);
    // Some rows had been worked through by then, but no plane is attached: a cel's result is
    // stored only once it is complete.
    EXPECT_FALSE(imageOf(a, 1).hasPixelIndices());
    EXPECT_FALSE(imageOf(a, 1, 1).hasPixelIndices());
}

TEST(ColorModeConverter, RecolorKeepsIndicesAndRemapRebuildsThem)
{
    Artwork a = filledArtwork(2, 1, 2, PixelColor {0, 0, 190, 255}, 2);
    a.linkCels(a.layers[0].id, {0, 1});
    ASSERT_TRUE(cmc::convertToIndexed(a, paletteOf({black, darkBlue})));
    // 190 is nearest to dark blue, the second swatch, so both pixels hold entry 2. The steps below
    // build on this value.
    ASSERT_EQ(*imageOf(a, 0).pixelIndices(), (std::vector<std::uint8_t> {2, 2}));

    // The swatch changes: recolouring repaints from the unchanged indices.
    const PixelColor green {0, 200, 0, 255};
    // Works from index to colour: entry 2 now names green, so the pixels turn green without any
    // matching by distance.
    cmc::recolorIndexedCels(a, paletteOf({black, green}));
    EXPECT_EQ(imageOf(a, 0).pixelColor(0, 0), green);
    EXPECT_EQ(imageOf(a, 0, 1).pixelColor(0, 0), green); // every frame
    EXPECT_EQ(*imageOf(a, 0).pixelIndices(), (std::vector<std::uint8_t> {2, 2}));

    // The swatches swap places: re-mapping finds the colour's new index.
    cmc::remapIndexedCels(a, paletteOf({green, black}));
    // Works the other way, from colour to index: green now stands first and gives 1. The pixels
    // must already show the palette's colours, so recolouring comes before this step.
    EXPECT_EQ(*imageOf(a, 0).pixelIndices(), (std::vector<std::uint8_t> {1, 1}));
    EXPECT_EQ(imageOf(a, 0).pixelColor(1, 0), green);

    // A cel without a plane is left alone.
    Artwork rgba = filledArtwork(2, 1, 1, darkBlue);
    const PixelBuffer before = imageOf(rgba, 0);
    // Without indices there is nothing to repaint from. Dark blue is not matched to green, and the
    // pixels are not even copied.
    cmc::recolorIndexedCels(rgba, paletteOf({green}));
    EXPECT_TRUE(imageOf(rgba, 0).sharesPixelsWith(before));
}
