/*
 * Builds selections from what an artwork holds, and edits or crops the artwork by them. The colour
 * and tile builders mark canvas pixels in a byte mask, which selectionFromMask cuts down to a
 * tight freeform selection; the layer alpha builder bypasses the mask so that partial alpha
 * survives. Clears and fills change a copy of the active cel, reached through forSelectedCelPixels
 * when there is a selection, and then store that copy back. Crops go through cropChange, which
 * checks a rectangle before the artwork is touched, while trimRect derives a rectangle from the
 * composited frames and the tile grids.
 */
#include "commands/SelectionEdits.h"

#include "model/DocumentLimits.h"
#include "model/PaletteIndexPlanes.h"
#include "model/SelectionMasks.h"
#include "model/TileCellFlags.h"
#include "render/Compositor.h"
#include "render/EffectBakeCache.h"
#include "render/LayerStack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ferno {

namespace {

// The pointer leads into artwork.layers, so it must not be used after that list is changed.
const ArtworkLayer* layerAt(const Artwork& artwork, int index)
{
    if (index < 0 || std::size_t(index) >= artwork.layers.size()) return nullptr;
    return &artwork.layers[std::size_t(index)];
}

// Null when there are no frames, whatever activeFrameIndex says.
const Frame* activeFrame(const Artwork& artwork)
{
    if (artwork.activeFrameIndex < 0 || std::size_t(artwork.activeFrameIndex) >= artwork.frames.size()) return nullptr;
    return &artwork.frames[std::size_t(artwork.activeFrameIndex)];
}

// Starts inside out, with each minimum at the largest value and each maximum at the smallest, so
// the first include sets all four sides. Including only (3, 5) gives 3..3 by 5..5, a box one pixel
// wide and high.
struct IntBox {
    std::int64_t minX = std::numeric_limits<std::int64_t>::max();
    std::int64_t minY = std::numeric_limits<std::int64_t>::max();
    std::int64_t maxX = std::numeric_limits<std::int64_t>::min(); // inclusive
    std::int64_t maxY = std::numeric_limits<std::int64_t>::min();
    // Testing one axis is enough, because include moves both axes together.
    bool empty() const { return maxX < minX; }
    void include(std::int64_t x, std::int64_t y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

Selection freeform(const IntBox& box, std::vector<std::uint8_t> map)
{
    // The box must not be empty, and the map must hold one byte for each of its pixels, row by
    // row. Both box ends are inclusive, hence the + 1: columns 2 to 4 make a width of 3.
    Selection s;
    s.bounds = Rect {
        {double(box.minX), double(box.minY)}, {double(box.maxX - box.minX + 1), double(box.maxY - box.minY + 1)}};
    s.type = SelectionType::freeform;
    s.alphaMap = std::move(map);
    return s;
}

// The canvas rows and columns a selection can touch, clipped to the canvas.
struct Span {
    std::int64_t x0, x1, y0, y1;
};
Span clippedSpan(const Selection& s, std::int64_t W, std::int64_t H)
{
    // The upper ends are exclusive. A selection wholly off the canvas gives an end at or before
    // its start, so loops over the span do not run.
    return {std::max<std::int64_t>(s.left(), 0), std::min(s.left() + s.integerWidth(), W),
        std::max<std::int64_t>(s.top(), 0), std::min(s.top() + s.integerHeight(), H)};
}

// The cel pixels a selection covers, through the cel's position: canvas
// pixel (x, y) is cel pixel (x - ox, y - oy).
template <class Visit>
void forSelectedCelPixels(const Selection& s, const PixelBuffer& image, Point position, Visit visit)
{
    // The loops cover only the overlap of the selection's bounds and the cel, so the visitor gets
    // coordinates inside the image. With the cel at x = 10 and 8 pixels wide, and a selection
    // starting at 12 and 20 wide, x runs from 12 to 17 and the visitor sees 2 to 7. Within that
    // overlap, contains decides about pixels that the bounds take in but the shape may not.
    const std::int64_t ox = std::int64_t(position.x), oy = std::int64_t(position.y);
    const std::int64_t x0 = std::max(s.left(), ox), x1 = std::min(s.left() + s.integerWidth(), ox + image.width());
    const std::int64_t y0 = std::max(s.top(), oy), y1 = std::min(s.top() + s.integerHeight(), oy + image.height());
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (s.contains(x, y)) visit(int(x - ox), int(y - oy));
}

} // namespace

Selection wholeCanvasSelection(int width, int height)
{
    Selection s;
    s.bounds = Rect {{0, 0}, {double(width), double(height)}};
    s.type = SelectionType::rectangle;
    return s;
}

std::optional<Selection> invertedSelection(const Selection& selection, int width, int height)
{
    Selection inverted = selectionInvertedInCanvas(selection, width, height);
    const auto& mask = inverted.alphaMap;
    // An inversion that leaves nothing selected still comes with a map, one of zeros only, so the
    // bytes themselves have to be looked at.
    if (!mask || std::none_of(mask->begin(), mask->end(), [](std::uint8_t b) { return b != 0; })) return std::nullopt;
    return inverted;
}

std::optional<Selection> selectionFromLayerAlpha(const Artwork& artwork, int layerIndex)
{
    const ArtworkLayer* layer = layerAt(artwork, layerIndex);
    if (!layer || layer->isGroup) return std::nullopt;
    const auto image = artwork.activeCelImage(layerIndex);
    if (!image) return std::nullopt;
    const Point position = artwork.activeCelPosition(layerIndex);
    const auto px = image->pixels();
    const int w = image->width(), h = image->height();
    // The box is first gathered in cel pixels, since both passes index the cel's own buffer; the
    // fourth byte of each pixel is its alpha.
    IntBox box;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] != 0) box.include(x, y);
    if (box.empty()) return std::nullopt;
    const std::int64_t bw = box.maxX - box.minX + 1, bh = box.maxY - box.minY + 1;
    // The alpha bytes are copied unchanged, so a pixel of alpha 128 stays at 128 in the map
    // instead of becoming fully selected.
    std::vector<std::uint8_t> map(std::size_t(bw * bh));
    for (std::int64_t r = 0; r < bh; ++r)
        for (std::int64_t c = 0; c < bw; ++c)
            map[std::size_t(r * bw + c)]
                = px[(std::size_t(box.minY + r) * std::size_t(w) + std::size_t(box.minX + c)) * 4 + 3];
    // The move to canvas coordinates has to wait until the map is copied, because the copy reads
    // the image at box.minX and box.minY. The result is not clipped, so a cel hanging over the
    // canvas edge gives bounds that do so too.
    const std::int64_t ox = std::int64_t(position.x), oy = std::int64_t(position.y);
    box.minX += ox;
    box.maxX += ox;
    box.minY += oy;
    box.maxY += oy;
    return freeform(box, std::move(map));
}

