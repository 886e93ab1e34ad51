// The tileset panel's rules: counts, the listed tiles, the grid's geometry,
// clicks and drags, the context menu, refreshes and the preview's cells.

#include "panels/tileset/TilesetController.h"

#include "model/Artwork.h"
#include "model/Tileset.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace tilesetPanel;

// Exercises the tileset panel's rules directly, without drawing a panel. The helper builds a
// tileset with freed slots, and the cases pass it, an artwork or a ToolManager to free functions
// and compare what they return or change. Clicks and drags keep their state in a GridState that
// the caller owns, so those calls depend on the ones before them. Tile 0 is special throughout: it
// is the empty tile, is always listed, and can be neither dragged nor given a menu.
Tileset tilesWithFree(int tiles, std::vector<std::int64_t> freed)
{
    Tileset t = Tileset::make("T", 2, 2);
    // Tile 0 exists from the start, so counting from 1 gives `tiles` slots in total. The red value
    // differs per tile as long as i stays below 256.
    for (int i = 1; i < tiles; ++i) t.addTile(PixelBuffer::filled(2, 2, PixelColor {std::uint8_t(i), 0, 0, 255}.packed()));
    // Freeing leaves a hole: the other tiles keep their indices, which is why the list below skips
    // 3 and 6.
    for (std::int64_t f : freed) t.removeTile(f);
    return t;
}

TEST(TilesetController, CountsAndListedTiles)
{
    Tileset t = tilesWithFree(10, {3, 6});
    // Nine tiles besides tile 0, less the two freed ones.
    EXPECT_EQ(countText(t), "Tiles: 7");
    EXPECT_EQ(countText(Tileset::make("Only", 2, 2)), "Tiles: 0");
    EXPECT_EQ(visibleTileIndices(Tileset::make("Only", 2, 2), std::nullopt), std::vector<std::int64_t> {0});
    EXPECT_EQ(sizeText(t), "2\u00D72 px");
    EXPECT_EQ(visibleTileIndices(t, std::nullopt), (std::vector<std::int64_t> {0, 1, 2, 4, 5, 7, 8, 9}));
    const Uuid empty = t.addCategory("Empty");
    const Uuid some = t.addCategory("Some");
    // Some was added second, so it is categories[1]. Its list still names the freed 3, which the
    // panel has to filter out itself.
    t.categories[1].tileIndices = {2, 3, 9};
    EXPECT_EQ(visibleTileIndices(t, empty), std::vector<std::int64_t> {0});
    EXPECT_EQ(visibleTileIndices(t, some), (std::vector<std::int64_t> {0, 2, 9})) << "freed 3 is hidden";
    EXPECT_EQ(visibleTileIndices(t, Uuid::random()).size(), 8u) << "a stale filter narrows nothing";
}

TEST(TilesetController, ShownLayerEmptyStatesAndEditGuard)
{
    ToolManager tools;
    Artwork art = Artwork::make(8, 8);
    EXPECT_EQ(emptyStateText(art), "Create or import a tilemap layer");
    art.addTilemapLayer("A", 4, 4);
    art.addTilemapLayer("B", 4, 4);
    // Layer 0 is no tilemap layer, so nothing is shown although the artwork has two of them.
    tools.activeLayerIndex.set(0);
    EXPECT_EQ(activeTilemapLayer(art, tools), nullptr);
    EXPECT_EQ(emptyStateText(art), "Select a tilemap layer");
    tools.activeLayerIndex.set(1);
    EXPECT_EQ(activeTilemapLayer(art, tools), &art.layers[1]);
    EXPECT_TRUE(editsAllowed(art, tools));
    // The picker's choice goes before the active layer: B is shown while layer 1 stays active, and
    // edits are refused because the two differ.
    tools.activeTilemapLayerID.set(art.layers[2].id);
    EXPECT_EQ(activeTileset(art, tools)->id, *art.layers[2].tilesetID);
    EXPECT_FALSE(editsAllowed(art, tools)) << "the picker shows another layer's tileset";
    tools.activeTilemapLayerID.set(Uuid::random());
    EXPECT_EQ(activeTilemapLayer(art, tools), &art.layers[1]) << "a stale choice falls back";
    EXPECT_EQ(tilemapLayers(art).size(), 2u);
}

TEST(TilesetController, GridColumnsAndWindow)
{
    EXPECT_EQ(columns(88), 3);
    // There is at least one column, even at width 0, so row arithmetic can divide by the result.
    EXPECT_EQ(columns(28), 1);
    EXPECT_EQ(columns(0), 1);
    const Window w = window(95, 305, 5, 100);
    // Both bounds fall on whole rows of five: 10 starts row 2 and 65 starts row 13. The upper
    // bound is exclusive and is capped by the tile count, as with 40 below.
    EXPECT_EQ(w.lower, 10u);
    EXPECT_EQ(w.upper, 65u);
    EXPECT_EQ(window(95, 305, 5, 40).upper, 40u);
    EXPECT_EQ(window(0, 60, 3, 100).lower, 0u);
    EXPECT_EQ(tooltip(0), "Empty tile (eraser)");
    EXPECT_EQ(tooltip(12), "Tile 12");
}

TEST(TilesetController, NoticesThatRefresh)
{
    // Only these names are skipped; the other names tried, known or not, cause a refresh.
    for (const char* a : {"drawing", "effects", "selection"}) EXPECT_FALSE(refreshesOn(a)) << a;
    for (const char* a : {"tileset", "canvas", "general", "transform", ""}) EXPECT_TRUE(refreshesOn(a)) << a;
}

