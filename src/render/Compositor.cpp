#include "render/Compositor.h"

#include "base/AllocationFaults.h"
#include "model/Trace.h"
#include "render/LayerBlend.h"
#include "render/ParallelRows.h"
#include "render/TilemapPixels.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ferno {

namespace {

constexpr int tileSize = PixelTile::size;
// Spans up to this many pixels are gathered from their tiles into one run.
constexpr std::int64_t gatheredWidth = 1024;

// Per band scratch rows, made once per band and reused for every row.
struct Scratch {
    std::vector<std::uint8_t> coverage;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> region; // a small region's rows, side by side
    std::vector<const std::uint8_t*> tileRows; // a layer's tile rows for them
    std::vector<layerblend::TiledRow> runs;
};

// The mask's alpha over canvas columns [x0, x1) of row y (0 outside its picture).
void fillCoverage(const LayerStackEntry& mask, int y, int x0, int x1, std::uint8_t* out)
{
    std::memset(out, 0, std::size_t(x1 - x0));
    const PixelBuffer& b = mask.buffer;
    const std::int64_t my = std::int64_t(y) - mask.offsetY;
    if (my < 0 || my >= b.height()) return;
    const std::int64_t from = std::max<std::int64_t>(x0, std::int64_t(mask.offsetX));
    const std::int64_t to = std::min<std::int64_t>(x1, std::int64_t(mask.offsetX) + b.width());
    if (from >= to) return;
    // From the tiles, like the layers: a stack buffer need not have its flat array built.
    const auto& tiles = b.tiles();
    const std::size_t tileRow = std::size_t(my / tileSize) * std::size_t(b.tilesAcross());
    const int rowInTile = int(my % tileSize);
    const std::int64_t la = from - mask.offsetX, lb = to - mask.offsetX;
    for (std::int64_t tx = la / tileSize; tx * tileSize < lb; ++tx) {
        const PixelTile& tile = tiles[tileRow + std::size_t(tx)];
        if (tile.isEmpty()) continue; // an empty tile covers nothing
        const std::int64_t begin = std::max(la, tx * tileSize), end = std::min(lb, (tx + 1) * tileSize);
        const std::uint8_t* s = tile.row(rowInTile) + std::size_t(begin - tx * tileSize) * 4 + 3;
        std::uint8_t* o = out + (begin + mask.offsetX - x0);
        for (std::int64_t x = begin; x < end; ++x, s += 4) *o++ = *s;
    }
}

// The tilemap's pixels over canvas columns [x0, x1) of row y.
void fillTilemapRow(const LayerStackEntry& e, const TilesetTiles& tiles, int y, int x0, int x1, std::uint8_t* out)
{
    std::memset(out, 0, std::size_t(x1 - x0) * 4);
    const int tw = e.tileWidth, th = e.tileHeight;
    const std::int64_t ly = std::int64_t(y) - e.offsetY;
    if (ly < 0) return;
    const std::int64_t cy = ly / th;
    if (cy >= e.gridHeight) return;
    const int r = int(ly % th);
    const std::uint32_t* grid = e.tilemapGrid->data() + std::size_t(cy) * std::size_t(e.gridWidth);
    for (int x = x0; x < x1; ++x) {
        const std::int64_t lx = std::int64_t(x) - e.offsetX;
        if (lx < 0) continue;
        const std::int64_t cx = lx / tw;
        if (cx >= e.gridWidth) break;
        const std::uint32_t cell = grid[cx];
        const std::uint32_t index = tilemapCell::tileIndex(cell);
        if (index == 0 || index >= tiles.tiles.size()) continue;
        const auto [sx, sy] = tileSourcePixel(cell, int(lx % tw), r, tw, th);
        const PixelBuffer& tile = tiles.tiles[index];
        if (sx < 0 || sy < 0 || sx >= tile.width() || sy >= tile.height()) continue;
        std::memcpy(out + std::size_t(x - x0) * 4,
            tile.pixels().data() + (std::size_t(sy) * std::size_t(tile.width()) + std::size_t(sx)) * 4, 4);
    }
}

bool drawableTilemap(const LayerStack& stack, const LayerStackEntry& e, const TilesetTiles** tiles)
{
    if (!e.tilemapGrid || e.tileWidth < 1 || e.tileHeight < 1 || e.gridWidth < 1 || e.gridHeight < 1) return false;
    if (e.tilemapGrid->size() / std::size_t(e.gridWidth) < std::size_t(e.gridHeight)) return false;
    const auto it = stack.tilesets.find(*e.tilesetID);
    if (it == stack.tilesets.end()) return false;
    *tiles = &it->second;
    return true;
}

// Row rowInTile of the tiles [tileRow, tileRow + count); an empty tile's
// row reads as zeros. A tile at the picture's right edge holds fewer than
// 64 pixels a row; the runs read none past the picture.
void tileRows(const std::vector<PixelTile>& tiles, std::size_t tileRow, std::size_t count, int rowInTile,
    const std::uint8_t** out)
{
    static const std::uint8_t emptyRow[PixelTile::fullRowBytes] = {};
    for (std::size_t t = 0; t < count; ++t) {
        const PixelTile& tile = tiles[tileRow + t];
        out[t] = tile.hasPixels() ? tile.row(rowInTile) : emptyRow;
    }
}

// count pixels at out of the background colour.
void fillBackground(std::uint8_t* out, int count, std::uint32_t background)
{
    if (background == 0)
        std::memset(out, 0, std::size_t(count) * 4);
    else
        for (int x = 0; x < count; ++x) std::memcpy(out + std::size_t(x) * 4, &background, 4);
}

// One layer over canvas columns [x0, x1) of row y; row holds the row's
// pixels from canvas column originX on.
void compositeEntryRow(const LayerStack& stack, const LayerStackEntry& e, BlendMode mode, const LayerStackEntry* mask,
    const layerblend::LayerOpacity& opacity, int y, int x0, int x1, std::uint8_t* row, int originX, Scratch& scratch)
{
    const auto at = [&](std::int64_t cx) { return row + std::size_t(cx - originX) * 4; };
    std::uint8_t* coverage = nullptr;
    if (e.isTilemap()) {
        const TilesetTiles* tiles = nullptr;
        if (!drawableTilemap(stack, e, &tiles)) return;
        fillTilemapRow(e, *tiles, y, x0, x1, scratch.pixels.data());
        if (mask) fillCoverage(*mask, y, x0, x1, coverage = scratch.coverage.data());
        layerblend::blendRun(mode, scratch.pixels.data(), coverage, at(x0), x1 - x0, opacity);
        return;
    }
    const PixelBuffer& b = e.buffer;
    const std::int64_t ly = std::int64_t(y) - e.offsetY;
    if (ly < 0 || ly >= b.height()) return;
    // Layer columns that land inside [x0, x1).
    const std::int64_t la = std::max<std::int64_t>(0, std::int64_t(x0) - e.offsetX);
    const std::int64_t lb = std::min<std::int64_t>(b.width(), std::int64_t(x1) - e.offsetX);
    if (la >= lb) return;
    if (mask) fillCoverage(*mask, y, x0, x1, scratch.coverage.data());
    const auto& tiles = b.tiles();
    const std::size_t across = std::size_t(b.tilesAcross());
    const std::size_t tileRow = std::size_t(ly / tileSize) * across;
    const int rowInTile = int(ly % tileSize);
    if (lb - la <= gatheredWidth && la / tileSize != (lb - 1) / tileSize) {
        // A short span across tile edges (a stroke's rectangle) is one run:
        // the lanes take whole groups, and each piece would end in a group
        // of its own.
        static_assert(tileSize == layerblend::tiledRowPixels);
        const std::uint8_t* rows[gatheredWidth / tileSize + 2];
        const std::int64_t firstTile = la / tileSize;
        tileRows(
            tiles, tileRow + std::size_t(firstTile), std::size_t((lb - 1) / tileSize - firstTile + 1), rowInTile, rows);
        const std::int64_t cx = la + e.offsetX;
        if (mask) coverage = scratch.coverage.data() + (cx - x0);
        layerblend::blendRun(
            mode, layerblend::TiledRow {rows, int(la % tileSize)}, coverage, at(cx), int(lb - la), opacity);
        return;
    }
    for (std::int64_t tx = la / tileSize; tx * tileSize < lb; ++tx) {
        const PixelTile& tile = tiles[tileRow + std::size_t(tx)];
        if (tile.isEmpty()) continue;
        const std::int64_t from = std::max(la, tx * tileSize);
        const std::int64_t to = std::min(lb, (tx + 1) * tileSize);
        const std::uint8_t* s = tile.row(rowInTile) + std::size_t(from - tx * tileSize) * 4;
        const std::int64_t cx = from + e.offsetX;
        if (mask) coverage = scratch.coverage.data() + (cx - x0);
        layerblend::blendRun(mode, s, coverage, at(cx), int(to - from), opacity);
    }
}

// What each layer needs, found once rather than per row.
struct Step {
    const LayerStackEntry* entry;
    const LayerStackEntry* mask;
    BlendMode mode;
    layerblend::LayerOpacity opacity;
};

// Narrow regions through several layers (a stroke's rectangle, a small
// canvas) go a layer at a time through a copy of some rows side by side, at
// most compactPixels: each plain layer is then one call for all the rows,
// and the copy stays in the first-level cache where the canvas's own rows,
// a whole row apart, would push each other out. Wider rows or fewer layers
// would spend more on the copy than the calls it saves.
constexpr int compactPixels = 4096;
constexpr int compactWidth = 256;
constexpr std::size_t compactLayers = 4;

// Rows [y, y + rows) of columns [x0, x1) through the steps, the region
// first filled with the background (below the first step) or copied from
// the canvas (above it), written back at the end.
void compositeCompactRows(const LayerStack& stack, const std::vector<Step>& steps, int y, int rows, int x0, int x1,
    std::uint8_t* canvas, int canvasWidth, std::uint32_t background, bool fromBackground, Scratch& scratch)
{
    const int span = x1 - x0;
    const std::size_t rowBytes = std::size_t(span) * 4;
    scratch.region.resize(rowBytes * std::size_t(rows));
    std::uint8_t* region = scratch.region.data();
    const auto canvasRow
        = [&](int r) { return canvas + (std::size_t(y + r) * std::size_t(canvasWidth) + std::size_t(x0)) * 4; };
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* to = region + rowBytes * std::size_t(r);
        if (fromBackground)
            fillBackground(to, span, background);
        else
            std::memcpy(to, canvasRow(r), rowBytes);
    }
    for (const Step& step : steps) {
        const LayerStackEntry& e = *step.entry;
        if (e.isTilemap() || step.mask) {
            for (int r = 0; r < rows; ++r)
                compositeEntryRow(stack, e, step.mode, step.mask, step.opacity, y + r, x0, x1,
                    region + rowBytes * std::size_t(r), x0, scratch);
            continue;
        }
        const PixelBuffer& b = e.buffer;
        // The layer's columns inside [x0, x1) and its rows inside the region.
        const std::int64_t la = std::max<std::int64_t>(0, std::int64_t(x0) - e.offsetX);
        const std::int64_t lb = std::min<std::int64_t>(b.width(), std::int64_t(x1) - e.offsetX);
        const std::int64_t ra = std::max<std::int64_t>(0, std::int64_t(e.offsetY) - y);
        const std::int64_t rb = std::min<std::int64_t>(rows, std::int64_t(b.height()) + e.offsetY - y);
        if (la >= lb || ra >= rb) continue;
        const std::int64_t firstTile = la / tileSize;
        const std::size_t across = std::size_t((lb - 1) / tileSize - firstTile + 1);
        const auto& tiles = b.tiles();
        const std::size_t tilesAcross = std::size_t(b.tilesAcross());
        scratch.tileRows.resize(across * std::size_t(rb - ra));
        scratch.runs.resize(std::size_t(rb - ra));
        for (std::int64_t r = ra; r < rb; ++r) {
            const std::int64_t ly = y + r - e.offsetY;
            const std::size_t tileRow = std::size_t(ly / tileSize) * tilesAcross + std::size_t(firstTile);
            const int rowInTile = int(ly % tileSize);
            const std::uint8_t** pointers = scratch.tileRows.data() + across * std::size_t(r - ra);
            tileRows(tiles, tileRow, across, rowInTile, pointers);
            scratch.runs[std::size_t(r - ra)] = layerblend::TiledRow {pointers, int(la % tileSize)};
        }
        layerblend::blendRows(step.mode, scratch.runs.data(), int(rb - ra),
            region + rowBytes * std::size_t(ra) + std::size_t(la + e.offsetX - x0) * 4, std::ptrdiff_t(rowBytes),
            int(lb - la), step.opacity);
    }
    for (int r = 0; r < rows; ++r) std::memcpy(canvasRow(r), region + rowBytes * std::size_t(r), rowBytes);
}

