// The tileset panel's edits: swapping, grid flips, cutting and deleting
// tiles, and zones, each one step that undo takes back exactly.

#include "LayerCommandsTestSupport.h"

#include "commands/TilesetCommands.h"
#include "model/Tileset.h"
#include "render/FlattenFrame.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;
using namespace tilesetEdit;

constexpr std::uint32_t H = tilemapCell::flipHorizontal, V = tilemapCell::flipVertical;

// One grey per tile lets a test recognise a tile by a single channel of a single pixel.
PixelBuffer solidTile(std::uint8_t v)
{
    return PixelBuffer::filled(4, 4, PixelColor {v, v, v, 255}.packed());
}

// Two tilemap layers over one 4 × 4 tileset with tiles 1…n, two frames.
struct TileSession : LayerSession {
    Uuid tileset;
    // The default 16 × 8 canvas gives each cel a 4 × 2 grid, eight cells that all start at tile 0.
    // Tile 0 exists besides the added ones, so nine tiles make a tileCount of 10.
    explicit TileSession(int tiles = 9, int width = 16, int height = 8)
    {
        Artwork art = artworkWith({"Base"}, 2, width, height);
        art.addTilemapLayer("Map", 4, 4);
        // Passing the first layer's tileset id keeps the artwork at one tileset, which set() and
        // every tilesets[0] below depend on.
        art.addTilemapLayer("Map 2", 4, 4, art.tilesets[0].id);
        Tileset& t = art.tilesets[0];
        // Tile i gets shade i * 10, so tile 3 reads 30 and tile 8 reads 80. The cast to a byte
        // keeps shades distinct up to 25 tiles; a 26th would wrap from 260 to 4.
        for (int i = 1; i <= tiles; ++i) t.addTile(solidTile(std::uint8_t(i * 10)));
        tileset = t.id;
        for (Frame& f : art.frames)
            for (int l : {1, 2}) {
                Trace& cel = f.traces[art.layers[std::size_t(l)].id];
                cel.tilesetID = t.id;
                cel.tilemapGridWidth = width / 4;
                cel.tilemapGridHeight = height / 4;
                cel.tilemapGrid = std::vector<std::uint32_t>(std::size_t(width / 4 * height / 4), 0);
            }
        load(std::move(art));
        // The commands work on the active layer, and layer 0 is the plain "Base" layer, which they
        // refuse.
        tools().activeLayerIndex.set(1);
    }
    // Returns a copy, so a grid saved before an edit can be compared after undo. It dereferences
    // the cel and its grid unchecked: ask only for layers 1 and 2.
    std::vector<std::uint32_t> grid(int layer, int frame) const
    {
        return *art().frames[std::size_t(frame)].trace(art().layers[std::size_t(layer)].id)->tilemapGrid;
    }
    // Loads a changed copy of the whole artwork instead of running a command, so the setup does
    // not count as an undo step; the tests below still expect steps() to be 1 after their first
    // edit.
    void setGrid(int layer, int frame, std::vector<std::uint32_t> g)
    {
        Artwork a = art();
        a.frames[std::size_t(frame)].traces[a.layers[std::size_t(layer)].id].tilemapGrid = std::move(g);
        load(std::move(a));
    }
    const Tileset& set() const { return art().tilesets[0]; }
    std::uint8_t shade(std::int64_t tile) const { return set().tiles[std::size_t(tile)].pixelColor(0, 0).r; }
};

