#include "canvas/LayerThumbnails.h"

#include "render/LayerStack.h"
#include "render/TextRasterCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ferno {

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
    return std::min(src - 1, int(std::trunc(double(src) / double(dst) * double(d))));
}

} // namespace

std::vector<std::uint8_t> nearestNeighborResize(
    std::span<const std::uint8_t> pixels, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1) return {};
    const std::size_t srcBytes = std::size_t(srcWidth) * std::size_t(srcHeight) * 4;
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        std::vector<std::uint8_t> same(srcBytes, 0);
        std::memcpy(same.data(), pixels.data(), std::min(srcBytes, pixels.size()));
        return same;
    }
    std::vector<std::uint8_t> out(std::size_t(dstWidth) * std::size_t(dstHeight) * 4, 0);
    std::vector<int> columns(std::size_t(dstWidth), 0);
    for (int x = 0; x < dstWidth; ++x) columns[std::size_t(x)] = sourceIndex(srcWidth, dstWidth, x);
    for (int y = 0; y < dstHeight; ++y) {
        const std::size_t row = std::size_t(sourceIndex(srcHeight, dstHeight, y)) * std::size_t(srcWidth);
        std::uint8_t* dst = out.data() + std::size_t(y) * std::size_t(dstWidth) * 4;
        for (int x = 0; x < dstWidth; ++x, dst += 4) {
            const std::size_t at = (row + std::size_t(columns[std::size_t(x)])) * 4;
            if (at + 4 <= pixels.size()) std::memcpy(dst, pixels.data() + at, 4);
        }
    }
    return out;
}

std::size_t LayerThumbnailKeyHash::operator()(const LayerThumbnailKey& key) const
{
    std::uint64_t h = key.bufferId * 0x9E3779B97F4A7C15ull;
    const auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(key.generation);
    mix(std::uint64_t(std::uint32_t(key.offsetX)) << 32 | std::uint32_t(key.offsetY));
    mix(std::uint64_t(std::uint32_t(key.layerWidth)) << 32 | std::uint32_t(key.layerHeight));
    return std::size_t(h);
}

LayerThumbnailCache& LayerThumbnailCache::shared()
{
    static LayerThumbnailCache cache;
    return cache;
}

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
    if (const auto it = index_.find(key); it != index_.end()) {
        it->second->second = std::move(thumbnail);
        entries_.splice(entries_.begin(), entries_, it->second);
        return;
    }
    entries_.emplace_front(key, std::move(thumbnail));
    index_.emplace(key, entries_.begin());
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

LayerThumbnailKey layerThumbnailKey(const Trace& cel, int layerWidth, int layerHeight)
{
    return {cel.image.bufferId(), cel.image.generation(), celPixelOffset(cel.position.x),
        celPixelOffset(cel.position.y), layerWidth, layerHeight};
}

LayerThumbnail layerThumbnail(const Trace* cel, int layerWidth, int layerHeight, LayerThumbnailCache& cache)
{
    const int width = std::max(layerWidth, 1);
    const int height = std::max(layerHeight, 1);
    const ThumbnailDimensions size = thumbnailDimensions(width, height);
    const std::size_t bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
    if (!cel) return {size.width, size.height, std::make_shared<const std::vector<std::uint8_t>>(bytes, 0)};

    const LayerThumbnailKey key = layerThumbnailKey(*cel, width, height);
    if (std::optional<LayerThumbnail> cached = cache.find(key)) return *cached;

    // Sample the cel's own picture through its place in the layer, pixel by
    // pixel, so a cel smaller than the layer (or moved) is read within its
    // bounds and a tiled picture is not flattened for the thumbnail.
    const PixelBuffer& image = cel->image;
    std::vector<std::uint8_t> out(bytes, 0);
    std::vector<int> columns(std::size_t(size.width), 0);
    for (int x = 0; x < size.width; ++x) columns[std::size_t(x)] = sourceIndex(width, size.width, x) - key.offsetX;
    for (int y = 0; y < size.height; ++y) {
        const int cy = sourceIndex(height, size.height, y) - key.offsetY;
        if (cy < 0 || cy >= image.height()) continue;
        std::uint8_t* dst = out.data() + std::size_t(y) * std::size_t(size.width) * 4;
        for (int x = 0; x < size.width; ++x) {
            const int cx = columns[std::size_t(x)];
            if (cx < 0 || cx >= image.width()) continue;
            const std::uint32_t p = image.pixel(cx, cy);
            dst[std::size_t(x) * 4 + 0] = std::uint8_t(p & 255);
            dst[std::size_t(x) * 4 + 1] = std::uint8_t((p >> 8) & 255);
            dst[std::size_t(x) * 4 + 2] = std::uint8_t((p >> 16) & 255);
            dst[std::size_t(x) * 4 + 3] = std::uint8_t(p >> 24);
        }
    }
    LayerThumbnail made {size.width, size.height, std::make_shared<const std::vector<std::uint8_t>>(std::move(out))};
    cache.store(key, made);
    return made;
}

void renderLayerThumbnailsInBackground(BackgroundWorker& worker, const Artwork& artwork, LayerThumbnailCache& cache)
{
    const int f = artwork.activeFrameIndex;
    if (f < 0 || std::size_t(f) >= artwork.frames.size()) return;
    std::vector<Trace> cels;
    for (const ArtworkLayer& layer : artwork.layers) {
        if (layer.isGroup || drawnText(layer)) continue;
        if (const Trace* cel = artwork.frames[std::size_t(f)].trace(layer.id)) cels.push_back(*cel);
    }
    if (cels.empty()) return;
    worker.submit([cels = std::move(cels), width = artwork.width, height = artwork.height, &cache] {
        for (const Trace& cel : cels) layerThumbnail(&cel, width, height, cache);
    });
}

LayerThumbnail layerRowThumbnail(const Artwork& artwork, int layerIndex, LayerThumbnailCache& cache)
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
    const Trace* cel
        = f >= 0 && std::size_t(f) < artwork.frames.size() ? artwork.frames[std::size_t(f)].trace(layer.id) : nullptr;
    // The thumbnail shows the canvas: a layer of another size (a pasted
    // picture) shows its cel where it lies there, not from the corner.
    return layerThumbnail(cel, artwork.width, artwork.height, cache);
}

} // namespace ferno