bool composited(const LayerStackEntry& e, const CompositeOptions& options)
{
    return e.isVisible && e.opacity > 0.0 && !e.isMask && !e.isReference && (!e.isOnionSkin || options.drawOnionSkins);
}

bool onCanvas(const LayerStack& stack, int x, int y)
{
    return x >= 0 && y >= 0 && x < stack.width && y < stack.height;
}

// What compositeRegion passes to compositeEntryRow for an entry it draws.
Step stepOf(const LayerStack& stack, const LayerStackEntry& e)
{
    if (e.isReference || e.isOnionSkin) return {&e, nullptr, BlendMode::normal, layerblend::LayerOpacity(e.opacity)};
    return {&e, stack.maskOf(e), e.blendMode, layerblend::LayerOpacity(e.opacity)};
}

} // namespace

std::vector<const LayerStackEntry*> compositeStepEntries(const LayerStack& stack, const CompositeOptions& options)
{
    std::vector<const LayerStackEntry*> out;
    for (const auto& e : stack.entries)
        if (composited(e, options)) out.push_back(&e);
    if (options.drawReferenceLayers)
        for (const auto& e : stack.entries)
            if (e.isReference && e.isVisible && e.opacity > 0.0) out.push_back(&e);
    return out;
}

void compositeRegion(
    const LayerStack& stack, const PixelRect& region, std::span<std::uint8_t> canvas, const CompositeOptions& options)
{
    compositeRegionSteps(stack, region, canvas, 0, std::numeric_limits<std::size_t>::max(), options);
}