TEST(TilesetCommands, SwapExchangesTilesAndEveryUseAndUndoesExactly)
{
    TileSession s;
    // The mirrored uses matter here: the tile number is exchanged while the flag bits stay with
    // the cell, so 8 | H becomes 3 | H.
    s.setGrid(1, 0, {3, 8 | H, 0, 5, 3 | V, 8, 1, 0});
    s.setGrid(2, 1, {8, 8, 3, 0, 0, 0, 0, 0});
    const auto g10 = s.grid(1, 0), g21 = s.grid(2, 1), g11 = s.grid(1, 1);
    ASSERT_TRUE(swapTiles(*s.session, s.tileset, 3, 8));
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {8, 3 | H, 0, 5, 8 | V, 3, 1, 0}));
    EXPECT_EQ(s.grid(2, 1), (std::vector<std::uint32_t> {3, 3, 8, 0, 0, 0, 0, 0}));
    // The pixels change slots together with the numbers in the grids, which is why a swap leaves
    // the picture as it was.
    EXPECT_EQ(s.shade(3), 80);
    EXPECT_EQ(s.shade(8), 30);
    ASSERT_EQ(s.steps(), 1u);
    EXPECT_EQ(s.history().entries().back().actionName, "Swap Tiles");
    s.history().undo();
    EXPECT_EQ(s.grid(1, 0), g10);
    EXPECT_EQ(s.grid(2, 1), g21);
    EXPECT_EQ(s.grid(1, 1), g11);
    EXPECT_EQ(s.shade(3), 30);
    s.history().redo();
    EXPECT_EQ(s.grid(2, 1), (std::vector<std::uint32_t> {3, 3, 8, 0, 0, 0, 0, 0}));
    // After a swap, adding a tile equal to the moved one finds it at its new place.
    Artwork a = s.art();
    // Shade 30 began as tile 3. Getting 8 back shows that the lookup by content moved with the
    // pixels; a stale one would answer 3 or add a duplicate. The tile is added to a copy, so the
    // session gains no step.
    EXPECT_EQ(a.tilesets[0].addTile(solidTile(30)), 8);

    // Refusals: tile 0, the same tile, out of range, another tileset shown.
    for (auto [x, y] : {std::pair {0, 3}, std::pair {3, 3}, std::pair {3, 99}, std::pair {-1, 2}})
        EXPECT_FALSE(swapTiles(*s.session, s.tileset, x, y)) << x << "," << y;
    EXPECT_FALSE(swapTiles(*s.session, Uuid::random(), 3, 8));
    s.tools().activeLayerIndex.set(0);
    EXPECT_FALSE(swapTiles(*s.session, s.tileset, 3, 8)) << "the active layer is no tilemap layer";
    EXPECT_EQ(s.steps(), 1u);
}

TEST(TilesetCommands, GridFlipsToggleTheirBitAndTwiceGiveTheGridBack)
{
    TileSession s(9, 12, 4);
    s.setGrid(1, 0, {5, 0, 7});
    ASSERT_TRUE(flipGrid(*s.session, false));
    // A horizontal flip reverses the order within the row and toggles H on every cell, the empty
    // one included. That keeps a second flip an exact inverse.
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {7 | H, H, 5 | H}));
    EXPECT_EQ(s.grid(1, 1), (std::vector<std::uint32_t> {0, 0, 0})) << "only the active frame's cel";
    ASSERT_TRUE(flipGrid(*s.session, false));
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {5, 0, 7}));
    ASSERT_TRUE(flipGrid(*s.session, true));
    // With a single row there is nothing to reorder, so only the V bit changes.
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {5 | V, V, 7 | V}));
    EXPECT_EQ(s.history().entries().back().actionName, "Flip Grid V");
    s.history().undo();
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {5, 0, 7}));
    // A grid shorter than its size is left alone.
    s.setGrid(1, 0, {5, 0});
    EXPECT_FALSE(flipGrid(*s.session, false));
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {5, 0}));
}

