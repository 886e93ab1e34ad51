/*
 * Copies one tile, turned by its cell value's flip bits, into the pixels of a plain layer and
 * returns the pixels whose colour changed, with old and new colours. Every refusal comes before
 * prepareActiveCel, so a rejected call returns an empty list without writing; after it, the loop
 * writes and commitActiveCelChange closes the change.
 */
#include "tools/TileStamp.h"

#include "tools/TileFlip.h"
#include "tools/TilemapDrawHelper.h"

namespace ferno {

std::vector<ChangedPixel> stampTileOntoLayer(
    std::int64_t x, std::int64_t y, std::uint32_t value, const Uuid& tilesetId, Artwork& artwork, int layerIndex)
{
    std::vector<ChangedPixel> changed;
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return changed;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const Tileset* tileset = tilesetWithId(artwork, tilesetId);
    const std::int64_t index = tilemapCell::tileIndex(value);
    if (layer.isTilemap || !tileset || index == 0 || index >= tileset->tileCount()) return changed;
    const int tw = tileset->tileWidth;
    const int th = tileset->tileHeight;
    if (tw < 1 || th < 1) return changed;

    // A copy: the tileset lives in the same artwork the writes go to.
    const PixelBuffer tile = tileset->tiles[std::size_t(index)];
    // Snaps down to the tile grid: with tw 8, x 13 gives 8 and x -3 gives -8, where truncating
    // division would give 0.
    const std::int64_t originX = floorDiv(x, tw) * tw;
    const std::int64_t originY = floorDiv(y, th) * th;
    const Point position = artwork.activeCelPosition(layerIndex);
    const auto ox = std::int64_t(position.x);
    const auto oy = std::int64_t(position.y);
    const Uuid layerId = layer.id;
    const int layerWidth = layer.width;
    const int layerHeight = layer.height;
    const bool linked = artwork.prepareActiveCel(layerIndex);

    for (int r = 0; r < th; ++r)
        for (int c = 0; c < tw; ++c) {
            const auto [sx, sy] = flippedTileSource(c, r, tw, th, value);
            if (sx < 0 || sy < 0 || sx >= tile.width() || sy >= tile.height()) continue;
            const PixelColor color = tile.pixelColor(sx, sy);
            // Transparent tile pixels leave the layer as it is; partly transparent ones replace
            // its colour without blending.
            if (color.a == 0) continue;
            const std::int64_t tx = originX + c - ox;
            const std::int64_t ty = originY + r - oy;
            if (tx < 0 || ty < 0 || tx >= layerWidth || ty >= layerHeight) continue;
            // Each tile pixel has its own target, so this is the colour from before the stamp.
            const PixelColor old = artwork.pixel(layerId, int(tx), int(ty));
            artwork.writePixel(layerIndex, int(tx), int(ty), color);
            if (old != color) changed.push_back({int(tx), int(ty), old, color});
        }
    // Runs even when the list is empty, since prepareActiveCel has already run; linked carries its
    // result here.
    artwork.commitActiveCelChange(layerIndex, linked);
    return changed;
}

} // namespace ferno
