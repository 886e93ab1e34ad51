// Replace Color over a session: the per-channel tolerance, the three
// targets, cel positions, locks, and undo and redo by ids.

#include "../editor/EditorTestSupport.h"

#include "commands/ReplaceColor.h"
#include "commands/ReplaceColorPreview.h"
#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"
#include "render/Compositor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ferno;
using namespace ferno::editortest;

namespace {

// Checks the replacement at three depths: the match rule for one colour, the functions that change
// an image or an artwork value in place and return a count, and the session command, which returns
// whether anything changed and records history. Session tests build their artwork with the
// fixture's edit, run the command, then read pixels and the history length back. Edits add no
// history entry, so an undo right after a replacement takes back the replacement and leaves the
// setup standing. The image test derives its expected result pixel by pixel from the same match
// rule.
constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};

// The environment is declared before the session because the session's initializer calls it, and
// members are initialized in declaration order. The canvas is 4 x 4 unless a test writes another
// artwork.
struct Replace {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(4, 4);
    const Artwork& art() const { return session->document().document().artwork; }
    // Changes a copy and writes it back whole, so the session sees one finished artwork and none
    // of the states in between.
    void edit(const std::function<void(Artwork&)>& change)
    {
        Artwork a = art();
        change(a);
        CommandFrame(*session).write(std::move(a));
    }
    // Coordinates are those of the cel's image, not of the canvas, so they differ once a cel has a
    // position. A missing cel reads as the default colour, the same as a transparent pixel; a test
    // that must tell the two apart asks for the cel itself.
    PixelColor pixel(int layer, int x, int y) const
    {
        const auto image = art().activeCelImage(layer);
        return image ? image->pixelColor(x, y) : PixelColor {};
    }
    int steps() { return int(session->history().entryCount()); }
};

} // namespace

TEST(ReplaceColor, ToleranceIsPerChannelWithBoundsIncluded)
{
    struct Case {
        PixelColor pixel;
        std::int64_t tolerance;
        bool matches;
    };
    // Each channel is compared on its own and the differences are not added up: {250, 5, 0, 250}
    // is off by 5 in red, green and alpha and still matches at 5, while a single channel off by 6
    // fails.
    const Case cases[] {
        {red, 0, true},
        {{254, 0, 0, 255}, 0, false},
        {{250, 5, 0, 250}, 5, true},
        {{250, 6, 0, 255}, 5, false},
        {{255, 0, 0, 0}, 254, false}, // alpha beyond the tolerance
        {{0, 255, 255, 0}, 255, true},
    };
    for (const Case& k : cases) EXPECT_EQ(matchesWithin(k.pixel, red, k.tolerance), k.matches) << k.tolerance;
}

TEST(ReplaceColor, ExactMatchReplacesAndUndoRestoresAlpha)
{
    Replace r;
    r.edit([](Artwork& a) {
        // One exact match and two near misses, one in alpha alone and one a single step off in
        // red. At tolerance 0 both misses must survive.
        a.setPixel(0, 0, 0, red);
        a.setPixel(0, 1, 0, PixelColor {255, 0, 0, 128});
        a.setPixel(0, 2, 0, PixelColor {254, 0, 0, 255});
    });
    const int before = r.steps();
    // The new colour's alpha of 7 is stored as given; it is neither blended with the old pixel nor
    // replaced by the old alpha.
    EXPECT_TRUE(replaceColor(*r.session, red, PixelColor {0, 0, 255, 7}, 0, ReplaceColorLayerTarget {}));
    EXPECT_EQ(r.pixel(0, 0, 0), (PixelColor {0, 0, 255, 7}));
    EXPECT_EQ(r.pixel(0, 1, 0), (PixelColor {255, 0, 0, 128}));
    EXPECT_EQ(r.pixel(0, 2, 0), (PixelColor {254, 0, 0, 255}));
    EXPECT_EQ(r.steps(), before + 1);
    EXPECT_EQ(r.session->history().entries().back().actionName, "Replace Color");
    r.session->history().undo();
    EXPECT_EQ(r.pixel(0, 0, 0), red);
    r.session->history().redo();
    EXPECT_EQ(r.pixel(0, 0, 0), (PixelColor {0, 0, 255, 7}));
    // Nothing matches: no step.
    EXPECT_FALSE(replaceColor(*r.session, PixelColor {1, 2, 3, 4}, blue, 0, ReplaceColorLayerTarget {}));
    EXPECT_EQ(r.steps(), before + 1);
}

