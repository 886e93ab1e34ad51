/*
 * Works out which tilemap layer and tileset the panel shows, which tiles are listed and which rows
 * of the grid need drawing. Layer and tileset are looked up afresh on each call and returned as
 * pointers into the artwork, so they hold only until its lists change. Clicks and drags update the
 * grid state and, for the chosen tile, the tool manager. Changes to the tiles themselves leave
 * through the callbacks of the context menu or as the pair that a finished drag returns.
 */
#include "panels/tileset/TilesetController.h"

#include "model/Artwork.h"
#include "model/Tileset.h"
#include "model/Trace.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>

namespace ferno::tilesetPanel {

const ArtworkLayer* activeTilemapLayer(const Artwork& artwork, const ToolManager& tools)
{
    // The remembered layer wins while it still exists and is a tilemap; otherwise the active layer
    // is used if it is one.
    if (const auto& id = tools.activeTilemapLayerID())
        for (const ArtworkLayer& layer : artwork.layers)
            if (layer.id == *id && layer.isTilemap) return &layer;
    const int i = tools.activeLayerIndex();
    if (i >= 0 && std::size_t(i) < artwork.layers.size() && artwork.layers[std::size_t(i)].isTilemap)
        return &artwork.layers[std::size_t(i)];
    return nullptr;
}

const Tileset* activeTileset(const Artwork& artwork, const ToolManager& tools)
{
    const ArtworkLayer* layer = activeTilemapLayer(artwork, tools);
    if (!layer || !layer->tilesetID) return nullptr;
    for (const Tileset& t : artwork.tilesets)
        if (t.id == *layer->tilesetID) return &t;
    return nullptr;
}

std::vector<const ArtworkLayer*> tilemapLayers(const Artwork& artwork)
{
    std::vector<const ArtworkLayer*> out;
    for (const ArtworkLayer& layer : artwork.layers)
        if (layer.isTilemap) out.push_back(&layer);
    return out;
}

bool editsAllowed(const Artwork& artwork, const ToolManager& tools)
{
    // The shown tileset may come from the remembered layer while another layer is active. Edits
    // are allowed only if the active layer is a tilemap using that same tileset; a layer without a
    // tileset compares unequal.
    const Tileset* shown = activeTileset(artwork, tools);
    const int i = tools.activeLayerIndex();
    if (!shown || i < 0 || std::size_t(i) >= artwork.layers.size()) return false;
    const ArtworkLayer& active = artwork.layers[std::size_t(i)];
    return active.isTilemap && active.tilesetID == shown->id;
}

std::vector<std::int64_t> visibleTileIndices(const Tileset& tileset, std::optional<Uuid> zoneFilter)
{
    // Stays null when no zone is asked for or the id matches none, and the list is then
    // unfiltered.
    const std::set<std::int64_t>* filter = nullptr;
    if (zoneFilter)
        for (const TileCategory& zone : tileset.categories)
            if (zone.id == *zoneFilter) {
                filter = &zone.tileIndices;
                break;
            }
    const std::set<std::int64_t> freed(tileset.freeList.begin(), tileset.freeList.end());
    // Tile 0 leads the list whatever the filter. With 6 tiles, 3 freed and a zone of {2, 3, 5},
    // the result is 0, 2, 5.
    std::vector<std::int64_t> out {0};
    for (std::int64_t i = 1; i < tileset.tileCount(); ++i) {
        if (freed.contains(i)) continue;
        if (filter && !filter->contains(i)) continue;
        out.push_back(i);
    }
    return out;
}

std::int64_t liveTileCount(const Tileset& tileset)
{
    // Tile 0 isn't counted: 10 tiles with 2 freed give 7. The lower bound covers a tileset with no
    // tiles at all.
    return std::max<std::int64_t>(tileset.tileCount() - std::int64_t(tileset.freeList.size()) - 1, 0);
}

std::string countText(const Tileset& tileset)
{
    return "Tiles: " + std::to_string(liveTileCount(tileset));
}

std::string sizeText(const Tileset& tileset)
{
    return std::to_string(tileset.tileWidth) + "\u00D7" + std::to_string(tileset.tileHeight) + " px";
}

std::string emptyStateText(const Artwork& artwork)
{
    return tilemapLayers(artwork).empty() ? "Create or import a tilemap layer" : "Select a tilemap layer";
}

int columns(double width)
{
    if (!(width > 0)) return 1;
    // The added 2 lets a last column fit when the width is 2 points short of a whole pitch.
    return std::max(int(std::trunc((width + 2) / cellPitch)), 1);
}

Window window(double minY, double maxY, int columns, std::size_t count)
{
    // One extra row is taken above and below the visible span. A span from 3 to 5 pitches with 4
    // columns covers rows 2 to 6, so 8 up to but not including 28, cut to the tile count.
    const auto c = std::size_t(std::max(columns, 1));
    const auto first = std::size_t(std::max(std::floor(minY / cellPitch) - 1, 0.0));
    const auto last = std::max(std::size_t(std::max(std::ceil(maxY / cellPitch) + 1, 0.0)), first);
    Window w;
    w.lower = first * c;
    w.upper = std::min(std::max((last + 1) * c, w.lower), count);
    // When the view lies past the last tile this leaves an empty window instead of a lower bound
    // beyond the list.
    if (w.lower > w.upper) w.lower = w.upper;
    return w;
}

std::string tooltip(std::int64_t index)
{
    return index == 0 ? "Empty tile (eraser)" : "Tile " + std::to_string(index);
}

bool refreshesOn(std::string_view aspect)
{
    // An aspect not named here does refresh, so a new one is covered without a change.
    return aspect != "drawing" && aspect != "effects" && aspect != "selection";
}

void click(GridState& state, ToolManager& tools, const Tileset* shown, std::int64_t index, bool shift, bool alt)
{
    if (shift) {
        // erase returns 0 for a tile that wasn't selected, which makes this a toggle. The tool's
        // tile stays as it is, and shift wins when alt is held as well.
        if (!state.selected.erase(index)) state.selected.insert(index);
        return;
    }
    if (alt) {
        state.selected.erase(index);
        // The mask compares only the index part of the stored value, so other bits set in it don't
        // hide the match.
        if (std::int64_t(tools.selectedTileID() & tilemapCell::indexMask) == index && tools.selectedTileID() != 0)
            tools.selectedTileID.set(0);
        return;
    }
    // A plain click ends the multiple selection and doesn't add the clicked tile to it; the tile
    // becomes the tool's choice, with its flips cleared.
    state.selected.clear();
    const auto value = std::uint32_t(index) & tilemapCell::indexMask;
    if (tools.selectedTileID() != value) tools.selectedTileID.set(value);
    tools.selectedTilesetID.set(shown ? std::optional<Uuid>(shown->id) : std::nullopt);
    tools.stampFlipX.set(false);
    tools.stampFlipY.set(false);
    tools.stampFlipD.set(false);
}

void trackDrag(GridState& state, std::int64_t startIndex)
{
    // The first valid start is kept for the whole drag, and tile 0 can be neither source nor
    // target. The target keeps its last value while the pointer is over no other valid tile.
    if (!state.dragSource && startIndex >= 1) state.dragSource = startIndex;
    if (state.hovered && *state.hovered >= 1 && state.hovered != state.dragSource) state.dropTarget = state.hovered;
}

std::optional<std::pair<std::int64_t, std::int64_t>> finishDrag(GridState& state)
{
    std::optional<std::pair<std::int64_t, std::int64_t>> pair;
    // The pair is copied before the state is cleared, and the clearing happens even if the drag
    // produced nothing.
    if (state.dragSource && state.dropTarget && *state.dragSource != *state.dropTarget)
        pair = std::pair {*state.dragSource, *state.dropTarget};
    state.dragSource.reset();
    state.dropTarget.reset();
    return pair;
}

std::set<std::int64_t> targetedTiles(const GridState& state, std::int64_t index)
{
    // A tile inside the selection stands for all of it, a tile outside only for itself: with {2,
    // 3} selected, index 5 gives {5}.
    if (state.selected.contains(index)) return state.selected;
    return {index};
}

std::vector<StyledMenuRow> contextMenu(
    const GridState& state, const Tileset* shown, std::int64_t index, const MenuActions& actions)
{
    if (index == 0) return {};
    const std::set<std::int64_t> tiles = targetedTiles(state, index);
    std::vector<StyledMenuRow> rows;
    // The actions hold their own copies of the callback and the tile set, so a later change of the
    // selection doesn't alter what an open menu acts on.
    rows.push_back(styledMenuItem("Select All Instances", "square.grid.2x2", [select = actions.selectInstances, tiles] {
        if (select) select(tiles);
    }));
    rows.push_back(styledMenuDivider());
    if (shown)
        for (const TileCategory& zone : shown->categories) {
            // The row offers removal only if the zone holds every targeted tile: for {2, 3, 5} and
            // a zone of {2, 3} it adds. The set contains at least the clicked tile, so the test is
            // never met by an empty set.
            const bool holdsAll = std::ranges::all_of(tiles, [&](std::int64_t t) { return zone.tileIndices.contains(t); });
            const std::string title
                = (holdsAll ? "Remove from \u201C" : "Add to \u201C") + zone.name + "\u201D";
            rows.push_back(styledMenuItem(title, holdsAll ? "folder.badge.minus" : "folder.badge.plus",
                [set = actions.setTilesInZone, tiles, id = zone.id, add = !holdsAll] {
                    if (set) set(tiles, id, add);
                }));
        }
    rows.push_back(styledMenuItem("New Zone from Selection\u2026", "folder.badge.plus", [begin = actions.beginNewZone, tiles] {
        if (begin) begin(tiles);
    }));
    if (actions.deselect)
        rows.push_back(styledMenuItem("Deselect Tile", "xmark", [d = actions.deselect, index] { d(index); }));
    rows.push_back(styledMenuDivider());
    // Deletes the clicked tile alone, even when the zone rows above act on a whole selection.
    rows.push_back(styledMenuItem("Delete Tile", "trash", [del = actions.deleteTile, index] {
        if (del) del(index);
    }, true));
    return rows;
}

std::vector<PreviewCell> previewCells(int imageWidth, int imageHeight, int tileWidth, int tileHeight)
{
    if (tileWidth < 1 || tileHeight < 1 || imageWidth < 1 || imageHeight < 1) return {};
    // Rounds up so that a partial tile at the edge gets a cell: 100 pixels with 32 pixel tiles
    // give 4 columns, the last at x = 96, 4 wide and flagged as partial. The 64-bit sums avoid
    // overflow.
    const std::int64_t cols = (std::int64_t(imageWidth) + tileWidth - 1) / tileWidth;
    const std::int64_t rows = (std::int64_t(imageHeight) + tileHeight - 1) / tileHeight;
    // Past the limit no cells are returned at all, rather than a cut-off grid.
    if (cols < 1 || rows < 1 || cols * rows > previewCellLimit) return {};
    std::vector<PreviewCell> cells;
    cells.reserve(std::size_t(cols * rows));
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t c = 0; c < cols; ++c) {
            const double x = double(c * tileWidth), y = double(r * tileHeight);
            const double w = std::min<double>(imageWidth - x, tileWidth);
            const double h = std::min<double>(imageHeight - y, tileHeight);
            cells.push_back({x, y, w, h, w < tileWidth || h < tileHeight});
        }
    return cells;
}

} // namespace ferno::tilesetPanel