void compositeRegionSteps(const LayerStack& stack, const PixelRect& region, std::span<std::uint8_t> canvas,
    std::size_t firstStep, std::size_t endStep, const CompositeOptions& options)
{
    const int w = stack.width, h = stack.height;
    if (w < 1 || h < 1 || canvas.size() / 4 / std::size_t(w) < std::size_t(h)) return;
    const int x0 = std::max(region.minX, 0), y0 = std::max(region.minY, 0);
    const int x1 = std::min<std::int64_t>(std::int64_t(region.maxX) + 1, w);
    const int y1 = std::min<std::int64_t>(std::int64_t(region.maxY) + 1, h);
    if (region.isEmpty() || x0 >= x1 || y0 >= y1) return;

    std::vector<Step> steps;
    {
        const std::vector<const LayerStackEntry*> drawn = compositeStepEntries(stack, options);
        endStep = std::min(endStep, drawn.size());
        for (std::size_t i = std::min(firstStep, endStep); i < endStep; ++i) steps.push_back(stepOf(stack, *drawn[i]));
    }

    std::uint32_t background;
    std::memcpy(&background, options.background.data(), 4);
    const int span = x1 - x0;
    std::uint8_t* base = canvas.data();
    // Bands of some 32 thousand pixel blends (some 40 microseconds): a
    // stroke's rectangle through many layers is shared out too, while a
    // region of less than two bands runs on the calling thread alone, where
    // waking helpers would cost more than it saves.
    const std::int64_t rowWork = std::int64_t(span) * std::int64_t(std::max<std::size_t>(steps.size(), 1));
    const int minRows = int(std::clamp<std::int64_t>(32768 / rowWork, 1, 1 << 20));
    parallelRows(y1 - y0, minRows, [&](int begin, int end) {
        // Kept per thread, so a small region allocates nothing.
        thread_local Scratch scratch;
        if (scratch.coverage.size() < std::size_t(span)) {
            scratch.coverage.resize(std::size_t(span));
            scratch.pixels.resize(std::size_t(span) * 4);
        }
        if (span <= compactWidth && steps.size() >= compactLayers) {
            const int chunk = std::max(1, compactPixels / span);
            for (int r = begin; r < end; r += chunk)
                compositeCompactRows(stack, steps, y0 + r, std::min(chunk, end - r), x0, x1, base, w, background,
                    firstStep == 0, scratch);
            return;
        }
        for (int y = y0 + begin; y < y0 + end; ++y) {
            std::uint8_t* row = base + std::size_t(y) * std::size_t(w) * 4;
            // Above the first step the row already holds the steps below.
            if (firstStep == 0) fillBackground(row + std::size_t(x0) * 4, span, background);
            for (const Step& step : steps)
                compositeEntryRow(stack, *step.entry, step.mode, step.mask, step.opacity, y, x0, x1, row, 0, scratch);
        }
    });
}

