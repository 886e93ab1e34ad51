/*
 * Turns a tilemap cel into a single pixel buffer and remembers the last result for each cel.
 * tilemapPicture first rejects unusable input, then gathers what the drawing depends on into a
 * Source, and draws only when the shared cache holds no picture with an equal Source. The cache
 * locks for each lookup and each store but not while drawing, so two threads may draw the same cel
 * at once and the later store stays.
 */
#include "render/TilemapPicture.h"

#include "render/TilemapPixels.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ferno {

namespace {

// What a picture is drawn from: the grid, its sizes and each tile's
// identity (a tile written or given back by an undo is another picture).
struct Source {
    Uuid layer;
    std::vector<std::uint32_t> grid;
    int gridWidth = 0;
    int gridHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    // Buffer id and generation of each tile in the tileset, whether the grid uses it or not, so a
    // new id or generation on an unused tile also causes a redraw.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tiles;
    friend bool operator==(const Source&, const Source&) = default;
};

// The last picture of each layer's cels, for every thread that builds a
// layer stack. Small: one entry per tilemap cel with effects shown.
class Pictures {
public:
    std::optional<PixelBuffer> find(const Uuid& cel, const Source& source)
    {
        const std::lock_guard lock(mutex_);
        const auto it = pictures_.find(cel);
        if (it == pictures_.end() || it->second.first != source) return std::nullopt;
        return it->second.second;
    }
    void keep(const Uuid& cel, Source source, const PixelBuffer& picture)
    {
        const std::lock_guard lock(mutex_);
        // A new cel arriving at 256 entries empties the whole map, which bounds it without
        // tracking age; replacing a cel already held empties nothing.
        if (pictures_.size() >= 256 && !pictures_.contains(cel)) pictures_.clear();
        pictures_.insert_or_assign(cel, std::pair {std::move(source), picture});
    }

private:
    std::mutex mutex_;
    std::unordered_map<Uuid, std::pair<Source, PixelBuffer>> pictures_;
};

Pictures& pictures()
{
    static Pictures shared;
    return shared;
}

} // namespace

std::optional<PixelBuffer> tilemapPicture(const Artwork& artwork, const ArtworkLayer& layer, const Trace& cel)
{
    if (!layer.isTilemap || !layer.tilesetID || !cel.tilemapGrid) return std::nullopt;
    const int tw = layer.tileWidth.value_or(0), th = layer.tileHeight.value_or(0);
    const int gw = std::max(cel.tilemapGridWidth.value_or(0), 0), gh = std::max(cel.tilemapGridHeight.value_or(0), 0);
    if (tw < 1 || th < 1 || gw < 1 || gh < 1) return std::nullopt;
    // Widened before multiplying: 70000 cells of 70000 pixels make 4.9 billion, past a 32-bit int.
    // The size test then comes before the allocation.
    const std::int64_t width = std::int64_t(gw) * tw, height = std::int64_t(gh) * th;
    if (!PixelBuffer::isAcceptableSize(width, height)) return std::nullopt;
    const auto tileset = std::find_if(artwork.tilesets.begin(), artwork.tilesets.end(),
        [&](const Tileset& t) { return t.id == *layer.tilesetID; });
    if (tileset == artwork.tilesets.end()) return std::nullopt;

    Source source {layer.id, *cel.tilemapGrid, gw, gh, tw, th, {}};
    source.tiles.reserve(tileset->tiles.size());
    for (const PixelBuffer& tile : tileset->tiles) source.tiles.emplace_back(tile.bufferId(), tile.generation());
    if (auto kept = pictures().find(cel.id, source)) return kept;

    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 0);
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint32_t p = tilemapPixel(source.grid, gw, gh, tw, th, tileset->tiles, x, y);
            std::uint8_t* to = pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            // Lowest byte first, so 0x44332211 is stored as 11 22 33 44.
            for (int b = 0; b < 4; ++b) to[b] = std::uint8_t(p >> (8 * b));
        }
    PixelBuffer picture(int(width), int(height), pixels);
    // The source is moved only here because the loop above still reads its grid.
    pictures().keep(cel.id, std::move(source), picture);
    return picture;
}

} // namespace ferno
