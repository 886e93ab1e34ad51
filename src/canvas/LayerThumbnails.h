#pragma once

// Layer thumbnails for the timeline rows and the layers panel: the
// reduced size, the nearest-neighbour reduction and one shared cache of at
// most 512 pictures, least recently used first out.
//
// A thumbnail is keyed on the cel's picture (its process-wide buffer id and
// generation; a tilemap's cells and tiles), the cel's place in the layer and
// the layer's size, so each content is reduced once however often the rows
// repaint, two cels never
// share an entry unless they share their picture, and an edit (a new
// generation) or a move makes a new entry. The cache answers lookups and
// stores from any thread: thumbnails of an opened document are made on a
// worker (renderLayerThumbnailsInBackground) while the rows look them up.

#include "history/BackgroundWorker.h"
#include "model/Artwork.h"
#include "model/Trace.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace ferno {

class TransformTool;

// The reduction of a w x h picture to at most 96 pixels on its longer side
// by a whole step: step = max((max(w, h) + 95) / 96, 1), each side divided
// by it and at least 1.
struct ThumbnailDimensions {
    int step = 1;
    int width = 1;
    int height = 1;
    friend bool operator==(const ThumbnailDimensions&, const ThumbnailDimensions&) = default;
};
ThumbnailDimensions thumbnailDimensions(int width, int height);

// RGBA pixels of dstW x dstH: pixel (x, y) is the source pixel
// (min(srcW - 1, trunc(srcW / dstW * x)), min(srcH - 1, trunc(srcH / dstH * y))).
// The source unchanged when the sizes are equal; a source shorter than
// srcW * srcH * 4 bytes reads as transparent where it lacks bytes; a size
// below 1 gives no pixels.
std::vector<std::uint8_t> nearestNeighborResize(
    std::span<const std::uint8_t> pixels, int srcWidth, int srcHeight, int dstWidth, int dstHeight);

struct LayerThumbnail {
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels; // width * height * 4, straight RGBA
};

struct LayerThumbnailKey {
    std::uint64_t bufferId = 0;
    std::uint64_t generation = 0;
    int offsetX = 0; // the cel's place in the layer, whole pixels
    int offsetY = 0;
    int layerWidth = 0;
    int layerHeight = 0;
    // A tilemap's cells and tiles (0: the cel's own picture is shown).
    std::uint64_t tilemapContent = 0;
    friend bool operator==(const LayerThumbnailKey&, const LayerThumbnailKey&) = default;
};

struct LayerThumbnailKeyHash {
    std::size_t operator()(const LayerThumbnailKey& key) const;
};

class LayerThumbnailCache {
public:
    static constexpr std::size_t capacity = 512;

    // The one cache of the program.
    static LayerThumbnailCache& shared();

    // The stored picture, now the most recently used; none when absent.
    std::optional<LayerThumbnail> find(const LayerThumbnailKey& key);
    // Stores (or replaces) the picture; the least recently used entry goes
    // when the cache is full.
    void store(const LayerThumbnailKey& key, LayerThumbnail thumbnail);
    std::size_t size() const;
    bool contains(const LayerThumbnailKey& key) const;
    void clear();

private:
    using Entry = std::pair<LayerThumbnailKey, LayerThumbnail>;
    mutable std::mutex mutex_;
    std::list<Entry> entries_; // most recent first
    std::unordered_map<LayerThumbnailKey, std::list<Entry>::iterator, LayerThumbnailKeyHash> index_;
};

// The key of a cel's thumbnail in a layer of that size.
LayerThumbnailKey layerThumbnailKey(const Trace& cel, int layerWidth, int layerHeight);

// The thumbnail of a layer of layerWidth x layerHeight whose cel (none: a
// transparent picture) lies at its position: the layer's area is reduced by
// thumbnailDimensions and each thumbnail pixel samples the cel's own pixels
// at the layer pixel under it (transparent outside the cel). Served from the
// cache when it holds the cel's key, else made and stored there.
LayerThumbnail layerThumbnail(const Trace* cel, int layerWidth, int layerHeight, LayerThumbnailCache& cache);

// The thumbnail of a tilemap layer's cel: its grid drawn with the layer's
// tileset as the canvas draws it (a cel without a grid or a tileset shows
// nothing). Keyed as a cel's, plus its cells and its tiles' pictures, so a
// cell or tile edit, an undo and a reopened document each find their own.
LayerThumbnail tilemapLayerThumbnail(const Artwork& artwork, const ArtworkLayer& layer, const Trace* cel,
    int layerWidth, int layerHeight, LayerThumbnailCache& cache);

// Makes the thumbnails of the active frame's cels of every layer but groups
// and text layers (whose pictures come from the main thread's text cache)
// on the worker, into the cache, from copies of the cels (which share their
// pixels): the rows of a newly opened document then find them made. Nothing
// is handed back; the cache must outlive the work (the shared one does).
void renderLayerThumbnailsInBackground(BackgroundWorker& worker, const Artwork& artwork, LayerThumbnailCache& cache);

// The thumbnail a layer row shows for the artwork's active frame: a text
// layer's drawn text (it has no cels), else the layer's cel there, over the
// canvas area whatever the layer's own size, each cel at its position. While
// `transform` is open on that layer, its floating piece lies over the cel as
// the canvas shows it (a picture of the moment, never cached).
LayerThumbnail layerRowThumbnail(
    const Artwork& artwork, int layerIndex, LayerThumbnailCache& cache, const TransformTool* transform = nullptr);

} // namespace ferno
