#pragma once

// The pixel storage of every cel, tile and rendered picture.
//
// One picture is kept in two forms: a flat array of straight-alpha RGBA bytes
// (row-major from the top-left, pixel (x, y) at byte (y * width + x) * 4) that
// every write reaches first, and a mirror of 64 x 64 tiles in which a tile
// holding nothing costs no memory and a tile at the bottom or right edge
// holds only the rows and columns inside the picture. Beside the pixels the buffer records what
// changed since the canvas last drew it (dirty rectangle, one flag per tile,
// the `generation` counter), the area of a running in-place edit, and the
// optional palette-index planes of indexed colour.
//
// A picture made from tiles alone (one read from a file) builds its flat
// array from them the first time anything reads or writes it flat; until
// then it costs its tiles only. Reads that can be answered from the tiles
// (pixel(), the tile walks) do not build it.
//
// A PixelBuffer is a value. Copying it is O(1): copies share the flat array,
// the tile list, each tile's bytes, the flag list and the index planes, and
// the first write into one copy duplicates only the parts it writes into.
//
// Packed RGBA value: r | g << 8 | b << 16 | a << 24 (transparent black is 0).

#include "base/Geometry.h"
#include "base/Json.h"
#include "model/CopyOnWrite.h"
#include "model/LazyPixelBytes.h"
#include "model/PixelBytes.h"
#include "model/PixelColor.h"
#include "model/PixelTile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ferno {

class PixelBuffer {
public:
    static constexpr int tileSize = PixelTile::size;

    // Limits on sizes that come from outside (files, the clipboard): at most
    // 16384 x 16384 pixels in all and at most 65536 tiles. A few bytes of
    // text can still describe such a picture (empty tiles need no bytes);
    // its flat array is mapped but untouched, so it costs address space only.
    static constexpr std::int64_t maxPixelCount = std::int64_t(1) << 28;
    static constexpr std::int64_t maxTileCount = std::int64_t(1) << 16;

    using ColorCounts = std::unordered_map<std::uint32_t, std::int64_t>;

    // ---- Construction ------------------------------------------------------

    // 0 x 0.
    PixelBuffer();
    // Copies share storage; a "move" is a copy as well, so no buffer is ever
    // left without its parts.
    PixelBuffer(const PixelBuffer&) = default;
    PixelBuffer& operator=(const PixelBuffer&) = default;
    // Transparent width x height; every tile empty. Negative sizes count as 0.
    // Throws std::length_error when width * height * 4 does not fit in memory sizes.
    PixelBuffer(int width, int height);
    // Copies of the given bytes; tiles built from them (all-zero tiles stay
    // empty). Bytes beyond width * height * 4 are ignored, missing bytes are zero.
    PixelBuffer(int width, int height, std::span<const std::uint8_t> pixels);
    // Takes the given block; its length is fitted as above.
    PixelBuffer(int width, int height, PixelBytes pixels);
    // A picture given by its tiles (one per grid place, in index order; a
    // list of another length is fitted to the grid, missing tiles empty).
    // The flat array is built from them on first need.
    static PixelBuffer fromTiles(int width, int height, std::vector<PixelTile> tiles);

    // Every pixel the packed colour; with 0 every tile stays empty, with any
    // other value (alpha 0 included) every tile holds bytes.
    static PixelBuffer filled(int width, int height, std::uint32_t color);

    // width * height * 4 with overflow checks; throws std::length_error.
    static std::size_t byteCount(int width, int height);
    static int tilesAcross(int width) { return width > 0 ? (width + tileSize - 1) / tileSize : 0; }
    static int tilesDown(int height) { return height > 0 ? (height + tileSize - 1) / tileSize : 0; }
    // Rows a tile of tile row `tileRow` holds in a picture of this height.
    static int tileRowsIn(int height, int tileRow) { return std::clamp(height - tileRow * tileSize, 0, tileSize); }
    // Columns a tile of tile column `tileCol` holds in a picture of this width.
    static int tileColsIn(int width, int tileCol) { return std::clamp(width - tileCol * tileSize, 0, tileSize); }
    // The bytes a picture of this size takes with every tile holding pixels:
    // its flat array and its tile mirror.
    static std::uint64_t fullPictureBytes(std::int64_t width, std::int64_t height);
    // The most bytes one tile of a picture of this size holds.
    static std::uint64_t maxTileBytes(std::int64_t width, std::int64_t height)
    {
        return std::uint64_t(std::clamp<std::int64_t>(width, 0, tileSize))
            * std::uint64_t(std::clamp<std::int64_t>(height, 0, tileSize)) * 4;
    }
    // Whether a size read from outside lies within the limits above.
    static bool isAcceptableSize(std::int64_t width, std::int64_t height);