std::optional<Selection> selectionOfColor(const Artwork& artwork, int layerIndex, PixelColor color)
{
    const ArtworkLayer* layer = layerAt(artwork, layerIndex);
    if (!layer) return std::nullopt;
    const std::int64_t W = artwork.width, H = artwork.height;
    if (W < 1 || H < 1) return std::nullopt;
    const auto image = artwork.activeCelImage(layerIndex);
    const Point position = artwork.activeCelPosition(layerIndex);
    const std::int64_t ox = std::int64_t(position.x), oy = std::int64_t(position.y);
    // Canvas pixels read through the cel's position; outside the cel they
    // are transparent black.
    const auto colorAt = [&](std::int64_t x, std::int64_t y) {
        // Without a cel image the whole canvas reads as transparent black, so asking for that
        // colour selects all of it and any other colour gives none.
        if (!image) return PixelColor {};
        const std::int64_t cx = x - ox, cy = y - oy;
        if (cx < 0 || cy < 0 || cx >= image->width() || cy >= image->height()) return PixelColor {};
        return image->pixelColor(int(cx), int(cy));
    };
    std::vector<std::uint8_t> mask(std::size_t(W * H), 0);
    IntBox box;
    for (std::int64_t y = 0; y < H; ++y)
        for (std::int64_t x = 0; x < W; ++x)
            if (colorAt(x, y) == color) {
                mask[std::size_t(y * W + x)] = 1;
                box.include(x, y);
            }
    if (box.empty()) return std::nullopt;
    return selectionFromMask(mask, artwork.width, artwork.height);
}

