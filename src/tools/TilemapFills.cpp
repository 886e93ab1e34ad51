// The two fills of a tilemap layer: a breadth-first walk over the 4-connected
// cells that hold exactly the clicked cell's value (flip bits included). The
// fill tool's tolerance, contiguity and the selection do not apply here.
#include "tools/TileFlip.h"
#include "tools/TilemapCelAccess.h"
#include "tools/TilemapDrawHelper.h"

#include <deque>

namespace ferno {

// Walks outwards from the start cell, writing each cell as it leaves the queue and marking it
// dirty so the commit records the stroke. The start is written without a test against the target,
// so the caller must pass a cell inside the layer's grid that holds it. Links are left to the
// caller, which propagates once after the whole region.
void TilemapDrawHelper::fillRegion(Artwork& artwork, const CellGrid& grid, std::int64_t startX, std::int64_t startY,
    std::uint32_t target, std::uint32_t value)
{
    const Uuid layerId = grid.layer->id;
    // One flag per cell of the layer's grid, row by row: in a grid 4 cells wide, cell (1, 2) has
    // index 2 * 4 + 1 = 9.
    std::vector<bool> visited(std::size_t(grid.width * grid.height), false);
    std::deque<std::pair<std::int64_t, std::int64_t>> queue {{startX, startY}};
    visited[std::size_t(startY * grid.width + startX)] = true;
    while (!queue.empty()) {
        const auto [qx, qy] = queue.front();
        queue.pop_front();
        Trace* cel = activeCelOf(artwork, layerId);
        if (cel) {
            cel->setTilemapCell(qx, qy, value);
            dirtyCells_.insert(qy * grid.width + qx);
        }
        const std::pair<std::int64_t, std::int64_t> neighbours[]
            = {{qx - 1, qy}, {qx + 1, qy}, {qx, qy - 1}, {qx, qy + 1}};
        for (const auto& [nx, ny] : neighbours) {
            if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height) continue;
            const std::size_t index = std::size_t(ny * grid.width + nx);
            if (visited[index]) continue;
            // Marked when tested rather than when written, so a cell reached from two sides is
            // queued once and the walk ends.
            visited[index] = true;
            const std::uint32_t current = cel ? cel->tilemapCell(nx, ny) : 0;
            if (current == target) queue.emplace_back(nx, ny);
        }
    }
}

// The checks that can refuse the stamp come before the cel is made, so a stale tile leaves a layer
// without a cel as it was.
void TilemapDrawHelper::stampFill(
    std::int64_t x, std::int64_t y, std::uint32_t value, Artwork& artwork, const ToolContext& context)
{
    const auto grid = CellGrid::of(artwork, context.activeLayerIndex);
    if (!grid) return;
    const auto start = grid->cellOf(x, y);
    // Emptying cells writes nothing into a layer without a cel.
    if (!start || (value == 0 && !activeCelOf(artwork, grid->layer->id))) return;
    if (!stampNamesLiveTile(artwork, *grid, value, context)) return;
    const Trace* cel = writableTilemapCel(artwork, context.activeLayerIndex);
    const std::int64_t cx = grid->column(*start);
    const std::int64_t cy = grid->row(*start);
    if (!cel || !celHoldsCell(*cel, cx, cy)) return;
    const std::uint32_t target = cel->tilemapCell(cx, cy);
    // Filling with the value already there marks no cell dirty, and the commit then records no
    // step.
    if (target == value) return;
    fillRegion(artwork, *grid, cx, cy, target, value);
    artwork.propagateLinkedCel(grid->layer->id);
}

// Works on a copy of the clicked tile and points the region at the result, so cells outside the
// region that name the old tile keep their look. The tile does not go through claimedCells_, so
// the commit's folding of private copies passes it by.
void TilemapDrawHelper::paintFill(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context)
{
    const auto grid = CellGrid::of(artwork, context.activeLayerIndex);
    if (!grid || !grid->layer->tilesetID) return;
    const auto start = grid->cellOf(x, y);
    if (!start || !tilesetWithId(artwork, *grid->layer->tilesetID)) return;
    const Trace* cel = writableTilemapCel(artwork, context.activeLayerIndex);
    const std::int64_t cx = grid->column(*start);
    const std::int64_t cy = grid->row(*start);
    // A tile is added only for cells that will name it.
    if (!cel || !celHoldsCell(*cel, cx, cy)) return;
    Tileset* tileset = tilesetWithId(artwork, *grid->layer->tilesetID);
    const std::uint32_t target = cel->tilemapCell(cx, cy);

    // Painted as the cell shows it, so a flipped region keeps its look.
    PixelBuffer tile = tileAsShown(tileset->tileForCell(target), target);
    const PixelColor source = context.effectiveForegroundColor();
    const InkContext ink = context.inkContext();
    const InkCompositor& compositor = context.activeInk();
    for (int ly = 0; ly < grid->tileHeight; ++ly)
        for (int lx = 0; lx < grid->tileWidth; ++lx) {
            const auto result = compositor.composite(source, tile.pixelColor(lx, ly), ink);
            // A pixel the ink gives no result for keeps the tile's old colour.
            if (result) tile.writePixel(lx, ly, *result);
        }
    tile.advanceGeneration();
    const std::int64_t added = tileset->addTile(tile);
    // Equal only when the target has no flip bits and painting gave back the same tile. A flipped
    // target still goes on, since its cells must now name the tile with the flips already in its
    // pixels.
    if (std::uint32_t(added) == target) return;
    fillRegion(artwork, *grid, cx, cy, target, std::uint32_t(added));
    artwork.propagateLinkedCel(grid->layer->id);
}

} // namespace ferno