TEST(ReplaceColor, TargetsSkipHiddenGroupAndLockedLayers)
{
    Replace r;
    r.edit([](Artwork& a) {
        a.addLayer(); // 1
        a.addLayer(); // 2
        a.addLayer(); // 3
        for (int i = 0; i < 4; ++i) a.setPixel(i, 0, 0, red);
        a.layers[1].isVisible = false;
        a.layers[2].isLocked = true;
    });
    // The target list drops the hidden layer but still holds the locked layer 2. The lock is
    // applied later, by the replacement, so a caller must not read this list as the layers that
    // will change.
    EXPECT_EQ(
        replaceTargetLayers(r.art(), {ReplaceColorLayerTarget::Kind::allVisible, 0}, 0), (std::vector<int> {0, 2, 3}));
    // An index past the last layer, or no active layer, gives an empty list and is not moved to
    // the nearest layer.
    EXPECT_TRUE(replaceTargetLayers(r.art(), ReplaceColorLayerTarget::specific(9), 0).empty());
    EXPECT_TRUE(replaceTargetLayers(r.art(), ReplaceColorLayerTarget {}, -1).empty());
    EXPECT_TRUE(replaceColor(*r.session, red, blue, 0, {ReplaceColorLayerTarget::Kind::allVisible, 0}));
    EXPECT_EQ(r.pixel(0, 0, 0), blue);
    EXPECT_EQ(r.pixel(1, 0, 0), red); // hidden
    EXPECT_EQ(r.pixel(2, 0, 0), red); // locked: skipped
    EXPECT_EQ(r.pixel(3, 0, 0), blue);
    r.session->history().undo();
    // A single undo brings back both changed layers, so a replacement over several layers is one
    // history step.
    for (int i : {0, 3}) EXPECT_EQ(r.pixel(i, 0, 0), red);

    const int steps = r.steps();
    // A layer that does not exist and a locked layer named outright both end the same way: false,
    // and no step added.
    EXPECT_FALSE(replaceColor(*r.session, red, blue, 0, ReplaceColorLayerTarget::specific(7)));
    EXPECT_FALSE(replaceColor(*r.session, red, blue, 0, ReplaceColorLayerTarget::specific(2)));
    EXPECT_EQ(r.steps(), steps);
}

TEST(ReplaceColor, PositionsAreCanvasPixelsOfTheLayer)
{
    Replace r;
    r.edit([](Artwork& a) {
        Trace cel;
        cel.image = PixelBuffer(8, 8);
        // A cel pixel is the canvas pixel minus the position, so canvas (0, 0) is cel pixel (0 +
        // 2, 0 + 2) = (2, 2).
        cel.position = Point {-2, -2}; // a cel larger than the canvas
        cel.image.writePixel(0, 0, red); // canvas (-2, -2): outside the layer
        cel.image.writePixel(2, 2, red); // canvas (0, 0)
        a.frames[0].traces[a.layers[0].id] = cel;
    });
    EXPECT_TRUE(replaceColor(*r.session, red, blue, 0, ReplaceColorLayerTarget {}));
    // Read in cel coordinates: (2, 2) is on the canvas and changed, while (0, 0) holds the same
    // red but lies off the canvas and is kept.
    EXPECT_EQ(r.pixel(0, 2, 2), blue);
    EXPECT_EQ(r.pixel(0, 0, 0), red);
}

TEST(ReplaceColor, TransparentSourceMakesTheMissingCel)
{
    Replace r;
    r.edit([](Artwork& a) { a.frames[0].traces.clear(); });
    // Without a cel the layer counts as transparent throughout, so red finds nothing, while the
    // transparent source below matches and has a cel made for it.
    EXPECT_FALSE(replaceColor(*r.session, red, blue, 0, ReplaceColorLayerTarget {}));
    EXPECT_TRUE(replaceColor(*r.session, PixelColor {}, blue, 0, ReplaceColorLayerTarget {}));
    // The far corner shows that the new cel reaches across the 4 x 4 canvas.
    EXPECT_EQ(r.pixel(0, 3, 3), blue);
    r.session->history().undo();
    // Undo takes the cel away again and does not leave a blank one behind.
    EXPECT_FALSE(r.art().activeCelImage(0).has_value());
}

TEST(ReplaceColor, UndoAfterTheLayerMovedDoesNotTouchTheLayerNowThere)
{
    Replace r;
    r.edit([](Artwork& a) {
        a.setPixel(0, 0, 0, red);
        a.addLayer();
        a.setPixel(1, 0, 0, red);
    });
    EXPECT_TRUE(replaceColor(*r.session, red, blue, 0, ReplaceColorLayerTarget::specific(0)));
    // The replaced layer goes; its index now names the other one.
    r.edit([](Artwork& a) { a.deleteLayer(0); });
    // The deletion moved the second layer to index 0. The undo must look for the layer it changed
    // by id, find it gone, and leave this one's red pixel alone.
    r.session->history().undo();
    EXPECT_EQ(r.pixel(0, 0, 0), red);
}