std::array<std::uint8_t, 4> compositePixel(const LayerStack& stack, int x, int y, const CompositeOptions& options)
{
    std::array<std::uint8_t, 4> out {0, 0, 0, 0};
    if (!onCanvas(stack, x, y)) return out;
    out = options.background;
    thread_local Scratch scratch;
    if (scratch.coverage.empty()) {
        scratch.coverage.resize(1);
        scratch.pixels.resize(4);
    }
    for (const LayerStackEntry* e : compositeStepEntries(stack, options)) {
        const Step step = stepOf(stack, *e);
        compositeEntryRow(stack, *e, step.mode, step.mask, step.opacity, y, x, x + 1, out.data(), x, scratch);
    }
    return out;
}

std::array<std::uint8_t, 4> entryPixel(const LayerStack& stack, const LayerStackEntry& e, int x, int y)
{
    std::array<std::uint8_t, 4> out {0, 0, 0, 0};
    if (e.isTilemap()) {
        const TilesetTiles* tiles = nullptr;
        if (drawableTilemap(stack, e, &tiles)) fillTilemapRow(e, *tiles, y, x, x + 1, out.data());
        return out;
    }
    const PixelBuffer& b = e.buffer;
    const std::int64_t lx = std::int64_t(x) - e.offsetX, ly = std::int64_t(y) - e.offsetY;
    if (lx < 0 || ly < 0 || lx >= b.width() || ly >= b.height()) return out;
    // From the tiles, as the compositor reads them: a stack buffer need not
    // have its flat array built.
    const std::uint32_t packed = PixelBuffer::pixelOfTile(
        b.tiles()[std::size_t(ly / tileSize) * std::size_t(b.tilesAcross()) + std::size_t(lx / tileSize)], int(lx),
        int(ly));
    std::memcpy(out.data(), &packed, 4);
    return out;
}