std::optional<Selection> selectionOfTileCells(
    const Artwork& artwork, int layerIndex, const std::set<std::int64_t>& tiles)
{
    const ArtworkLayer* layer = layerAt(artwork, layerIndex);
    const Frame* frame = activeFrame(artwork);
    if (!layer || !frame || !layer->isTilemap || !layer->tileWidth || !layer->tileHeight) return std::nullopt;
    const Trace* cel = frame->trace(layer->id);
    const std::int64_t tw = *layer->tileWidth, th = *layer->tileHeight;
    const std::int64_t W = artwork.width, H = artwork.height;
    if (!cel || !cel->tilemapGrid || tw < 1 || th < 1 || W < 1 || H < 1) return std::nullopt;
    // Cells are placed as the compositor draws them: from the cel's
    // position, over the cel's own grid.
    const std::int64_t gw = std::max(cel->tilemapGridWidth.value_or(0), 0);
    const std::int64_t gh = std::max(cel->tilemapGridHeight.value_or(0), 0);
    const std::int64_t ox = celPixelOffset(cel->position.x), oy = celPixelOffset(cel->position.y);
    std::vector<std::uint8_t> mask(std::size_t(W * H), 0);
    bool any = false;
    for (std::int64_t cy = 0; cy < gh; ++cy)
        for (std::int64_t cx = 0; cx < gw; ++cx) {
            // The tile index leaves the flip flags out, so a flipped tile matches like an
            // unflipped one. Index 0 gets no special treatment here: a set that holds 0 selects
            // the cells with that index.
            if (!tiles.contains(std::int64_t(tilemapCell::tileIndex(cel->tilemapCell(cx, cy))))) continue;
            // Each cell is clipped to the canvas before it is marked. With 16 pixel tiles and the
            // cel at x = -4, the first cell spans -4 to 11 and marks columns 0 to 11.
            const std::int64_t x0 = std::max<std::int64_t>(ox + cx * tw, 0), x1 = std::min(ox + (cx + 1) * tw, W);
            const std::int64_t y0 = std::max<std::int64_t>(oy + cy * th, 0), y1 = std::min(oy + (cy + 1) * th, H);
            for (std::int64_t y = y0; y < y1; ++y)
                for (std::int64_t x = x0; x < x1; ++x) {
                    mask[std::size_t(y * W + x)] = 1;
                    any = true;
                }
        }
    // The flag is set only when a pixel is marked, so matching cells that lie wholly off the
    // canvas also give none.
    if (!any) return std::nullopt;
    return selectionFromMask(mask, artwork.width, artwork.height);
}

std::vector<std::uint8_t> canvasMask(const Selection& selection, int width, int height)
{
    // Negative sizes count as zero and give an empty mask. The clipped span keeps each index below
    // inside the mask.
    const std::int64_t W = std::max(width, 0), H = std::max(height, 0);
    std::vector<std::uint8_t> mask(std::size_t(W * H), 0);
    const Span span = clippedSpan(selection, W, H);
    for (std::int64_t y = span.y0; y < span.y1; ++y)
        for (std::int64_t x = span.x0; x < span.x1; ++x)
            if (selection.contains(x, y)) mask[std::size_t(y * W + x)] = 1;
    return mask;
}

std::optional<Selection> selectionFromMask(const std::vector<std::uint8_t>& mask, int width, int height)
{
    // The mask must hold at least width x height bytes. The first pass finds the bounds and the
    // second copies only that part, so flags in columns 2 to 4 of row 1 become a 3 x 1 selection
    // at (2, 1).
    IntBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[std::size_t(y) * std::size_t(width) + std::size_t(x)]) box.include(x, y);
    if (box.empty()) return std::nullopt;
    const std::int64_t bw = box.maxX - box.minX + 1, bh = box.maxY - box.minY + 1;
    std::vector<std::uint8_t> map(std::size_t(bw * bh));
    for (std::int64_t r = 0; r < bh; ++r)
        for (std::int64_t c = 0; c < bw; ++c)
            map[std::size_t(r * bw + c)]
                = mask[std::size_t(box.minY + r) * std::size_t(width) + std::size_t(box.minX + c)] ? 255 : 0;
    return freeform(box, std::move(map));
}

bool isLockedForEdits(const Artwork& artwork, int layerIndex)
{
    // The edits below do not ask this themselves, so a caller that must respect locks has to check
    // first.
    return artwork.isLayerEffectivelyLocked(layerIndex);
}

