#include "tools/TilemapDrawHelper.h"

#include "model/CelLinks.h"
#include "tools/TileFlip.h"
#include "tools/TilemapCelAccess.h"

#include <algorithm>

namespace ferno {

Trace* activeCelOf(Artwork& artwork, const Uuid& layerId)
{
    if (artwork.activeFrameIndex < 0 || std::size_t(artwork.activeFrameIndex) >= artwork.frames.size()) return nullptr;
    return artwork.frames[std::size_t(artwork.activeFrameIndex)].trace(layerId);
}

const Trace* activeCelOf(const Artwork& artwork, const Uuid& layerId)
{
    if (artwork.activeFrameIndex < 0 || std::size_t(artwork.activeFrameIndex) >= artwork.frames.size()) return nullptr;
    return artwork.frames[std::size_t(artwork.activeFrameIndex)].trace(layerId);
}

Trace* writableTilemapCel(Artwork& artwork, int layerIndex)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return nullptr;
    artwork.prepareActiveCel(layerIndex);
    return activeCelOf(artwork, artwork.layers[std::size_t(layerIndex)].id);
}

bool celHoldsCell(const Trace& cel, std::int64_t cx, std::int64_t cy)
{
    return cel.tilemapGrid && cel.tilemapGridWidth && cel.tilemapGridHeight && cx >= 0 && cy >= 0
        && cx < *cel.tilemapGridWidth && cy < *cel.tilemapGridHeight
        && std::uint64_t(cy) * std::uint64_t(*cel.tilemapGridWidth) + std::uint64_t(cx) < cel.tilemapGrid->size();
}

Tileset* tilesetWithId(Artwork& artwork, const Uuid& id)
{
    const auto it = std::find_if(
        artwork.tilesets.begin(), artwork.tilesets.end(), [&](const Tileset& t) { return t.id == id; });
    return it == artwork.tilesets.end() ? nullptr : &*it;
}

std::optional<TilemapDrawHelper::CellGrid> TilemapDrawHelper::CellGrid::of(const Artwork& artwork, int layerIndex)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    // A tile side below 1 (a damaged file) would divide by zero.
    if (!layer.tileWidth || !layer.tileHeight || *layer.tileWidth < 1 || *layer.tileHeight < 1) return std::nullopt;
    CellGrid grid;
    grid.layer = &layer;
    grid.tileWidth = *layer.tileWidth;
    grid.tileHeight = *layer.tileHeight;
    grid.width = std::max(layer.gridWidth.value_or(0), 0);
    grid.height = std::max(layer.gridHeight.value_or(0), 0);
    return grid;
}

std::optional<std::int64_t> TilemapDrawHelper::CellGrid::cellOf(std::int64_t px, std::int64_t py) const
{
    // Tested before dividing, so truncation never folds a pixel left of or
    // above the canvas into column or row 0.
    if (px < 0 || py < 0) return std::nullopt;
    const std::int64_t cx = px / tileWidth;
    const std::int64_t cy = py / tileHeight;
    if (cx >= width || cy >= height) return std::nullopt;
    return cy * width + cx;
}

void TilemapDrawHelper::reset()
{
    dirtyCells_.clear();
    claimedCells_.clear();
    undoGrid_.reset();
    undoTileset_.reset();
}

void TilemapDrawHelper::beginStroke(const Artwork& artwork, int layerIndex)
{
    reset();
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    if (!layer.isTilemap || !layer.tilesetID) return;
    // The grid the stroke starts from, also where the layer has no cel yet
    // (or one without a grid): the first write gives it one, and undo goes
    // back to what it held then.
    if (const auto cel = preparedActiveCel(artwork, layerIndex)) undoGrid_ = cel->tilemapGrid;
    for (const Tileset& tileset : artwork.tilesets)
        if (tileset.id == *layer.tilesetID) {
            undoTileset_ = tileset;
            break;
        }
}

std::set<std::int64_t> TilemapDrawHelper::collectCells(
    const CellGrid& grid, std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets) const
{
    std::set<std::int64_t> cells;
    for (const IntPoint& o : offsets)
        if (const auto cell = grid.cellOf(x + o.x, y + o.y)) cells.insert(*cell);
    return cells;
}

bool TilemapDrawHelper::stampNamesLiveTile(
    const Artwork& artwork, const CellGrid& grid, std::uint32_t value, const ToolContext& context)
{
    const std::int64_t index = tilemapCell::tileIndex(value);
    if (index == 0) return true;
    if (!grid.layer->tilesetID) return false;
    if (context.stampSourceTilesetID && *context.stampSourceTilesetID != *grid.layer->tilesetID) return false;
    const auto tileset = std::ranges::find(artwork.tilesets, *grid.layer->tilesetID, &Tileset::id);
    return tileset != artwork.tilesets.end() && index < tileset->tileCount()
        && std::ranges::find(tileset->freeList, index) == tileset->freeList.end();
}