TEST(ReplaceColor, TransparentSourceReachesPositionsOutsideASmallCel)
{
    Replace r;
    r.edit([](Artwork& a) {
        Trace cel;
        cel.image = PixelBuffer(2, 2);
        cel.image.writePixel(0, 0, red);
        // The cel covers canvas pixels 1 to 2 on both axes; the rest of the canvas is transparent
        // because no cel lies there.
        cel.position = Point {1, 1};
        a.frames[0].traces[a.layers[0].id] = cel;
    });
    EXPECT_TRUE(replaceColor(*r.session, PixelColor {}, blue, 0, ReplaceColorLayerTarget {}));
    const auto cel = r.art().activeCelIfExists(r.art().layers[0].id);
    ASSERT_TRUE(cel);
    // To hold the pixels painted outside it, the cel grows to the canvas and its position moves to
    // the origin. The red pixel must keep its canvas place, so its cel coordinates go from (0, 0)
    // to (1, 1).
    EXPECT_EQ(cel->position, (Point {0, 0}));
    EXPECT_EQ(cel->image.width(), 4);
    EXPECT_EQ(r.art().pixel(r.art().layers[0].id, 0, 0), blue); // was outside the cel
    EXPECT_EQ(r.art().pixel(r.art().layers[0].id, 1, 1), red);
    r.session->history().undo();
    // Undo restores the small cel with its old size, not a grown cel with the blue cleared.
    EXPECT_EQ(r.art().activeCelIfExists(r.art().layers[0].id)->image.width(), 2);
}