namespace {

bool editSelectedCelPixels(Artwork& artwork, int layerIndex, PixelColor color)
{
    // Clearing and filling share this path, since a clear is a fill with transparent black. The
    // cel is changed as a copy and takes effect only at setActiveCel. The result says whether the
    // layer and the active frame exist, not whether a pixel changed.
    const ArtworkLayer* layer = layerAt(artwork, layerIndex);
    if (!layer || !activeFrame(artwork)) return false;
    const Uuid id = layer->id;
    Trace cel = artwork.activeCel(id);
    if (!artwork.selection) {
        if (color == PixelColor {}) {
            cel.image.clear();
        } else {
            // The generation is read before the image is replaced, so that the new buffer can
            // carry on from the old count instead of its own. Every tile is marked dirty because
            // the whole buffer is new.
            const std::uint64_t generation = cel.image.generation();
            PixelBuffer filled = PixelBuffer::filled(cel.image.width(), cel.image.height(), color.packed());
            // This has to come before the move, while cel.image still holds the old planes.
            keepPaletteIndexPlanes(cel.image, filled);
            cel.image = std::move(filled);
            cel.image.markAllTilesDirty();
            cel.image.setGeneration(generation + 1);
        }
    } else {
        bool wrote = false;
        forSelectedCelPixels(*artwork.selection, cel.image, cel.position,
            [&](int x, int y) { wrote = cel.image.writePixel(x, y, color) || wrote; });
        // One edit advances the generation once, however many pixels it wrote, and not at all when
        // no write succeeded.
        if (wrote) cel.image.advanceGeneration();
    }
    artwork.setActiveCel(std::move(cel), id);
    return true;
}

} // namespace

bool clearSelectedCelPixels(Artwork& artwork, int layerIndex)
{
    return editSelectedCelPixels(artwork, layerIndex, PixelColor {});
}

bool fillSelectedCelPixels(Artwork& artwork, int layerIndex, PixelColor color)
{
    return editSelectedCelPixels(artwork, layerIndex, color);
}

std::optional<RgbaImage> copySelectedCelPixels(const Artwork& artwork, int layerIndex)
{
    const ArtworkLayer* layer = layerAt(artwork, layerIndex);
    if (!artwork.selection || !layer) return std::nullopt;
    const Selection& s = *artwork.selection;
    const std::int64_t w = s.integerWidth(), h = s.integerHeight();
    // The sizes are checked as 64-bit values before they are narrowed to int and used to allocate
    // the block.
    if (w < 1 || h < 1 || w > maxDocumentSide || h > maxDocumentSide) return std::nullopt;
    RgbaImage block {int(w), int(h)};
    // A layer without a cel image still gives a block of the full size, with no pixels copied into
    // it.
    if (const auto image = artwork.activeCelImage(layerIndex)) {
        const Point position = artwork.activeCelPosition(layerIndex);
        const std::int64_t ox = std::int64_t(position.x), oy = std::int64_t(position.y);
        forSelectedCelPixels(s, *image, position, [&](int x, int y) {
            const PixelColor c = image->pixelColor(x, y);
            // The visitor gets cel coordinates, so the cel's position is added to reach the canvas
            // and the selection's corner subtracted to reach the block. With the cel at x = 10 and
            // the selection at 12, cel column 2 is canvas column 12 and block column 0.
            std::uint8_t* p = block.pixel(int(x + ox - s.left()), int(y + oy - s.top()));
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        });
    }
    return block;
}

std::optional<CanvasChange> cropChange(const Rect& rect)
{
    if (!std::isfinite(rect.minX()) || !std::isfinite(rect.minY())) return std::nullopt;
    const double w = std::trunc(std::fabs(rect.size.width)), h = std::trunc(std::fabs(rect.size.height));
    // Written as a negated test so that a NaN size, which fails every comparison, is refused along
    // with sizes out of range.
    if (!(w >= 1 && h >= 1 && w <= maxDocumentSide && h <= maxDocumentSide)) return std::nullopt;
    const double x0 = std::trunc(rect.minX()), y0 = std::trunc(rect.minY());
    // The origin is bounded before the casts below, since converting a double that does not fit an
    // int is undefined.
    if (std::fabs(x0) > maxDocumentSide * 2.0 || std::fabs(y0) > maxDocumentSide * 2.0) return std::nullopt;
    // The offset is the origin negated: keeping a rectangle that starts at (30, 20) shifts the
    // content by (-30, -20).
    return CanvasChange::placed(int(w), int(h), -int(x0), -int(y0));
}

bool cropArtworkToRect(Artwork& artwork, const Rect& rect, std::vector<CanvasGuide>* guides)
{
    const auto change = cropChange(rect);
    // A refused rectangle stops at the first operand, before changeCanvas can touch the artwork.
    return change && changeCanvas(artwork, *change, {.guides = guides});
}

