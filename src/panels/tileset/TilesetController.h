#pragma once

// The tileset panel's rules: which tilemap layer and tileset it shows, the
// tiles its grid lists (tile 0 first, freed tiles hidden, narrowed to a
// zone), the grid's columns and row window, clicks and drags on the tiles,
// their context menu, which document notices refresh it, and the grid
// preview's cells. Edits go to the tileset commands; they act only while
// the shown tileset is the active layer's. Main thread only.

#include "base/Uuid.h"
#include "kit/MenuModels.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class ToolManager;
struct Artwork;
struct ArtworkLayer;
struct Tileset;

namespace tilesetPanel {

inline constexpr double cellSide = 28;
inline constexpr double cellPitch = 30;
inline constexpr int dragDistance = 5;

// The shown tilemap layer: the tool hub's choice when it names a tilemap
// layer, else the active layer when it is one.
const ArtworkLayer* activeTilemapLayer(const Artwork& artwork, const ToolManager& tools);
const Tileset* activeTileset(const Artwork& artwork, const ToolManager& tools);
std::vector<const ArtworkLayer*> tilemapLayers(const Artwork& artwork);
// Whether edits may run: the shown tileset is the active layer's.
bool editsAllowed(const Artwork& artwork, const ToolManager& tools);

// Tile 0, then the live tiles in order, narrowed to the zone when it exists.
std::vector<std::int64_t> visibleTileIndices(const Tileset& tileset, std::optional<Uuid> zoneFilter);
// tiles − free − 1.
std::int64_t liveTileCount(const Tileset& tileset);
std::string countText(const Tileset& tileset);
std::string sizeText(const Tileset& tileset);
std::string emptyStateText(const Artwork& artwork);

// max(⌊(W + 2) / 30⌋, 1); 1 before the width is known.
int columns(double width);
struct Window {
    std::size_t lower = 0;
    std::size_t upper = 0;
};
// The positions built: one row above and below the visible ones.
Window window(double minY, double maxY, int columns, std::size_t count);

std::string tooltip(std::int64_t index);

// Whether a notice of this aspect re-reads the document.
bool refreshesOn(std::string_view aspect);

// The view-local state the grid shares.
struct GridState {
    std::set<std::int64_t> selected;
    std::optional<std::int64_t> hovered;
    std::optional<std::int64_t> dragSource;
    std::optional<std::int64_t> dropTarget;
    std::optional<Uuid> zoneFilter;
};
// A click: Shift toggles the tile in the selection; Alt takes it out (and
// resets a stamp on it); a plain click makes it the stamp, flips off.
void click(GridState& state, ToolManager& tools, const Tileset* shown, std::int64_t index, bool shift, bool alt);
// The drag passes over the hovered tile; the target keeps its last tile.
void trackDrag(GridState& state, std::int64_t startIndex);
// The pair to swap, if any; the drag state is cleared either way.
std::optional<std::pair<std::int64_t, std::int64_t>> finishDrag(GridState& state);

// The tiles a menu acts on: the selection when it holds the tile, else the tile.
std::set<std::int64_t> targetedTiles(const GridState& state, std::int64_t index);
struct MenuActions {
    std::function<void(const std::set<std::int64_t>& tiles, const Uuid& zone, bool add)> setTilesInZone;
    std::function<void(const std::set<std::int64_t>& tiles)> beginNewZone;
    std::function<void(std::int64_t index)> deleteTile;
    // Selecting on the canvas the cells that show the tiles.
    std::function<void(const std::set<std::int64_t>& tiles)> selectInstances;
    // Taking the tile out of the stamp (the Alt-click gesture as a menu item).
    std::function<void(std::int64_t index)> deselect;
};
// Empty for tile 0.
std::vector<StyledMenuRow> contextMenu(
    const GridState& state, const Tileset* shown, std::int64_t index, const MenuActions& actions);

// The grid over a preview picture: each cell's rectangle in picture pixels
// and whether the picture's edge cuts it; none above 4096 cells or for a
// tile size below 1.
struct PreviewCell {
    double x, y, width, height;
    bool partial;
};
inline constexpr std::int64_t previewCellLimit = 4096;
std::vector<PreviewCell> previewCells(int imageWidth, int imageHeight, int tileWidth, int tileHeight);

} // namespace tilesetPanel
} // namespace ferno
