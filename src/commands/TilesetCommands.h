#pragma once

// The tileset panel's edits of the active tilemap layer's tileset and grid:
// swapping two tiles (every cel drawing from the tileset follows), mirroring
// the active cel's grid, cutting a tile from the highlighted grid cell,
// deleting a tile (its uses cleared), and tile zones. Each runs in the
// command frame, records one step and announces "tileset" with the
// document's id. Steps find frames, layers and the tileset by id, so a step
// whose target is gone changes nothing of what took its place.
//
// Every edit acts on the active layer's tileset; the panel passes the
// tileset it shows, and an edit refuses when the two differ, so an index
// of one tileset never reaches another.

#include "base/Uuid.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

class EditorSession;
struct Artwork;
struct ArtworkLayer;
struct Tileset;

namespace tilesetEdit {

// The active layer when it is a tilemap layer with a tileset in the
// artwork, and that tileset's position.
struct ActiveTileset {
    int layerIndex = 0;
    std::size_t tilesetIndex = 0;
};
std::optional<ActiveTileset> activeTileset(const Artwork& artwork, int activeLayerIndex);

// Exchanges tiles a and b and every use of them, flags kept: "Swap Tiles".
bool swapTiles(EditorSession& session, const Uuid& shownTileset, std::int64_t a, std::int64_t b);
// Mirrors the active cel's grid, toggling each cell's flip bit: "Flip Grid H"
// or "Flip Grid V". A grid holding fewer than its width × height cells is
// left as it is.
bool flipGrid(EditorSession& session, bool vertical);
// Whether the highlighted cell lies in the active tilemap layer's grid.
bool canAddTileFromCell(const Artwork& artwork, int activeLayerIndex, std::optional<std::pair<int, int>> cell);
// Cuts the highlighted cell's pixels into a tile (an equal tile is reused),
// binds the cell to it and makes it the stamp: "Add Tile from Cell". The
// cut reads only inside the cel's image.
std::optional<std::int64_t> addTileFromCell(EditorSession& session, const Uuid& shownTileset);
// Frees the tile and clears every cell using it in every frame: "Delete
// Tile". The stamp falls back to tile 0 when it was the deleted tile.
bool deleteTile(EditorSession& session, const Uuid& shownTileset, std::int64_t index);
// "New Tile Zone": the trimmed name, the tiles without 0. None for a blank name.
std::optional<Uuid> createZone(
    EditorSession& session, const Uuid& shownTileset, const std::string& name, const std::set<std::int64_t>& tiles);
// "Add Tiles to Zone" or "Remove Tiles from Zone".
bool setTilesInZone(
    EditorSession& session, const Uuid& shownTileset, const std::set<std::int64_t>& tiles, const Uuid& zone, bool add);
// "Delete Tile Zone": the tiles stay.
bool deleteZone(EditorSession& session, const Uuid& shownTileset, const Uuid& zone);

// One cel's grid as it was, addressed by the frame's and layer's ids.
struct GridEntry {
    Uuid frameID;
    Uuid layerID;
    std::vector<std::uint32_t> grid;
};
// The swap's work on the artwork: tiles a and b of the tileset exchanged
// and every cel drawing from it remapped; the grids it changed, as they were.
std::vector<GridEntry> swapTilesIn(Artwork& artwork, std::size_t tilesetIndex, std::uint32_t a, std::uint32_t b);

// The trimmed zone name ("" for a blank one).
std::string trimmedZoneName(const std::string& name);
// Cell values with index a made b and b made a, flags kept; whether any changed.
bool remapSwap(std::vector<std::uint32_t>& grid, std::uint32_t a, std::uint32_t b);

} // namespace tilesetEdit
} // namespace ferno