namespace {

// The canvas pixels a tilemap cel draws: the cells that show a tile.
void includeCells(IntBox& box, const Trace& cel, const ArtworkLayer& layer)
{
    // Dereferences optionals without a check, so drawsCells must have accepted this cel and layer
    // first.
    const int tw = *layer.tileWidth, th = *layer.tileHeight;
    const int gw = *cel.tilemapGridWidth, gh = *cel.tilemapGridHeight;
    const auto& grid = *cel.tilemapGrid;
    for (int r = 0; r < gh; ++r)
        for (int c = 0; c < gw; ++c) {
            const std::size_t at = std::size_t(r) * std::size_t(gw) + std::size_t(c);
            // A grid shorter than its stated size is read only as far as it goes, and index 0
            // counts as an empty cell.
            if (at >= grid.size() || tilemapCell::tileIndex(grid[at]) == 0) continue;
            box.include(std::int64_t(c) * tw, std::int64_t(r) * th);
            // The far corner is inclusive, hence the - 1: column 2 of 16 pixel tiles covers 32 to
            // 47.
            box.include(std::int64_t(c + 1) * tw - 1, std::int64_t(r + 1) * th - 1);
        }
}

bool drawsCells(const Trace& cel, const ArtworkLayer& layer)
{
    return layer.isTilemap && cel.tilemapGrid && cel.tilemapGridWidth && cel.tilemapGridHeight && layer.tileWidth
        && layer.tileHeight && *layer.tileWidth > 0 && *layer.tileHeight > 0;
}

} // namespace

std::optional<Rect> trimRect(const Artwork& artwork)
{
    const std::int64_t W = artwork.width, H = artwork.height;
    IntBox box;
    // What each frame shows, effects, tiles and texts drawn.
    EffectBakeCache bakes;
    // At least one frame is composited, even when the artwork lists none.
    const int frames = std::max<int>(int(artwork.frames.size()), 1);
    for (int f = 0; f < frames; ++f) {
        const std::vector<std::uint8_t> shown = compositeFrame(artwork, f, {}, &bakes);
        // A buffer too short for the canvas is skipped, as the loops below would read past its
        // end.
        if (shown.size() < std::size_t(W * H) * 4) continue;
        for (std::int64_t y = 0; y < H; ++y)
            for (std::int64_t x = 0; x < W; ++x)
                if (shown[std::size_t(y * W + x) * 4 + 3] != 0) box.include(x, y);
    }
    // The sides of the tile grids the rectangle must keep, and the cells,
    // kept whole.
    std::int64_t gridX = 1, gridY = 1;
    for (const Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            if (layer.isReference || layer.isGroup) continue;
            const Trace* cel = frame.trace(layer.id);
            if (!cel || !drawsCells(*cel, layer)) continue;
            IntBox cells;
            includeCells(cells, *cel, layer);
            if (cells.empty()) continue;
            box.include(cells.minX, cells.minY);
            box.include(cells.maxX, cells.maxY);
            // Layers with different tile sizes share the least common multiple: sides of 16 and 24
            // give 48. Capping it at the canvas width means that a step too large for the canvas
            // keeps the full width.
            gridX = std::min<std::int64_t>(std::lcm(gridX, std::int64_t(*layer.tileWidth)), W);
            gridY = std::min<std::int64_t>(std::lcm(gridY, std::int64_t(*layer.tileHeight)), H);
        }
    if (box.empty()) return std::nullopt;
    // Content off the canvas does not grow it; tile cells keep their grid,
    // so the rectangle starts and ends on it (or at the canvas edge).
    const std::int64_t x0 = std::max<std::int64_t>(box.minX, 0) / gridX * gridX;
    const std::int64_t y0 = std::max<std::int64_t>(box.minY, 0) / gridY * gridY;
    const std::int64_t x1 = std::min((box.maxX + gridX) / gridX * gridX, W);
    const std::int64_t y1 = std::min((box.maxY + gridY) / gridY * gridY, H);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    // Both ends are already clamped to the canvas, so a full-size rectangle can only be the canvas
    // itself, and there is nothing to trim.
    if (x1 - x0 == W && y1 - y0 == H) return std::nullopt;
    return Rect {{double(x0), double(y0)}, {double(x1 - x0), double(y1 - y0)}};
}

} // namespace ferno
