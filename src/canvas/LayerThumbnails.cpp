/*
 * Reduces what a layer shows on the canvas to a small RGBA picture and remembers it by content. A
 * row asks layerRowThumbnail, which picks the source (drawn text, tilemap, cel, or cel plus
 * floating piece); the background pass goes straight to layerThumbnail for plain cels. Those paths
 * meet in sampledThumbnail, which reads just the layer pixels it needs through a callback. The cel
 * and tilemap paths build a key, try the cache, then sample and store. The cache is the shared
 * state: its mutex covers lookups and stores but not the sampling, so two threads may make the
 * same picture at once.
 */
#include "canvas/LayerThumbnails.h"

#include "render/LayerStack.h"
#include "render/TextRasterCache.h"
#include "render/TilemapPixels.h"
#include "tools/transform/TransformTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ferno {

// Adding 95 before dividing rounds the step up, which keeps the longer side within 96. 96 gives
// step 1 and stays 96, 97 gives step 2 and becomes 48, and 200 x 50 gives step 3 and 66 x 16. For
// 960 x 4 the step is 10 and the short side would become 0, so it is held at 1. Negative sizes
// count as 0 and end as 1 x 1.
ThumbnailDimensions thumbnailDimensions(int width, int height)
{
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    const int step = std::max((std::max(w, h) + 95) / 96, 1);
    return {step, std::max(w / step, 1), std::max(h / step, 1)};
}

namespace {

// The source coordinate of destination coordinate d.
int sourceIndex(int src, int dst, int d)
{
    // The true ratio is used, not the whole step, so the samples spread over the full side: with
    // src 200 and dst 66 the last one, d = 65, reads 196, where a step of 3 would read 195. Both
    // sizes must be at least 1; the min keeps the result inside the source.
    return std::min(src - 1, int(std::trunc(double(src) / double(dst) * double(d))));
}

} // namespace

std::vector<std::uint8_t> nearestNeighborResize(
    std::span<const std::uint8_t> pixels, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1) return {};
    const std::size_t srcBytes = std::size_t(srcWidth) * std::size_t(srcHeight) * 4;
    // Only the bytes the source has are copied; the buffer starts zeroed, so a short source ends
    // in transparent pixels.
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        std::vector<std::uint8_t> same(srcBytes, 0);
        std::memcpy(same.data(), pixels.data(), std::min(srcBytes, pixels.size()));
        return same;
    }
    std::vector<std::uint8_t> out(std::size_t(dstWidth) * std::size_t(dstHeight) * 4, 0);
    // The column mapping is the same for all rows, so it is worked out once.
    std::vector<int> columns(std::size_t(dstWidth), 0);
    for (int x = 0; x < dstWidth; ++x) columns[std::size_t(x)] = sourceIndex(srcWidth, dstWidth, x);
    for (int y = 0; y < dstHeight; ++y) {
        const std::size_t row = std::size_t(sourceIndex(srcHeight, dstHeight, y)) * std::size_t(srcWidth);
        std::uint8_t* dst = out.data() + std::size_t(y) * std::size_t(dstWidth) * 4;
        for (int x = 0; x < dstWidth; ++x, dst += 4) {
            const std::size_t at = (row + std::size_t(columns[std::size_t(x)])) * 4;
            // A pixel whose four bytes are not all present keeps its zeros.
            if (at + 4 <= pixels.size()) std::memcpy(dst, pixels.data() + at, 4);
        }
    }
    return out;
}

// Takes in the same fields as the key's operator==. A collision costs only time, since the map
// still compares whole keys.
std::size_t LayerThumbnailKeyHash::operator()(const LayerThumbnailKey& key) const
{
    std::uint64_t h = key.bufferId * 0x9E3779B97F4A7C15ull;
    const auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(key.generation);
    // Each int passes through uint32 first, so a negative offset cannot sign-extend into the other
    // half: (-1, 2) packs to 0xFFFFFFFF00000002.
    mix(std::uint64_t(std::uint32_t(key.offsetX)) << 32 | std::uint32_t(key.offsetY));
    mix(std::uint64_t(std::uint32_t(key.layerWidth)) << 32 | std::uint32_t(key.layerHeight));
    mix(key.tilemapContent);
    return std::size_t(h);
}

LayerThumbnailCache& LayerThumbnailCache::shared()
{
    // Built on the first call; the language makes that first call thread-safe.
    static LayerThumbnailCache cache;
    return cache;
}