// A 4 x 4 tile whose every pixel differs, so any turn or mirror shows.
PixelBuffer unevenTile()
{
    // Red tells the column and green the row. The largest value is 3 * 60 = 180, so no step
    // overflows a byte.
    PixelBuffer tile(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tile.writePixel(x, y, PixelColor {std::uint8_t(x * 60), std::uint8_t(y * 60), 7, 255});
    return tile;
}

void useUnevenTile(TileSession& s)
{
    Artwork a = s.art();
    a.tilesets[0].tiles[1] = unevenTile();
    // Writing into tiles directly goes around addTile, so the index by content has to be rebuilt
    // or it would still describe the old pixels.
    a.tilesets[0].rebuildHashIndex();
    s.load(std::move(a));
}

PixelBuffer canvasPicture(const Artwork& art)
{
    return PixelBuffer(art.width, art.height, flattenFrame(art.activeFrameIndex, art));
}

// Copies the pixels into a vector so that EXPECT_EQ compares contents.
std::vector<std::uint8_t> bytes(const PixelBuffer& picture)
{
    return {picture.pixels().begin(), picture.pixels().end()};
}

// A grid flip is an exact mirror of what the layer shows, whatever flags its
// cells carry (a diagonal flag included).
TEST(TilesetCommands, AGridFlipMirrorsThePictureOfEveryCell)
{
    constexpr std::uint32_t D = tilemapCell::flipDiagonal;
    TileSession s(2, 16, 4);
    useUnevenTile(s);
    // Comparing pictures instead of grid values matters for the cells with D: the diagonal flag
    // exchanges the axes, so a mirror bit applied on the wrong side of that exchange would look
    // plausible in the grid and still draw wrongly.
    s.setGrid(1, 0, {1 | D, 1 | D | H, 1 | V | D, 1 | H | V});
    for (const bool vertical : {false, true}) {
        const PixelBuffer before = canvasPicture(s.art());
        ASSERT_TRUE(flipGrid(*s.session, vertical));
        const PixelBuffer after = canvasPicture(s.art());
        EXPECT_EQ(bytes(after), bytes(vertical ? before.flippedVertically() : before.flippedHorizontally()))
            << (vertical ? "vertical" : "horizontal");
        // Undoing here lets the vertical pass start from the same grid as the horizontal one.
        s.history().undo();
        EXPECT_EQ(bytes(canvasPicture(s.art())), bytes(before));
    }
}

// "Rotate stamp 90°" turns the stamp as drawn: each press a quarter turn
// clockwise from any flags, four presses the stamp it began with.
TEST(TilesetCommands, RotatingTheStampTurnsWhatItDraws)
{
    TileSession s(2, 4, 4);
    useUnevenTile(s);
    ToolManager& tools = s.tools();
    // Builds a cell value from the three stamp flags and draws it on a canvas of exactly one tile,
    // so the test judges the drawn result and leaves open which flags a turn sets.
    const auto stamped = [&] {
        const std::uint32_t value = 1 | (tools.stampFlipX() ? H : 0u) | (tools.stampFlipY() ? V : 0u)
            | (tools.stampFlipD() ? tilemapCell::flipDiagonal : 0u);
        s.setGrid(1, 0, {value});
        return canvasPicture(s.art());
    };
    // Four turns from the plain stamp and four from the mirrored one cover all eight orientations
    // that three flags can express.
    for (const bool startMirrored : {false, true}) {
        tools.stampFlipX.set(startMirrored);
        tools.stampFlipY.set(false);
        tools.stampFlipD.set(false);
        const PixelBuffer first = stamped();
        PixelBuffer previous = first;
        for (int turn = 1; turn <= 4; ++turn) {
            tools.rotateStampClockwise();
            const PixelBuffer now = stamped();
            EXPECT_EQ(bytes(now), bytes(previous.rotatedClockwise()))
                << "turn " << turn << (startMirrored ? " (mirrored)" : "");
            previous = now;
        }
        EXPECT_EQ(bytes(previous), bytes(first));
    }
}

TEST(TilesetCommands, AddTileFromCellCutsInsideTheCelDedupesAndReusesFreedSlots)
{
    TileSession s(3, 16, 8);
    Artwork a = s.art();
    Trace& cel = a.frames[0].traces[a.layers[1].id];
    // A cel narrower than the layer: the cut never wraps into the next row.
    cel.image = PixelBuffer::filled(6, 8, PixelColor {20, 20, 20, 255}.packed());
    cel.tilemapGrid = std::vector<std::uint32_t> {0, 0, 0, 0, 0, 0, 0, 0};
    s.load(std::move(a));
    s.tools().tilemapHighlightedCell.set(std::pair {0, 0});
    const Uuid shown = s.tileset;
    // Cell (0, 0) lies wholly inside the cel, so its 4 × 4 cut is solid shade 20, the same as tile
    // 2.
    EXPECT_EQ(addTileFromCell(*s.session, shown), 2) << "equal to tile 2: bound, not added";
    EXPECT_EQ(s.set().tileCount(), 4);
    EXPECT_EQ(s.steps(), 1u) << "still recorded";
    EXPECT_EQ(s.tools().selectedTileID(), 2u);
    s.tools().tilemapHighlightedCell.set(std::pair {1, 0});
    const auto cut = addTileFromCell(*s.session, shown);
    // Cell (1, 0) spans x 4 to 7 but the cel ends after x 5, so two columns are filled and two are
    // empty. No existing tile looks like that, so a new one is appended after tiles 0 to 3.
    ASSERT_EQ(cut, 4);
    const PixelBuffer& tile = s.set().tiles[4];
    EXPECT_EQ(tile.pixelColor(1, 0).r, 20);
    EXPECT_EQ(tile.pixelColor(2, 0).a, 0) << "past the cel's right edge stays transparent";
    EXPECT_EQ(s.grid(1, 0)[1], 4u);
    s.history().undo();
    EXPECT_EQ(s.grid(1, 0)[1], 0u);
    EXPECT_EQ(s.set().tileCount(), 4);

    // Freed slots come back last-in first-out.
    ASSERT_TRUE(deleteTile(*s.session, shown, 1));
    ASSERT_TRUE(deleteTile(*s.session, shown, 3));
    s.tools().tilemapHighlightedCell.set(std::pair {1, 0});
    // Slots 1 and 3 were freed in that order, so 3 is handed out first and the tileset does not
    // grow.
    EXPECT_EQ(addTileFromCell(*s.session, shown), 3);
    // The grid has four columns, so column 9 is outside it; the query and the command must agree
    // on refusing it.
    s.tools().tilemapHighlightedCell.set(std::pair {9, 0});
    EXPECT_FALSE(canAddTileFromCell(s.art(), 1, std::pair {9, 0}));
    EXPECT_FALSE(addTileFromCell(*s.session, shown));
}

TEST(TilesetCommands, DeleteClearsFlaggedUsesEverywhereAndUndoRestoresAll)
{
    TileSession s;
    s.setGrid(1, 0, {4, 4 | H | V, 2, 0, 0, 0, 0, 0});
    s.setGrid(2, 1, {4 | tilemapCell::flipDiagonal, 1, 0, 0, 0, 0, 0, 0});
    const auto g10 = s.grid(1, 0), g21 = s.grid(2, 1);
    const Tileset before = s.set();
    // The selection carries a flag too, so clearing it requires comparing the tile number without
    // the flag bits.
    s.tools().selectedTileID.set(4 | H);
    ASSERT_TRUE(deleteTile(*s.session, s.tileset, 4));
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.grid(2, 1), (std::vector<std::uint32_t> {0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.tools().selectedTileID(), 0u);
    // The slot is put on the free list and the later tiles keep their numbers, so grid cells that
    // refer to them stay valid.
    EXPECT_EQ(s.set().freeList, std::vector<std::int64_t> {4});
    // A second delete must not list slot 4 twice, or two later tiles would be given the same slot.
    EXPECT_FALSE(deleteTile(*s.session, s.tileset, 4)) << "already free";
    EXPECT_FALSE(deleteTile(*s.session, s.tileset, 0));
    s.history().undo();
    EXPECT_EQ(s.grid(1, 0), g10);
    EXPECT_EQ(s.grid(2, 1), g21);
    // Compares the whole tileset, so undo has to restore the free list as well as the pixels.
    EXPECT_EQ(s.set(), before);
    EXPECT_EQ(s.shade(4), 40);
    s.history().redo();
    EXPECT_EQ(s.grid(1, 0), (std::vector<std::uint32_t> {0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.set().freeList, std::vector<std::int64_t> {4});
}

TEST(TilesetCommands, ZonesTrimLeaveTileZeroOutAndKeepTilesOnDelete)
{
    TileSession s;
    const auto id = createZone(*s.session, s.tileset, "  Beach ", {0, 2, 5});
    ASSERT_TRUE(id);
    ASSERT_EQ(s.set().categories.size(), 1u);
    EXPECT_EQ(s.set().categories[0].name, "Beach");
    EXPECT_EQ(s.set().categories[0].tileIndices, (std::set<std::int64_t> {2, 5}));
    // A name that is empty after trimming creates nothing, and the list of action names below
    // shows that it records no step either.
    EXPECT_FALSE(createZone(*s.session, s.tileset, " \n\t", {2}));
    // Tile 5 is already in the zone; adding it again is harmless because the indices form a set.
    ASSERT_TRUE(setTilesInZone(*s.session, s.tileset, {5, 7}, *id, true));
    EXPECT_EQ(s.set().categories[0].tileIndices, (std::set<std::int64_t> {2, 5, 7}));
    ASSERT_TRUE(setTilesInZone(*s.session, s.tileset, {2}, *id, false));
    ASSERT_TRUE(deleteZone(*s.session, s.tileset, *id));
    EXPECT_TRUE(s.set().categories.empty());
    EXPECT_EQ(s.set().tileCount(), 10) << "the tiles stay";
    std::vector<std::string> names;
    for (const auto& e : s.history().entries()) names.push_back(e.actionName);
    EXPECT_EQ(names, (std::vector<std::string> {"New Tile Zone", "Add Tiles to Zone", "Remove Tiles from Zone",
                         "Delete Tile Zone"}));
    s.history().undo();
    // Undo takes back only the deletion, so the zone returns as the last edit left it, without
    // tile 2.
    EXPECT_EQ(s.set().categories[0].tileIndices, (std::set<std::int64_t> {5, 7}));
    // Only the ends are trimmed; the space inside the name stays.
    EXPECT_EQ(trimmedZoneName("\t a b \n"), "a b");
}

} // namespace
} // namespace ferno