    // The tile mirror of flat bytes (pixels must hold width * height * 4 bytes).
    static std::vector<PixelTile> makeTiles(std::span<const std::uint8_t> pixels, int width, int height);
    // Flat bytes assembled from tiles; tiles beyond the grid are ignored,
    // missing ones read as transparent.
    static PixelBytes pixelsFromTiles(std::span<const PixelTile> tiles, int width, int height);

    // ---- Size and pixels ---------------------------------------------------

    int width() const { return width_; }
    int height() const { return height_; }
    int tilesAcross() const { return tilesAcross(width_); }
    int tilesDown() const { return tilesDown(height_); }
    std::size_t tileCount() const { return tiles_->size(); }

    // The flat RGBA bytes (exactly width * height * 4).
    // Builds the flat array first when the picture was made from tiles;
    // safe to call from several threads on one buffer.
    std::span<const std::uint8_t> pixels() const { return flat().span(); }
    // Whether the flat array exists yet (it is built on first need).
    bool hasBuiltPixels() const { return pixels_->isBuilt(); }
    // Writable flat bytes of this copy alone. A writer that changes bytes
    // here must bring the tiles along (syncTilesFromPixels or
    // remakeTilesFromPixels), grow the dirty rectangle as it needs and
    // raise `generation`. The span is valid until this buffer is copied or
    // changed by another operation.
    std::span<std::uint8_t> mutablePixels();

    // Packed value from the flat array; 0 outside the buffer.
    std::uint32_t pixel(int x, int y) const;
    PixelColor pixelColor(int x, int y) const { return PixelColor::fromPacked(pixel(x, y)); }
    // Packed value from the tile mirror; 0 outside the buffer or in an empty tile.
    std::uint32_t pixelFromTiles(int x, int y) const;

    // The pixel-write rule: flat bytes, then the pixel's tile (allocated when
    // empty) and its dirty flag, then the dirty rectangle, and the mutation
    // rectangle while an in-place edit is tracked. `generation` is left to
    // the writer. Returns false (and writes nothing) outside the buffer.
    // Constant time; allocates only the first time a tile is written (and
    // when a part shared with a copy must be duplicated).
    bool writePixel(int x, int y, PixelColor color);

    // ---- Tiles ---------------------------------------------------------------

    const std::vector<PixelTile>& tiles() const { return *tiles_; }
    const PixelTile& tile(std::size_t index) const { return (*tiles_)[index]; }
    std::size_t nonEmptyTileCount() const;
    // The tiles that hold a byte other than zero: what a file stores of
    // the picture, however its tiles came to be held.
    std::size_t paintedTileCount() const;
    // Bytes this buffer holds now: the flat array when it has memory, and
    // the bytes of its non-empty tiles (shared storage counted in full).
    std::size_t heldBytes() const;
    // Bytes of the non-empty tiles alone.
    std::size_t tileBytes() const;
    // Tile index of pixel (x, y), which must lie inside the buffer.
    std::size_t tileIndex(int x, int y) const
    {
        return std::size_t(y / tileSize) * std::size_t(tilesAcross()) + std::size_t(x / tileSize);
    }
    // Packed value of pixel (x, y) (inside the buffer) from one tile of a
    // mirror, the tile at its place: 0 where the tile holds no bytes.
    static std::uint32_t pixelOfTile(const PixelTile& tile, int x, int y)
    {
        const int tx = x % tileSize, ty = y % tileSize;
        if (!tile.holds(tx, ty)) return 0;
        const std::uint8_t* p = tile.data() + tile.offsetOf(tx, ty);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }

    // Copies the flat bytes of every tile that meets the inclusive rectangle
    // (whole tiles) into the mirror and flags those tiles. An inverted
    // rectangle does nothing; the rest is clamped to the grid.
    void syncTilesFromPixels(int minX, int minY, int maxX, int maxY);
    void syncTilesFromPixels(const PixelRect& rect) { syncTilesFromPixels(rect.minX, rect.minY, rect.maxX, rect.maxY); }
    // Rebuilds the whole mirror from the flat bytes and flags every tile.
    void remakeTilesFromPixels();
    // Takes the source's tiles (a buffer of this size) that meet the
    // inclusive rectangle, sharing their bytes; the other tiles stay. The
    // flat array is rebuilt from the tiles on its next read. Only the tiles
    // under the rectangle are touched, so a reader that keeps a picture in
    // step with one being drawn pays for what was drawn, not for the size.
    // A source of another size, or an empty rectangle, does nothing.
    void adoptTiles(const PixelBuffer& source, const PixelRect& rect);

    // ---- Change state --------------------------------------------------------