// A lookup reorders the list, so it needs the lock as much as a store does. The splice relinks the
// node without moving it, which leaves the iterators in index_ valid. The caller gets a copy that
// shares the pixels, so a later eviction does not take them away.
std::optional<LayerThumbnail> LayerThumbnailCache::find(const LayerThumbnailKey& key)
{
    const std::lock_guard lock(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->second;
}

void LayerThumbnailCache::store(const LayerThumbnailKey& key, LayerThumbnail thumbnail)
{
    const std::lock_guard lock(mutex_);
    // The key can be present already when two threads missed it together. Replacing in place keeps
    // one list node per key, which the index relies on.
    if (const auto it = index_.find(key); it != index_.end()) {
        it->second->second = std::move(thumbnail);
        entries_.splice(entries_.begin(), entries_, it->second);
        return;
    }
    entries_.emplace_front(key, std::move(thumbnail));
    index_.emplace(key, entries_.begin());
    // The index entry goes first because its key is read from the node that pop_back destroys. One
    // entry is added per call, so at most one is dropped.
    while (entries_.size() > capacity) {
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

std::size_t LayerThumbnailCache::size() const
{
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

// Unlike find, this leaves the order of use as it is.
bool LayerThumbnailCache::contains(const LayerThumbnailKey& key) const
{
    const std::lock_guard lock(mutex_);
    return index_.count(key) != 0;
}

void LayerThumbnailCache::clear()
{
    const std::lock_guard lock(mutex_);
    index_.clear();
    entries_.clear();
}

// Positions that give the same whole-pixel offsets share an entry, and the sampling uses these
// same offsets. tilemapContent stays 0 here; the tilemap path fills it in.
LayerThumbnailKey layerThumbnailKey(const Trace& cel, int layerWidth, int layerHeight)
{
    return {cel.image.bufferId(), cel.image.generation(), celPixelOffset(cel.position.x),
        celPixelOffset(cel.position.y), layerWidth, layerHeight};
}

namespace {

// The thumbnail of a layer of width x height: each thumbnail pixel takes
// pixelAt(x, y) of the layer pixel under it (packed RGBA).
template <class PixelAt> LayerThumbnail sampledThumbnail(int width, int height, PixelAt pixelAt)
{
    // Callers pass sizes of at least 1; with 0, sourceIndex would return -1. However large the
    // layer, pixelAt runs at most 96 x 96 = 9216 times.
    const ThumbnailDimensions size = thumbnailDimensions(width, height);
    std::vector<std::uint8_t> out(std::size_t(size.width) * std::size_t(size.height) * 4, 0);
    std::vector<int> columns(std::size_t(size.width), 0);
    for (int x = 0; x < size.width; ++x) columns[std::size_t(x)] = sourceIndex(width, size.width, x);
    for (int y = 0; y < size.height; ++y) {
        const int ly = sourceIndex(height, size.height, y);
        std::uint8_t* dst = out.data() + std::size_t(y) * std::size_t(size.width) * 4;
        for (int x = 0; x < size.width; ++x) {
            const std::uint32_t p = pixelAt(columns[std::size_t(x)], ly);
            // Red sits in the lowest byte: 0xFF0000FF is written as 255, 0, 0, 255. Shifting gives
            // the same bytes whatever the machine's byte order.
            dst[std::size_t(x) * 4 + 0] = std::uint8_t(p & 255);
            dst[std::size_t(x) * 4 + 1] = std::uint8_t((p >> 8) & 255);
            dst[std::size_t(x) * 4 + 2] = std::uint8_t((p >> 16) & 255);
            dst[std::size_t(x) * 4 + 3] = std::uint8_t(p >> 24);
        }
    }
    return {size.width, size.height, std::make_shared<const std::vector<std::uint8_t>>(std::move(out))};
}

LayerThumbnail transparentThumbnail(int width, int height)
{
    const ThumbnailDimensions size = thumbnailDimensions(width, height);
    const std::size_t bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
    return {size.width, size.height, std::make_shared<const std::vector<std::uint8_t>>(bytes, 0)};
}

// What a tilemap layer's cel draws with, as the compositor reads it.
struct TilemapSource {
    // The pointers lead into the cel and the artwork's tileset, so a source must not outlive them
    // or be kept across an edit.
    const std::vector<std::uint32_t>* grid = nullptr;
    int gridWidth = 0;
    int gridHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    const std::vector<PixelBuffer>* tiles = nullptr;
};

// None when the compositor draws nothing of the cel (no grid, no tileset).
std::optional<TilemapSource> tilemapSource(const Artwork& artwork, const ArtworkLayer& layer, const Trace& cel)
{
    if (!cel.tilemapGrid || !layer.tilesetID) return std::nullopt;
    const auto tileset = std::ranges::find(artwork.tilesets, *layer.tilesetID, &Tileset::id);
    if (tileset == artwork.tilesets.end()) return std::nullopt;
    // Missing sizes become 0 and are then turned away by the check below, together with zero and
    // negative ones.
    TilemapSource source {&*cel.tilemapGrid, cel.tilemapGridWidth.value_or(0), cel.tilemapGridHeight.value_or(0),
        layer.tileWidth.value_or(0), layer.tileHeight.value_or(0), &tileset->tiles};
    if (source.gridWidth < 1 || source.gridHeight < 1 || source.tileWidth < 1 || source.tileHeight < 1)
        return std::nullopt;
    return source;
}

// Names what a tilemap shows: its cells and the pictures of its tiles. Grid
// and tileset counters are not enough: they start again on every open and
// two undone edits can reach the same count with different content.
std::uint64_t tilemapContentKey(const TilemapSource& source)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    // The sizes are mixed in so that the same cells laid out as 2 x 8 and as 4 x 4 get different
    // keys.
    mix(std::uint64_t(std::uint32_t(source.gridWidth)) << 32 | std::uint32_t(source.gridHeight));
    mix(std::uint64_t(std::uint32_t(source.tileWidth)) << 32 | std::uint32_t(source.tileHeight));
    // This walks the whole grid and tile list on each call, even when the thumbnail turns out to
    // be cached. Multiplying after each xor makes the order of the cells count.
    for (const std::uint32_t cell : *source.grid) mix(cell);
    for (const PixelBuffer& tile : *source.tiles) {
        mix(tile.bufferId());
        mix(tile.generation());
    }
    // 0 names "no tilemap".
    return h ? h : 1;
}

} // namespace

LayerThumbnail layerThumbnail(const Trace* cel, int layerWidth, int layerHeight, LayerThumbnailCache& cache)
{
    const int width = std::max(layerWidth, 1);
    const int height = std::max(layerHeight, 1);
    // Without a cel there is no buffer to build a key from, so the blank picture is made anew and
    // not cached.
    if (!cel) return transparentThumbnail(width, height);

    const LayerThumbnailKey key = layerThumbnailKey(*cel, width, height);
    if (std::optional<LayerThumbnail> cached = cache.find(key)) return *cached;

    // Sample the cel's own picture through its place in the layer, pixel by
    // pixel, so a cel smaller than the layer (or moved) is read within its
    // bounds and a tiled picture is not flattened for the thumbnail.
    const PixelBuffer& image = cel->image;
    LayerThumbnail made = sampledThumbnail(width, height, [&](int lx, int ly) -> std::uint32_t {
        // From layer to cel coordinates: with the cel at offset 10, layer x 12 reads cel x 2, and
        // layer x 4 gives -6, outside the cel and so transparent.
        const int cx = lx - key.offsetX, cy = ly - key.offsetY;
        if (cx < 0 || cy < 0 || cx >= image.width() || cy >= image.height()) return 0;
        return image.pixel(cx, cy);
    });
    cache.store(key, made);
    return made;
}

LayerThumbnail tilemapLayerThumbnail(const Artwork& artwork, const ArtworkLayer& layer, const Trace* cel,
    int layerWidth, int layerHeight, LayerThumbnailCache& cache)
{
    const int width = std::max(layerWidth, 1);
    const int height = std::max(layerHeight, 1);
    const std::optional<TilemapSource> source = cel ? tilemapSource(artwork, layer, *cel) : std::nullopt;
    if (!source) return transparentThumbnail(width, height);

    LayerThumbnailKey key = layerThumbnailKey(*cel, width, height);
    // Must be set before the lookup, or the tilemap would be looked up under the key of the cel's
    // own picture.
    key.tilemapContent = tilemapContentKey(*source);
    if (std::optional<LayerThumbnail> cached = cache.find(key)) return *cached;
    LayerThumbnail made = sampledThumbnail(width, height, [&](int lx, int ly) {
        // Widened to 64 bits so that a far-off cel cannot overflow the subtraction.
        return tilemapPixel(*source->grid, source->gridWidth, source->gridHeight, source->tileWidth, source->tileHeight,
            *source->tiles, std::int64_t(lx) - key.offsetX, std::int64_t(ly) - key.offsetY);
    });
    cache.store(key, made);
    return made;
}

void renderLayerThumbnailsInBackground(BackgroundWorker& worker, const Artwork& artwork, LayerThumbnailCache& cache)
{
    const int f = artwork.activeFrameIndex;
    if (f < 0 || std::size_t(f) >= artwork.frames.size()) return;
    std::vector<Trace> cels;
    for (const ArtworkLayer& layer : artwork.layers) {
        // Tilemaps are drawn from their tileset: their rows make them.
        if (layer.isGroup || drawnText(layer) || layer.isTilemap) continue;
        // Copied, so the worker never reads the artwork, which may change meanwhile.
        if (const Trace* cel = artwork.frames[std::size_t(f)].trace(layer.id)) cels.push_back(*cel);
    }
    if (cels.empty()) return;
    // Uses the artwork's size, as layerRowThumbnail does; with the layer's own size the keys could
    // differ and the rows would miss these entries.
    worker.submit([cels = std::move(cels), width = artwork.width, height = artwork.height, &cache] {
        for (const Trace& cel : cels) layerThumbnail(&cel, width, height, cache);
    });
}

// The order of the cases matters: text is settled before a cel is looked up, and the plain cel is
// the last resort. layerIndex must be a valid index, as it is not checked here.
LayerThumbnail layerRowThumbnail(
    const Artwork& artwork, int layerIndex, LayerThumbnailCache& cache, const TransformTool* transform)
{
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    if (const TextContent* text = drawnText(layer)) {
        // The text's picture stands in for a cel at its place on the canvas.
        TextLayerPicture picture = TextRasterCache::shared().picture(layer.id, *text, artwork.width, artwork.height);
        Trace cel;
        cel.image = std::move(picture.buffer);
        cel.position = {double(picture.origin.x), double(picture.origin.y)};
        return layerThumbnail(&cel, artwork.width, artwork.height, cache);
    }
    const int f = artwork.activeFrameIndex;
    // A frame index out of range is treated like a missing cel and ends in a transparent picture.
    const Trace* cel
        = f >= 0 && std::size_t(f) < artwork.frames.size() ? artwork.frames[std::size_t(f)].trace(layer.id) : nullptr;
    // The thumbnail shows the canvas: a layer of another size (a pasted
    // picture) shows its cel where it lies there, not from the corner.
    if (layer.isTilemap && layer.tilesetID)
        return tilemapLayerThumbnail(artwork, layer, cel, artwork.width, artwork.height, cache);
    if (transform && transform->isActive() && transform->layerIndex == layerIndex) {
        // The lifted piece is out of the cel until the transform lands: laid
        // back over it where the canvas shows it, the row shows no hole.
        if (const std::optional<TransformTool::PreviewPiece> piece = transform->previewPiece()) {
            const int width = std::max(artwork.width, 1);
            const int height = std::max(artwork.height, 1);
            // Only the offsets are used, not the cache; without a cel they are 0.
            const LayerThumbnailKey key = cel ? layerThumbnailKey(*cel, width, height) : LayerThumbnailKey {};
            const RgbaImage& image = piece->image;
            return sampledThumbnail(width, height, [&](int lx, int ly) -> std::uint32_t {
                const int cx = lx - key.offsetX, cy = ly - key.offsetY;
                const std::uint32_t under
                    = cel && cx >= 0 && cy >= 0 && cx < cel->image.width() && cy < cel->image.height()
                    ? cel->image.pixel(cx, cy)
                    : 0;
                // The piece's left and top count from the cel's corner, not the canvas: with the
                // cel at 10 and left 3, layer x 15 is cel x 5 and piece x 2.
                const int px = cx - piece->left, py = cy - piece->top;
                if (px < 0 || py < 0 || px >= image.width || py >= image.height) return under;
                const std::uint8_t* o = image.pixels.data() + std::size_t(py) * image.rowBytes() + std::size_t(px) * 4;
                return PixelColor::composited(PixelColor {o[0], o[1], o[2], o[3]}, PixelColor::fromPacked(under))
                    .packed();
            });
        }
    }
    return layerThumbnail(cel, artwork.width, artwork.height, cache);
}

} // namespace ferno