void TilemapDrawHelper::stampCells(std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets,
    std::uint32_t value, Artwork& artwork, const ToolContext& context)
{
    const auto grid = CellGrid::of(artwork, context.activeLayerIndex);
    if (!grid) return;
    const auto cells = collectCells(*grid, x, y, offsets);
    if (cells.empty()) return;
    // Clearing writes nothing into a layer without a cel; anything else gives
    // it its cel first.
    if (value == 0 && !activeCelOf(artwork, grid->layer->id)) return;
    if (!stampNamesLiveTile(artwork, *grid, value, context)) return;
    Trace* cel = writableTilemapCel(artwork, context.activeLayerIndex);
    if (!cel) return;
    const std::size_t dirtyBefore = dirtyCells_.size();
    for (const std::int64_t cell : cells) {
        const std::int64_t cx = grid->column(cell);
        const std::int64_t cy = grid->row(cell);
        const std::uint32_t current = cel->tilemapCell(cx, cy);
        // A cell beyond the cel's own grid reads 0: a non-zero value marks it
        // although the write changes nothing.
        if (current == value) continue;
        cel->setTilemapCell(cx, cy, value);
        dirtyCells_.insert(cell);
    }
    if (dirtyCells_.size() != dirtyBefore) artwork.propagateLinkedCel(grid->layer->id);
}

void TilemapDrawHelper::eraseCells(
    std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets, Artwork& artwork, const ToolContext& context)
{
    // Clearing is stamping the empty value: empty cells stay unmarked.
    stampCells(x, y, offsets, 0, artwork, context);
}

void TilemapDrawHelper::drawPixels(
    std::int64_t x, std::int64_t y, std::span<const IntPoint> offsets, Artwork& artwork, const ToolContext& context)
{
    const auto grid = CellGrid::of(artwork, context.activeLayerIndex);
    if (!grid || !grid->layer->tilesetID) return;
    const Uuid layerId = grid->layer->id;
    const Uuid tilesetId = *grid->layer->tilesetID;
    if (!tilesetWithId(artwork, tilesetId)) return;

    // The footprint grouped by cell, positions inside the tile in offset order.
    std::map<std::int64_t, std::vector<IntPoint>> positions;
    for (const IntPoint& o : offsets) {
        const std::int64_t px = x + o.x;
        const std::int64_t py = y + o.y;
        if (px < 0 || py < 0) continue;
        if (artwork.selection && !artwork.selection->contains(px, py)) continue;
        const auto cell = grid->cellOf(px, py);
        if (!cell) continue;
        positions[*cell].push_back(
            {int(px - grid->column(*cell) * grid->tileWidth), int(py - grid->row(*cell) * grid->tileHeight)});
    }
    if (positions.empty()) return;
    Trace* cel = writableTilemapCel(artwork, context.activeLayerIndex);
    if (!cel) return;

    const PixelColor source = context.effectiveForegroundColor();
    const InkContext ink = context.inkContext();
    const InkCompositor& compositor = context.activeInk();

    for (const auto& [cell, points] : positions) {
        Tileset* tileset = tilesetWithId(artwork, tilesetId);
        std::int64_t tileIndex = 0;
        if (const auto claimed = claimedCells_.find(cell); claimed != claimedCells_.end()) {
            tileIndex = claimed->second;
        } else {
            const std::int64_t cx = grid->column(cell);
            const std::int64_t cy = grid->row(cell);
            // A cell the cel's own grid lacks names no tile: a copy made for
            // it would sit in the tileset unused.
            if (!celHoldsCell(*cel, cx, cy)) continue;
            const std::uint32_t value = cel->tilemapCell(cx, cy);
            const std::uint32_t index = tilemapCell::tileIndex(value);
            // An empty cell gets a blank tile of its own; tile 0 is never copied.
            tileIndex = index == 0 ? tileset->allocateBlankTile() : tileset->duplicateTile(index);
            // The cell will name its copy without flip bits, so the copy
            // takes the flips into its pixels: the cell keeps its look and
            // paint lands where the canvas shows it.
            if (index != 0 && hasTileFlips(value)) {
                PixelBuffer& copy = tileset->tiles[std::size_t(tileIndex)];
                copy = tileAsShown(copy, value);
            }
            cel->setTilemapCell(cx, cy, std::uint32_t(tileIndex));
            claimedCells_[cell] = tileIndex;
        }
        if (tileIndex < 1 || tileIndex >= tileset->tileCount()) continue;

        PixelBuffer& tile = tileset->tiles[std::size_t(tileIndex)];
        bool wrote = false;
        for (const IntPoint& p : points) {
            const PixelColor destination = tile.pixelColor(p.x, p.y);
            const auto result = compositor.composite(source, destination, ink);
            if (!result || *result == destination) continue;
            wrote = tile.writePixel(p.x, p.y, *result) || wrote;
        }
        if (wrote) tile.advanceGeneration();
        dirtyCells_.insert(cell);
    }
    artwork.propagateLinkedCel(layerId);
}

} // namespace ferno