    std::uint64_t generation() const { return generation_; }
    // A process-wide number naming this picture's lineage: copies share it
    // until one of them writes while the storage is still shared, which
    // gives the writer a new one. Together with `generation` it names one
    // content, so caches keyed on both never mix two pictures (other
    // frames' cels, new cels, a copy drawn on after an undo).
    std::uint64_t bufferId() const { return bufferId_; }
    // Raises `generation` by one (wrapping).
    void advanceGeneration() { ++generation_; }
    // For pictures made from others (a baked effect result) that need a generation of their own.
    void setGeneration(std::uint64_t generation) { generation_ = generation; }

    PixelRect dirtyRect() const { return dirty_; }
    void includeInDirtyRect(const PixelRect& rect) { dirty_.unite(rect); }
    PixelRect tilesSyncedRect() const { return tilesSynced_; }
    const std::vector<bool>& dirtyTileFlags() const { return *dirtyTileFlags_; }
    // (column, row) of every flagged tile in increasing tile index.
    std::vector<std::pair<int, int>> dirtyTileCoordinates() const;
    void markAllTilesDirty();
    // Empties the dirty and tiles-synced rectangles and lowers every flag.
    void clearDirtyState();

    // ---- In-place edit tracking ---------------------------------------------

    bool isTrackingMutationDirty() const { return isTrackingMutationDirty_; }
    bool mutationTilesAlreadySynced() const { return mutationTilesAlreadySynced_; }
    PixelRect mutationDirtyRect() const { return mutationDirty_; }
    // Starts tracking: flag on, tiles-already-synced off, mutation rectangle empty.
    void beginMutationTracking();
    void includeInMutationDirtyRect(const PixelRect& rect) { mutationDirty_.unite(rect); }
    void setMutationTilesAlreadySynced(bool synced) { mutationTilesAlreadySynced_ = synced; }
    // Re-syncs the tiles over the mutation rectangle unless the edit kept
    // them itself, then ends tracking.
    void endMutationTracking();

    // Every byte zero, every tile empty, the whole buffer dirty, every tile
    // flagged, `generation` + 1. Index planes and mutation state stay.
    void clear();

    // ---- Palette-index planes ------------------------------------------------
    // One entry per pixel, row-major; 0 is transparent, k >= 1 is palette
    // colour k - 1. The 8-bit plane serves palettes under 256 colours, the
    // 16-bit one larger palettes; when both are present the 16-bit one is
    // read. Pixel writes, tile operations and transforms leave them alone.

    bool hasPixelIndices() const { return bool(pixelIndices_); }
    bool hasPixelIndicesWide() const { return bool(pixelIndicesWide_); }
    // nullptr when the plane is absent.
    const std::vector<std::uint8_t>* pixelIndices() const { return pixelIndices_.get(); }
    const std::vector<std::uint16_t>* pixelIndicesWide() const { return pixelIndicesWide_.get(); }
    // Writable plane of this copy alone; nullptr when absent.
    std::vector<std::uint8_t>* mutablePixelIndices();
    std::vector<std::uint16_t>* mutablePixelIndicesWide();
    // Sets (or with nullopt removes) one plane; the other is left as it is.
    void setPixelIndices(std::optional<std::vector<std::uint8_t>> plane);
    void setPixelIndicesWide(std::optional<std::vector<std::uint16_t>> plane);

    // ---- Transforms (new buffers; the source is never changed) ---------------

    // The rectangle's whole pixels (standardised, truncated toward zero);
    // outside the source is transparent; under one pixel (or not finite) gives 1 x 1 transparent.
    PixelBuffer cropped(const Rect& rect) const;
    // Each pixel becomes a factor x factor block; factor < 2 returns the source.
    PixelBuffer scaledUp(int factor) const;
    // Nearest neighbour by the top-left rule; a size < 1 or the same size returns the source.
    PixelBuffer resized(int width, int height) const;
    // The Scale2x (EPX) doubling with edge pixels repeated beyond the border.
    PixelBuffer scale2x() const;
    PixelBuffer rotatedClockwise() const;
    PixelBuffer rotatedCounterClockwise() const;
    PixelBuffer rotated180() const;
    PixelBuffer flippedHorizontally() const;
    PixelBuffer flippedVertically() const;
    // This buffer drawn at `offset` (truncated toward zero) into a transparent
    // width x height buffer, clipped. A size < 1, or the same size at offset
    // (0, 0), returns the source.
    PixelBuffer placedOnCanvas(int width, int height, const Point& offset) const;

    // ---- Tile walks (read the tile mirror only, skip empty tiles) ------------
    // Order: tile by tile in index order, rows then columns within a tile;
    // pixels of alpha 0 are passed over.