std::vector<const LayerStackEntry*> entriesPaintingAt(
    const LayerStack& stack, int x, int y, std::size_t maxCount, const CompositeOptions& options)
{
    std::vector<const LayerStackEntry*> out;
    if (!onCanvas(stack, x, y)) return out;
    const std::vector<const LayerStackEntry*> drawn = compositeStepEntries(stack, options);
    for (auto it = drawn.rbegin(); it != drawn.rend() && out.size() < maxCount; ++it) {
        const Step step = stepOf(stack, **it);
        if (entryPixel(stack, **it, x, y)[3] == 0) continue;
        if (step.mask) {
            std::uint8_t coverage = 0;
            fillCoverage(*step.mask, y, x, x + 1, &coverage);
            if (coverage == 0) continue;
        }
        out.push_back(*it);
    }
    return out;
}

std::vector<std::uint8_t> compositeStack(const LayerStack& stack, const CompositeOptions& options)
{
    if (stack.width < 1 || stack.height < 1) return {};
    const std::size_t bytes = PixelBuffer::byteCount(stack.width, stack.height);
    allocationFaults::check(bytes);
    std::vector<std::uint8_t> canvas(bytes);
    compositeRegion(stack, PixelRect {0, 0, stack.width - 1, stack.height - 1}, canvas, options);
    return canvas;
}

std::vector<std::uint8_t> compositeFrame(
    const Artwork& artwork, int frameIndex, const CompositeOptions& options, EffectBakeCache* bakes)
{
    return compositeStack(buildLayerStack(artwork, frameIndex, bakes), options);
}

} // namespace ferno
