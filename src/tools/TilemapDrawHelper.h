#pragma once

// Drawing on a tilemap layer. The picture of a tilemap cel is a grid of cells
// naming tiles of the layer's tileset, which other cels and layers share, so
// pixel writes become cell and tile edits. Copy-on-write per stroke and per
// cell: the first pixel write of a stroke into a cell gives it a private copy
// of its tile, and the stroke paints only into that copy; no tile that existed
// before the stroke is ever written. The commit at release folds copies that
// came out equal to another tile back into it and records one undo step
// holding the grid and the whole tileset before and after.
//
// Every tool that paints on tilemap layers owns one helper: beginStroke at
// press, one write call per painted point (the tool handles symmetry,
// wrapping and pixel-perfect filtering), the tool's own updateArtwork after
// each call, commitStroke at release, reset from the tool's reset.
//
// Cells are addressed from the canvas origin (the cel's position is not
// used): pixel (px, py) lies in cell (px / tileWidth, py / tileHeight) of the
// layer's grid; pixels left of or above the canvas and beyond the grid are
// ignored. Cells are written in the active layer's cel of the active frame (made, with the layer's empty
// grid, when missing); its linked cels follow. No tile is made for a cell the cel's grid lacks.

#include "base/Geometry.h"
#include "model/Artwork.h"
#include "tools/ToolContext.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace ferno {

class TilemapDrawHelper {
public:
    // Opens a stroke: clears the state and, for a tilemap layer with a
    // tileset, takes the active cel's grid and the tileset as the undo state.
    void beginStroke(const Artwork& artwork, int layerIndex);

    // Sets every cell under (x + dx, y + dy) to the packed value (flip bits
    // kept); cells already holding it are left unmarked.
    void stampCells(std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets, std::uint32_t value,
        Artwork& artwork, const ToolContext& context);
    // Empties every non-empty cell under the footprint.
    void eraseCells(
        std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets, Artwork& artwork, const ToolContext& context);
    // Paints the footprint's pixels (inside the selection, when there is
    // one) through the active ink into the cells' private tile copies.
    void drawPixels(
        std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets, Artwork& artwork, const ToolContext& context);

    // Fills the 4-connected region of cells holding exactly the clicked
    // cell's value with the stamp value.
    void stampFill(std::int64_t x, std::int64_t y, std::uint32_t value, Artwork& artwork, const ToolContext& context);
    // Paints the clicked cell's whole tile through the active ink, adds it to
    // the tileset (reusing an identical tile) and gives the region that tile.
    void paintFill(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context);

    // Closes the stroke: de-duplicates the private copies, records one
    // pixel-change step with the grid and tileset before and after (none when
    // nothing was touched) and returns to idle.
    void commitStroke(const ToolContext& context, const std::string& actionName, const std::string& iconName);

    // Back to idle; records nothing.
    void reset();

    const std::set<std::int64_t>& dirtyCells() const { return dirtyCells_; }
    // Cell index to the index of the private tile copy the stroke paints into.
    const std::map<std::int64_t, std::int64_t>& claimedCells() const { return claimedCells_; }
    const std::optional<std::vector<std::uint32_t>>& undoGrid() const { return undoGrid_; }
    const std::optional<Tileset>& undoTileset() const { return undoTileset_; }
    bool isIdle() const { return dirtyCells_.empty() && claimedCells_.empty() && !undoGrid_ && !undoTileset_; }

private:
    // The active layer's cell grid in a working artwork.
    struct CellGrid {
        const ArtworkLayer* layer = nullptr;
        int tileWidth = 0;
        int tileHeight = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;

        static std::optional<CellGrid> of(const Artwork& artwork, int layerIndex);
        // The cell holding a canvas pixel, or none.
        std::optional<std::int64_t> cellOf(std::int64_t px, std::int64_t py) const;
        std::int64_t column(std::int64_t cell) const { return cell % width; }
        std::int64_t row(std::int64_t cell) const { return cell / width; }
    };

    // A stamp value a cell of the grid's layer may hold: the empty cell, or
    // a tile its tileset holds and has not freed, picked from that tileset.
    // A stale pick (a tile of another tileset, freed since, or past its
    // tiles) would name a slot the next new tile takes over.
    static bool stampNamesLiveTile(
        const Artwork& artwork, const CellGrid& grid, std::uint32_t value, const ToolContext& context);

    std::set<std::int64_t> collectCells(
        const CellGrid& grid, std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets) const;
    // Writes the value into every cell of the 4-connected region around the
    // start cell whose value equals `target`.
    void fillRegion(Artwork& artwork, const CellGrid& grid, std::int64_t startX, std::int64_t startY,
        std::uint32_t target, std::uint32_t value);

    std::set<std::int64_t> dirtyCells_;
    std::optional<std::vector<std::uint32_t>> undoGrid_;
    std::optional<Tileset> undoTileset_;
    std::map<std::int64_t, std::int64_t> claimedCells_;
};

// The active frame's cel of a layer, or nullptr.
Trace* activeCelOf(Artwork& artwork, const Uuid& layerId);
const Trace* activeCelOf(const Artwork& artwork, const Uuid& layerId);
// The tileset with this id, or nullptr.
Tileset* tilesetWithId(Artwork& artwork, const Uuid& id);

} // namespace ferno
