/*
 * Checks the strings of a status bar: pointer position, tile cell, colour, selection size, layer
 * names and zoom. StatusFacts::of takes from an Artwork what these readouts depend on, and the
 * statusText functions format those facts or plain values. The facts are built again after each
 * change to the artwork, and comparing two sets of them tells whether the bar has to change.
 */
#include "kit/StatusReadout.h"

#include "model/Artwork.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Both numbers are padded to the digit count of the larger side, so a 1000 x 10 canvas pads Y to
// four places too. The padding stops at five: 100000 has six digits but prints like 99999.
TEST(StatusReadoutTest, PositionIsTruncatedAndPaddedToTheCanvasDigits)
{
    const struct {
        int width, height;
        Point where;
        const char* text;
    } cases[] = {
        {64, 32, {5.7, 12.2}, "(X:  5, Y: 12)"},
        {1000, 10, {5, 12}, "(X:    5, Y:   12)"},
        {9, 9, {3, 4}, "(X: 3, Y: 4)"},
        {10, 9, {3, 4}, "(X:  3, Y:  4)"},
        {99999, 1, {7, 0}, "(X:     7, Y:     0)"},
        {100000, 1, {7, 0}, "(X:     7, Y:     0)"},
        // Off the canvas to the left: truncated toward zero, sign kept.
        {64, 32, {-4, 0}, "(X: -4, Y:  0)"},
        {64, 32, {-3.5, 0}, "(X: -3, Y:  0)"},
        // Wider than the padding: printed whole, as "%Nd" does.
        {9, 9, {-12, 100}, "(X: -12, Y: 100)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusText::position(c.where, c.width, c.height), c.text) << c.width << "x" << c.height;
}

TEST(StatusReadoutTest, TileCellUsesTruncatingDivisionOnTilemapLayersOnly)
{
    Artwork art = Artwork::make(64, 32);
    EXPECT_FALSE(StatusFacts::of(art).tileSize);
    art.layers[0].isTilemap = true;
    art.layers[0].tileWidth = 16;
    art.layers[0].tileHeight = 8;
    art.activeLayerIndex = 0;
    const StatusFacts facts = StatusFacts::of(art);
    ASSERT_TRUE(facts.tileSize);
    // -4 / 16 truncates to 0, where flooring would give -1.
    EXPECT_EQ(statusText::cell({-4, 3}, facts), "Cell: 0, 0");
    EXPECT_EQ(statusText::cell({35.9, 17}, facts), "Cell: 2, 2");
    // -20 / 16 and -9 / 8 both truncate to -1; flooring would give -2 for both.
    EXPECT_EQ(statusText::cell({-20, -9}, facts), "Cell: -1, -1");

    // Unusable tile sizes or no active layer in range: no cell.
    Artwork zero = art;
    // A zero height would become a divisor in the cell text, so the facts must leave the tile size
    // out.
    zero.layers[0].tileHeight = 0;
    EXPECT_FALSE(StatusFacts::of(zero).tileSize);
    Artwork missing = art;
    missing.layers[0].tileWidth.reset();
    EXPECT_FALSE(StatusFacts::of(missing).tileSize);
    Artwork outside = art;
    outside.activeLayerIndex = 5;
    EXPECT_FALSE(StatusFacts::of(outside).tileSize);
    outside.activeLayerIndex.reset();
    EXPECT_FALSE(StatusFacts::of(outside).tileSize);
    // Without a tile size in the facts there is no cell text at all, rather than a cell of 0, 0.
    EXPECT_FALSE(statusText::cell({1, 1}, StatusFacts::of(outside)));
}

TEST(StatusReadoutTest, ColourReadoutsLeaveAlphaOut)
{
    const struct {
        PixelColor color;
        const char* rgb;
        const char* hex;
    } cases[] = {
        {{255, 8, 0, 255}, "RGB: 255,   8,   0", "HEX: FF0800"},
        {{0, 0, 0, 0}, "RGB:   0,   0,   0", "HEX: 000000"},
        {{10, 171, 99, 12}, "RGB:  10, 171,  99", "HEX: 0AAB63"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusText::rgb(c.color), c.rgb);
        EXPECT_EQ(statusText::hex(c.color), c.hex);
    }
}

TEST(StatusReadoutTest, SelectionSizeAndLayerNames)
{
    Artwork art = Artwork::make(64, 32);
    EXPECT_FALSE(statusText::selection(StatusFacts::of(art)));
    Selection selection;
    // The second pair is the size. Its 12.9 is truncated to 12, and the origin does not appear in
    // the text.
    selection.bounds = Rect {{2, 3}, {12.9, 5}};
    art.selection = selection;
    EXPECT_EQ(statusText::selection(StatusFacts::of(art)), "W: 12  H: 5");

    EXPECT_EQ(statusText::layerNames({}), "");
    EXPECT_EQ(statusText::layerNames({"Top"}), "Top");
    EXPECT_EQ(statusText::layerNames({"Ink", "Colour", "Sketch"}), "Ink > Colour > Sketch");
}

// 0.125 is exact in binary, so 12.5 is a true half and separates the rules: away from zero gives
// 13, half to even would give 12.
TEST(StatusReadoutTest, ZoomPercentRoundsHalfAwayFromZero)
{
    const struct {
        double zoom;
        const char* text;
    } cases[] = {
        {0.6667, "67%"}, {0.08333, "8%"}, {0.5, "50%"}, {0.125, "13%"}, {1, "100%"}, {128, "12800%"},
    };
    for (const auto& c : cases) EXPECT_EQ(statusText::zoomPercent(c.zoom), c.text) << c.zoom;
}

TEST(StatusReadoutTest, FactsCompareWhatTheBarShows)
{
    Artwork art = Artwork::make(64, 32);
    const StatusFacts plain = StatusFacts::of(art);
    Artwork painted = art;
    painted.layers[0].name = "Renamed";
    EXPECT_EQ(StatusFacts::of(painted), plain);
    Artwork selected = art;
    // Even a selection left at its defaults differs from having none.
    selected.selection = Selection {};
    EXPECT_NE(StatusFacts::of(selected), plain);
}

} // namespace
} // namespace ferno