TEST(TilesetController, ClicksAndDrags)
{
    ToolManager tools;
    Tileset t = tilesWithFree(10, {});
    GridState g;
    // Set beforehand to show that a plain click resets the flip along with choosing the tile.
    tools.stampFlipX.set(true);
    click(g, tools, &t, 4, false, false);
    EXPECT_EQ(tools.selectedTileID(), 4u);
    EXPECT_EQ(tools.selectedTilesetID(), t.id);
    EXPECT_FALSE(tools.stampFlipX());
    // The two flags are Shift and Alt. Shift toggles a tile in the grid's own selection, so the
    // second click on 6 takes it out again.
    click(g, tools, &t, 6, true, false);
    click(g, tools, &t, 7, true, true);
    EXPECT_EQ(g.selected, (std::set<std::int64_t> {6, 7})) << "Shift wins over Alt";
    click(g, tools, &t, 6, true, false);
    EXPECT_EQ(g.selected, std::set<std::int64_t> {7});
    EXPECT_EQ(tools.selectedTileID(), 4u) << "Shift never moves the stamp";
    // Alt puts the stamp back to 0, the empty tile, although tile 4 was clicked.
    click(g, tools, &t, 4, false, true);
    EXPECT_EQ(tools.selectedTileID(), 0u);

    // A drag from 3 over 8 and back to 3 still swaps 3 and 8.
    g.hovered = 3;
    trackDrag(g, 3);
    g.hovered = 8;
    trackDrag(g, 3);
    g.hovered = 3;
    trackDrag(g, 3);
    // Leaving the grid does not drop the target either; the last tile hovered other than the
    // source counts.
    g.hovered.reset();
    trackDrag(g, 3);
    EXPECT_EQ(finishDrag(g), (std::pair<std::int64_t, std::int64_t> {3, 8}));
    // Finishing also clears the drag, so the next one starts afresh.
    EXPECT_FALSE(g.dragSource);
    // From tile 0 nothing swaps.
    g.hovered = 5;
    trackDrag(g, 0);
    EXPECT_FALSE(finishDrag(g));
}

TEST(TilesetController, ContextMenuTargetsTheSelectionAndDeletesOneTile)
{
    Tileset t = tilesWithFree(10, {});
    const Uuid beach = t.addCategory("Beach");
    t.addCategory("Rock");
    // Beach holds the whole selection made below and Rock none of it, which decides between Remove
    // and Add.
    t.categories[0].tileIndices = {2, 3};
    GridState g;
    g.selected = {2, 3};
    std::vector<std::tuple<std::set<std::int64_t>, Uuid, bool>> zoneCalls;
    std::optional<std::int64_t> deleted;
    // Only two callbacks are filled in, for the two rows whose actions are run here.
    MenuActions actions;
    actions.setTilesInZone = [&](const std::set<std::int64_t>& tiles, const Uuid& z, bool add) {
        zoneCalls.emplace_back(tiles, z, add);
    };
    actions.deleteTile = [&](std::int64_t i) { deleted = i; };
    EXPECT_TRUE(contextMenu(g, &t, 0, actions).empty());
    const auto rows = contextMenu(g, &t, 3, actions);
    std::vector<std::string> titles;
    for (const auto& r : rows) titles.push_back(r.kind == StyledMenuRow::Kind::divider ? "-" : r.title);
    EXPECT_EQ(titles, (std::vector<std::string> {"Select All Instances", "-", "Remove from \u201CBeach\u201D",
                          "Add to \u201CRock\u201D", "New Zone from Selection\u2026", "-", "Delete Tile"}));
    // Row 2 is the Remove row, the divider included in the count. It acts on both selected tiles,
    // though only 3 was clicked.
    rows[2].action();
    ASSERT_EQ(zoneCalls.size(), 1u);
    EXPECT_EQ(std::get<0>(zoneCalls[0]), (std::set<std::int64_t> {2, 3}));
    EXPECT_EQ(std::get<1>(zoneCalls[0]), beach);
    EXPECT_FALSE(std::get<2>(zoneCalls[0]));
    rows.back().action();
    EXPECT_EQ(deleted, 3) << "only the clicked tile";
    // Outside the selection the tile alone; a zone holding part of it offers Add.
    EXPECT_EQ(contextMenu(g, &t, 5, actions)[2].title, "Add to \u201CBeach\u201D");
}

TEST(TilesetController, PreviewCellsMarkTheCutEdges)
{
    // Four columns start at 0, 16, 32 and 48 and three rows at 0, 16 and 32. The last column is 50
    // - 48 = 2 wide and the last row 40 - 32 = 8 high.
    const auto cells = previewCells(50, 40, 16, 16);
    ASSERT_EQ(cells.size(), 12u);
    for (const PreviewCell& c : cells) {
        const bool edge = c.x == 48 || c.y == 32;
        EXPECT_EQ(c.partial, edge) << c.x << "," << c.y;
    }
    EXPECT_EQ(cells.back().width, 2);
    EXPECT_EQ(cells.back().height, 8);
    // An exact fit also gives 4 * 3 cells, with no extra column or row.
    EXPECT_EQ(previewCells(64, 48, 16, 16).size(), 12u);
    // 10000 cells are too many and give none at all rather than a part, while 4096 are still
    // returned.
    EXPECT_TRUE(previewCells(100, 100, 1, 1).empty());
    EXPECT_EQ(previewCells(64, 64, 1, 1).size(), 4096u);
    // A tile size of 0 gives no cells, so no division by it takes place.
    EXPECT_TRUE(previewCells(64, 64, 0, 16).empty());
}

} // namespace
} // namespace ferno