// The image kernel against the per-pixel rule, over sizes that are not
// multiples of four or of a tile, regions inside and across tiles, empty
// tiles and the tolerance's ends: the same count, the same pixels in the
// flat bytes and in the tiles, the changed rows' bounds as the dirty area,
// and an image with no match left sharing its bytes.
TEST(ReplaceColor, ImageKernelFollowsThePerPixelRule)
{
    struct Case {
        int width, height;
        PixelRect region;
        std::int64_t tolerance;
    };
    // Regions include their last row and column, so {10, 10, 10, 10} is one pixel, and they may
    // reach past the image, where they are clipped. The tolerance of -1 matches nothing and leads
    // to the unchanged branch below.
    const Case cases[] = {
        {130, 70, {-5, -5, 200, 200}, 0},
        {130, 70, {3, 2, 66, 65}, 6},
        {7, 3, {0, 0, 6, 2}, 40},
        {64, 64, {10, 10, 10, 10}, 255},
        {65, 129, {63, 1, 64, 128}, 128},
        {100, 90, {0, 0, 99, 89}, -1},
    };
    const PixelColor from {200, 10, 10, 255}, to {1, 2, 3, 4};
    for (const Case& c : cases) {
        // Bands of near colours, and a row of tiles left empty.
        std::vector<std::uint8_t> px(std::size_t(c.width) * std::size_t(c.height) * 4, 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (y >= 64 && y < 128) continue;
                std::uint8_t* p = px.data() + (std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4;
                // k runs from 0 to 10 and sets the distance from the source colour. At tolerance
                // 6, red allows k up to 2 (200 - 6 = 194) and blue allows x % 5 up to 3. Where k
                // is 5, alpha is off by 127: a match at 128 but not at 40.
                const int k = (x * 7 + y * 13) % 11;
                p[0] = std::uint8_t(200 - k * 3);
                p[1] = std::uint8_t(10 + (k % 3));
                p[2] = std::uint8_t(10 + (x % 5) * 2);
                p[3] = std::uint8_t(k == 5 ? 128 : 255);
            }
        const PixelBuffer source(c.width, c.height, std::span<const std::uint8_t>(px));
        PixelBuffer image = source;
        std::int64_t expected = 0;
        std::vector<std::uint8_t> want = px;
        PixelRect rows;
        for (int y = std::max(0, c.region.minY); y <= std::min(c.height - 1, c.region.maxY); ++y)
            for (int x = std::max(0, c.region.minX); x <= std::min(c.width - 1, c.region.maxX); ++x) {
                // A negative tolerance is ruled out here, before the per-pixel rule is asked.
                if (c.tolerance < 0 || !matchesWithin(source.pixelColor(x, y), from, c.tolerance)) continue;
                std::uint8_t* p = want.data() + (std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4;
                p[0] = to.r, p[1] = to.g, p[2] = to.b, p[3] = to.a;
                ++expected;
                // Grows by single pixels, so despite its name it ends as the tight bounds of the
                // changes in x as well as y, not as full rows or the region asked for.
                rows.unite(PixelRect {x, y, x, y});
            }
        const std::uint64_t generation = image.generation();
        const std::int64_t count = replaceColorInImage(image, c.region, from, to, c.tolerance);
        EXPECT_EQ(count, expected) << c.width << "x" << c.height << " t" << c.tolerance;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* w = want.data() + (std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4;
                const PixelColor shouldBe {w[0], w[1], w[2], w[3]};
                // Asserted, not expected, so that a wrong kernel stops at its first bad pixel.
                ASSERT_EQ(image.pixelFromTiles(x, y), shouldBe.packed()) << x << "," << y;
                ASSERT_EQ(image.pixelColor(x, y), shouldBe) << x << "," << y;
            }
        EXPECT_TRUE(std::equal(image.pixels().begin(), image.pixels().end(), want.begin()));
        if (expected == 0) {
            EXPECT_TRUE(image.sharesTileListWith(source));
            EXPECT_EQ(image.generation(), generation);
        } else {
            EXPECT_EQ(image.dirtyRect(), rows);
            // One call raises the generation by one, however many pixels or tiles it changed.
            EXPECT_EQ(image.generation(), generation + 1);
            // The source it was copied from is untouched.
            EXPECT_TRUE(std::equal(source.pixels().begin(), source.pixels().end(), px.begin()));
        }
    }
}

TEST(ReplaceColor, ATilemapLayerShowsAndReplacesTheColoursOfItsTiles)
{
    // An 8 x 4 canvas, a tilemap of 4 x 4 tiles: one tile, half blue, shown
    // by both cells, one of them mirrored.
    constexpr PixelColor tileBlue {0x5B, 0x6E, 0xE1, 255};
    Replace r;
    r.edit([&](Artwork& a) {
        a = Artwork::make(8, 4);
        a.addTilemapLayer(std::string("Tiles"), 4, 4);
        PixelBuffer tile(4, 4);
        // Columns 0 and 1 make 8 blue pixels; with the red one at (3, 3), 16 - 8 - 1 = 7 stay
        // transparent.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x) tile.writePixel(x, y, tileBlue);
        tile.writePixel(3, 3, red);
        const auto index = std::uint32_t(a.tilesets.back().addTile(tile));
        Trace* cel = a.frames[0].trace(a.layers[1].id);
        cel->setTilemapCell(0, 0, index);
        // The mirror flag shares the cell's value with the tile index, so both cells show the same
        // tile.
        cel->setTilemapCell(1, 0, index | tilemapCell::flipHorizontal);
    });
    const Artwork before = r.art();
    const std::vector<int> layers = replaceTargetLayers(before, ReplaceColorLayerTarget {}, 1);
    const std::vector<PixelColor> colors = replaceGridColors(before, layers);
    // Blue and red; the tile's transparent pixels add no colour to the grid.
    EXPECT_EQ(colors.size(), 2u);
    EXPECT_NE(std::ranges::find(colors, tileBlue), colors.end());
    // The count is of what the layer shows: 8 pixels in each of two cells.
    Artwork copy = before;
    EXPECT_EQ(replaceColorInArtwork(copy, tileBlue, blue, 0, ReplaceColorLayerTarget {}, 1), 16);
    // The empty tile of a cell is never painted: a transparent source finds
    // only the tile's own transparent pixels.
    copy = before;
    // 7 transparent pixels in each of the two cells.
    EXPECT_EQ(replaceColorInArtwork(copy, PixelColor {}, blue, 0, ReplaceColorLayerTarget {}, 1), 14);

    ASSERT_TRUE(replaceColor(*r.session, tileBlue, blue, 0, ReplaceColorLayerTarget::specific(1)));
    const auto frameOf = [](const Artwork& a) { return compositeFrame(a, 0); };
    const std::vector<std::uint8_t> after = frameOf(r.art());
    const auto at = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * 8 + std::size_t(x)) * 4;
        return PixelColor {after[i], after[i + 1], after[i + 2], after[i + 3]};
    };
    EXPECT_EQ(at(0, 0), blue);
    // The second cell spans x 4 to 7. Mirrored, x = 7 shows tile column 0, which is blue;
    // unmirrored it would show column 3, which is transparent.
    EXPECT_EQ(at(7, 2), blue); // the mirrored cell
    EXPECT_EQ(at(3, 3), red);
    EXPECT_EQ(r.steps(), 1);
    // The tile is found again by its new bytes.
    Tileset tileset = r.art().tilesets.back();
    const PixelBuffer replacedTile = tileset.tiles[1];
    // Adding the changed bytes must return the existing index 1 and not a new tile, so the lookup
    // by content has to follow the replacement. This runs on a copy and leaves the session's
    // tileset as it is.
    EXPECT_EQ(tileset.addTile(replacedTile), 1);

    r.session->history().undo();
    EXPECT_EQ(frameOf(r.art()), frameOf(before));
    r.session->history().redo();
    EXPECT_EQ(frameOf(r.art()), after);
}