    // Visitor: bool(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // returning false stops the walk.
    template <class Visitor> void forEachOpaquePixel(Visitor&& visitor) const;
    // Adds 1 under r << 16 | g << 8 | b for every visible pixel the predicate
    // (bool(int x, int y)) accepts.
    template <class Predicate> void accumulateColorCounts(ColorCounts& counts, Predicate&& predicate) const;
    void accumulateColorCounts(ColorCounts& counts) const { accumulateOpaqueColorCounts(counts); }
    void accumulateOpaqueColorCounts(ColorCounts& counts) const;
    // Sets mask[y * stride + x] for every pixel whose alpha exceeds the
    // threshold and grows `bounds` over it. Entries beyond the mask are skipped.
    void markOpaqueMask(
        std::uint8_t threshold, std::vector<bool>& mask, int stride, std::optional<PixelRect>& bounds) const;

    // ---- Sharing (for tests and diagnostics) ---------------------------------

    bool sharesPixelsWith(const PixelBuffer& other) const { return pixels_.sharesWith(other.pixels_); }
    bool sharesTileListWith(const PixelBuffer& other) const { return tiles_.sharesWith(other.tiles_); }
    bool sharesDirtyFlagsWith(const PixelBuffer& other) const
    {
        return dirtyTileFlags_.sharesWith(other.dirtyTileFlags_);
    }

private:
    friend struct JsonCodec<PixelBuffer>;

    // A buffer of the given flat block and tile list (already matching).
    PixelBuffer(int width, int height, CowBox<LazyPixelBytes> pixels, std::vector<PixelTile> tiles);

    // The flat bytes, built from the tiles on first need.
    const PixelBytes& flat() const;
    PixelBytes& uniquePixels();
    PixelBytes duplicatedPixels() const;
    std::vector<PixelTile>& uniqueTiles();
    std::vector<bool>& uniqueFlags();
    // A new bufferId when the pixels or the tile list are shared with a copy
    // (called before the content changes).
    void splitIdentityIfShared();
    static std::uint64_t nextBufferId();

    // Tile walk core: calls f(x, y, const uint8_t* rgba) for every visible pixel until f returns false.
    template <class F> void walkTiles(F&& f) const;

    int width_ = 0;
    int height_ = 0;
    CowBox<LazyPixelBytes> pixels_;
    CowBox<std::vector<PixelTile>> tiles_;
    std::uint64_t generation_ = 0;
    std::uint64_t bufferId_ = nextBufferId();
    PixelRect dirty_;
    PixelRect tilesSynced_;
    CowBox<std::vector<bool>> dirtyTileFlags_;
    bool isTrackingMutationDirty_ = false;
    PixelRect mutationDirty_;
    bool mutationTilesAlreadySynced_ = false;
    // Flat bytes were handed out for writing and the tiles may not mirror
    // them yet (until the writer re-syncs).
    bool flatMayLeadTiles_ = false;
    CowBox<std::vector<std::uint8_t>> pixelIndices_;
    CowBox<std::vector<std::uint16_t>> pixelIndicesWide_;
};

// Keyed form: "width", "height", the index plane ("pixelIndicesWideData" or
// "pixelIndicesData") and either the flat "pixelsData" or, when more than a
// quarter of the tiles are empty, "tilesV2Indices" with "tilesV2Data" (each
// tile stored whole, 16384 bytes, zeros outside the picture). The
// reader also takes the older number arrays "pixels" and "pixelIndices".
// Reading fails with JsonError on a missing or mistyped key, a negative or
// too large size, flat bytes of the wrong length or a stored tile that is not
// 16384 bytes.
template <> struct JsonCodec<PixelBuffer> {
    static PixelBuffer read(const Json& j, const std::string& path);
    static Json write(const PixelBuffer& buffer);
};

// ---- Template definitions ----------------------------------------------------

template <class F> void PixelBuffer::walkTiles(F&& f) const
{
    const auto& tiles = *tiles_;
    const int across = tilesAcross();
    if (across == 0) return;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].isEmpty()) continue;
        const int tx = int(i % std::size_t(across));
        const int ty = int(i / std::size_t(across));
        const int cols = std::min({tileSize, width_ - tx * tileSize, tiles[i].cols()});
        const int rows = std::min({tileSize, height_ - ty * tileSize, tiles[i].rows()});
        if (cols < 1 || rows < 1) continue;
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = tiles[i].row(r);
            for (int c = 0; c < cols; ++c) {
                const std::uint8_t* px = row + std::size_t(c) * 4;
                if (px[3] == 0) continue;
                if (!f(tx * tileSize + c, ty * tileSize + r, px)) return;
            }
        }
    }
}

template <class Visitor> void PixelBuffer::forEachOpaquePixel(Visitor&& visitor) const
{
    walkTiles([&](int x, int y, const std::uint8_t* px) { return bool(visitor(x, y, px[0], px[1], px[2], px[3])); });
}

template <class Predicate> void PixelBuffer::accumulateColorCounts(ColorCounts& counts, Predicate&& predicate) const
{
    walkTiles([&](int x, int y, const std::uint8_t* px) {
        if (predicate(x, y)) ++counts[std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2]];
        return true;
    });
}

} // namespace ferno
