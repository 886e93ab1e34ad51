/*
 * Holds a picture twice, as one flat RGBA array and as a grid of tiles in which blank areas can
 * stay empty, and keeps the two in step. Both sit in copy-on-write boxes, so writers first go
 * through uniquePixels or uniqueTiles to get their own block, and the flat array can be deferred
 * and built from the tiles when asked for. Single pixel writes update both forms at once. Raw
 * writes through mutablePixels reach only the flat array, so syncTilesFromPixels,
 * remakeTilesFromPixels or endMutationTracking has to follow; adoptTiles goes the other way and
 * replaces the flat bytes.
 */
#include "model/PixelBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ferno {

namespace {

CowBox<std::vector<PixelTile>> emptyTiles(int width, int height)
{
    return CowBox<std::vector<PixelTile>>::make(
        std::size_t(PixelBuffer::tilesAcross(width)) * std::size_t(PixelBuffer::tilesDown(height)));
}

// Fits a byte block to exactly `size` bytes: a block of another length is
// cut or zero-padded into a new one.
PixelBytes fitted(PixelBytes bytes, std::size_t size)
{
    if (bytes.size() == size) return bytes;
    PixelBytes out(size);
    // The test skips the copy when either block is empty, as memcpy must not be given a null
    // pointer even for zero bytes.
    if (const std::size_t n = std::min(size, bytes.size())) std::memcpy(out.data(), bytes.data(), n);
    return out;
}

CowBox<LazyPixelBytes> builtBlock(PixelBytes bytes)
{
    return CowBox<LazyPixelBytes>::make(std::move(bytes));
}

// Writable bytes of a tile that holds (at least) `rows` rows of `cols`
// columns: an empty tile gets that shape, a smaller one is widened first.
std::uint8_t* writableTile(PixelTile& tile, int rows, int cols)
{
    // Each side takes the larger of the two sizes, so no held pixel is dropped: a tile of 10 rows
    // by 64 columns asked for 64 by 20 becomes 64 by 64.
    if (tile.hasPixels() && (tile.rows() < rows || tile.cols() < cols))
        tile = tile.withShape(std::max(rows, tile.rows()), std::max(cols, tile.cols()));
    return tile.mutableData(rows, cols);
}

} // namespace

std::size_t PixelBuffer::byteCount(int width, int height)
{
    if (width <= 0 || height <= 0) return 0;
    const auto w = std::size_t(width);
    const auto h = std::size_t(height);
    // Dividing the limit instead of multiplying the sizes keeps the check itself from wrapping.
    // Constructors call this before they allocate, so an oversized picture throws rather than
    // getting a block that is too small.
    if (w > std::numeric_limits<std::size_t>::max() / 4 / h) throw std::length_error("pixel buffer is too large");
    return w * h * 4;
}

std::uint64_t PixelBuffer::fullPictureBytes(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0) return 0;
    const auto w = std::uint64_t(width);
    const auto h = std::uint64_t(height);
    // The 8 is four bytes per pixel in each of the two forms, so 100 by 50 gives 40000. A size
    // beyond 64 bits reports the largest value instead of throwing as byteCount does.
    if (w > std::numeric_limits<std::uint64_t>::max() / 8 / h) return std::numeric_limits<std::uint64_t>::max();
    // The tiles hold exactly the picture's pixels, as the flat array does.
    return w * h * 4 * 2;
}

bool PixelBuffer::isAcceptableSize(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0) return false;
    // Once both sides fit an int, the rounding and the tile product below stay within 64 bits.
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) return false;
    if (width == 0 || height == 0) return true;
    if (width > maxPixelCount / height) return false;
    // Partly filled tiles count as whole ones. The separate limit matters for thin pictures: with
    // tiles of 64, a picture 1 wide and 6400 high has only 6400 pixels but needs 100 tiles.
    const std::int64_t tiles = ((width + tileSize - 1) / tileSize) * ((height + tileSize - 1) / tileSize);
    return tiles <= maxTileCount;
}

PixelBuffer::PixelBuffer()
    : PixelBuffer(0, 0)
{
}

// The new block is all zeros, so the tiles can start empty without a scan, and no tile is flagged
// dirty.
PixelBuffer::PixelBuffer(int width, int height)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
    , pixels_(builtBlock(PixelBytes(byteCount(width_, height_))))
    , tiles_(emptyTiles(width_, height_))
    , dirtyTileFlags_(CowBox<std::vector<bool>>::make(tiles_->size(), false))
{
}

// Surplus bytes are cut before the copy is made; missing ones are zero-filled by the constructor
// this hands over to.
PixelBuffer::PixelBuffer(int width, int height, std::span<const std::uint8_t> pixels)
    : PixelBuffer(width, height, PixelBytes(pixels.first(std::min(pixels.size(), byteCount(width, height)))))
{
}

// The tiles are made by reading flat(), and the flags are sized from the tiles, so the members
// have to be initialised in the order pixels, tiles, flags.
PixelBuffer::PixelBuffer(int width, int height, PixelBytes pixels)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
    , pixels_(builtBlock(fitted(std::move(pixels), byteCount(width_, height_))))
    , tiles_(CowBox<std::vector<PixelTile>>::make(makeTiles(flat().span(), width_, height_)))
    , dirtyTileFlags_(CowBox<std::vector<bool>>::make(tiles_->size(), false))
{
}

// Takes its parts unchecked. The caller must have clamped the size and fitted the tile list to it,
// as fromTiles does.
PixelBuffer::PixelBuffer(int width, int height, CowBox<LazyPixelBytes> pixels, std::vector<PixelTile> tiles)
    : width_(width)
    , height_(height)
    , pixels_(std::move(pixels))
    , tiles_(CowBox<std::vector<PixelTile>>::make(std::move(tiles)))
    , dirtyTileFlags_(CowBox<std::vector<bool>>::make(tiles_->size(), false))
{
}

PixelBuffer PixelBuffer::fromTiles(int width, int height, std::vector<PixelTile> tiles)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::size_t bytes = byteCount(width, height);
    // Missing tiles are added empty and surplus ones dropped, so a tile's place follows from its
    // index: with 3 tiles across, index 4 is column 1, row 1.
    tiles.resize(std::size_t(tilesAcross(width)) * std::size_t(tilesDown(height)));
    // Tiles made elsewhere (a file's, a generator's) are fitted to the part of the picture their place holds.
    if (const int across = tilesAcross(width))
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i].hasPixels())
                tiles[i] = tiles[i].withShape(
                    tileRowsIn(height, int(i / std::size_t(across))), tileColsIn(width, int(i % std::size_t(across))));
    const bool anyPixels = std::any_of(tiles.begin(), tiles.end(), [](const PixelTile& t) { return t.hasPixels(); });
    // With every tile empty the flat array is all zeros, which costs nothing to have at once.
    return PixelBuffer(width, height,
        anyPixels ? CowBox<LazyPixelBytes>::make(LazyPixelBytes::deferred(bytes)) : builtBlock(PixelBytes(bytes)),
        std::move(tiles));
}

// A deferred block is built from the tiles of whichever buffer asks first, and copies may share
// that block. It must therefore not stay shared once the tiles differ, which is why uniquePixels
// and adoptTiles replace it.
const PixelBytes& PixelBuffer::flat() const
{
    return pixels_->get([this] { return pixelsFromTiles(*tiles_, width_, height_); });
}

PixelBuffer PixelBuffer::filled(int width, int height, std::uint32_t color)
{
    if (color == 0) return PixelBuffer(width, height); // no need to scan zeros for tiles
    PixelBytes bytes(byteCount(width, height));
    {
        // Red is the lowest byte of the packed colour and alpha the highest, so 0xFF0000FF is
        // opaque red.
        const std::uint8_t rgba[4] = {std::uint8_t(color & 255), std::uint8_t((color >> 8) & 255),
            std::uint8_t((color >> 16) & 255), std::uint8_t(color >> 24)};
        for (std::size_t i = 0; i < bytes.size(); i += 4) std::memcpy(bytes.data() + i, rgba, 4);
    }
    return PixelBuffer(width, height, std::move(bytes));
}

std::vector<PixelTile> PixelBuffer::makeTiles(std::span<const std::uint8_t> pixels, int width, int height)
{
    const int across = tilesAcross(width);
    const int down = tilesDown(height);
    std::vector<PixelTile> tiles(std::size_t(across) * std::size_t(down));
    if (pixels.size() < byteCount(width, height)) return tiles; // callers pass exact lengths
    for (int ty = 0; ty < down; ++ty) {
        // Tiles at the bottom and right edges are cut to the picture: with tiles of 64, a height
        // of 100 gives rows of 64 and 36.
        const int rows = std::min(tileSize, height - ty * tileSize);
        for (int tx = 0; tx < across; ++tx) {
            const int cols = std::min(tileSize, width - tx * tileSize);
            const std::size_t rowLength = std::size_t(cols) * 4;
            auto rowStart = [&](int r) {
                return pixels.data()
                    + (std::size_t(ty * tileSize + r) * std::size_t(width) + std::size_t(tx) * tileSize) * 4;
            };
            bool any = false;
            // The scan looks at bytes, not at alpha, so a fully transparent pixel with a leftover
            // colour still gets its tile and is not lost when the flat array is rebuilt.
            for (int r = 0; r < rows && !any; ++r) {
                const std::uint8_t* row = rowStart(r);
                for (std::size_t i = 0; i < rowLength; ++i)
                    if (row[i] != 0) {
                        any = true;
                        break;
                    }
            }
            if (!any) continue;
            PixelTile& tile = tiles[std::size_t(ty) * std::size_t(across) + std::size_t(tx)];
            std::uint8_t* dst = tile.mutableData(rows, cols);
            for (int r = 0; r < rows; ++r) std::memcpy(dst + tile.offsetOf(0, r), rowStart(r), rowLength);
        }
    }
    return tiles;
}

PixelBytes PixelBuffer::pixelsFromTiles(std::span<const PixelTile> tiles, int width, int height)
{
    PixelBytes out(byteCount(width, height));
    const int across = tilesAcross(width);
    const int down = tilesDown(height);
    for (int ty = 0; ty < down; ++ty) {
        const int rows = std::min(tileSize, height - ty * tileSize);
        for (int tx = 0; tx < across; ++tx) {
            const std::size_t index = std::size_t(ty) * std::size_t(across) + std::size_t(tx);
            // A list that is too short leaves the rest of the picture zero.
            if (index >= tiles.size()) return out;
            const PixelTile& tile = tiles[index];
            if (tile.isEmpty()) continue;
            // A tile may hold fewer columns or rows than its place has. Only what it holds is
            // copied, and the remainder stays zero.
            const int cols = std::min({tileSize, width - tx * tileSize, tile.cols()});
            const int held = std::min(rows, tile.rows());
            for (int r = 0; r < held; ++r)
                std::memcpy(
                    out.data() + (std::size_t(ty * tileSize + r) * std::size_t(width) + std::size_t(tx) * tileSize) * 4,
                    tile.row(r), std::size_t(cols) * 4);
        }
    }
    return out;
}

// The caller writes through the span unseen: no dirty area is recorded and no tile updated. The
// flag notes that the tiles may be behind until they are synced or remade.
std::span<std::uint8_t> PixelBuffer::mutablePixels()
{
    auto span = uniquePixels().span();
    flatMayLeadTiles_ = true;
    return span;
}

std::uint64_t PixelBuffer::nextBufferId()
{
    static std::atomic<std::uint64_t> next {1};
    // Relaxed order is enough because only the uniqueness of the number matters; it publishes no
    // other data.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Must run before a box is detached, since afterwards isShared no longer tells that a copy exists.
// Without a new id, two buffers could go on under the same one with different pixels.
void PixelBuffer::splitIdentityIfShared()
{
    if (pixels_.isShared() || tiles_.isShared()) bufferId_ = nextBufferId();
}

PixelBytes& PixelBuffer::uniquePixels()
{
    splitIdentityIfShared();
    // Built from our own tiles, so a copy sharing the unbuilt block keeps it as it is.
    if (!pixels_->isBuilt())
        pixels_ = builtBlock(pixelsFromTiles(*tiles_, width_, height_));
    else if (pixels_.isShared())
        pixels_ = builtBlock(duplicatedPixels());
    return pixels_.mutableValue().builtBytes(); // ours now: no further copy
}

// Example of the choice below: of 100 tiles, 49 with pixels take the sparse path, while 50 copy
// the whole block. The sparse path is also ruled out during mutation tracking and after raw
// writes, because an empty tile then proves nothing about the flat bytes.
PixelBytes PixelBuffer::duplicatedPixels() const
{
    const PixelBytes& src = flat();
    const auto& tiles = *tiles_;
    // Where the tiles are known to mirror the flat bytes, every pixel of an
    // empty tile is zero, so a sparse picture needs only its non-empty tiles
    // copied onto a fresh zeroed block.
    if (isTrackingMutationDirty_ || flatMayLeadTiles_ || nonEmptyTileCount() * 2 >= tiles.size())
        return PixelBytes(src.span());
    PixelBytes out(src.size());
    const int across = tilesAcross();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].isEmpty()) continue;
        const int tx = int(i % std::size_t(across));
        const int ty = int(i / std::size_t(across));
        const int cols = std::min(tileSize, width_ - tx * tileSize);
        const int rows = std::min(tileSize, height_ - ty * tileSize);
        for (int r = 0; r < rows; ++r) {
            const std::size_t at
                = (std::size_t(ty * tileSize + r) * std::size_t(width_) + std::size_t(tx) * tileSize) * 4;
            // The bytes come from the flat array, not from the tile, and both blocks have the same
            // layout, so one offset serves for both.
            std::memcpy(out.data() + at, src.data() + at, std::size_t(cols) * 4);
        }
    }
    return out;
}

std::vector<PixelTile>& PixelBuffer::uniqueTiles()
{
    splitIdentityIfShared();
    return tiles_.mutableValue();
}

std::vector<bool>& PixelBuffer::uniqueFlags()
{
    // Flags are bookkeeping rather than picture content, so detaching them does not change the
    // buffer's id.
    return dirtyTileFlags_.mutableValue();
}

std::uint32_t PixelBuffer::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Until the flat array is built the tiles hold exactly its bytes.
    if (!pixels_->isBuilt()) return pixelFromTiles(x, y);
    const PixelBytes& bytes = flat();
    const std::size_t offset = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    if (offset + 3 >= bytes.size()) return 0;
    const std::uint8_t* p = bytes.data() + offset;
    // Red goes into the lowest byte: 1, 2, 3, 255 reads as 0xFF030201.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reads the tiles even when the flat array is built, so raw writes that have not been synced do
// not show up here.
std::uint32_t PixelBuffer::pixelFromTiles(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::size_t t = tileIndex(x, y);
    if (t >= tiles_->size()) return 0;
    return pixelOfTile((*tiles_)[t], x, y);
}

// Replaces the pixel without blending, in both forms, so no later sync is needed for it. The
// generation is left to the caller, as replaceIndexedColor shows. A position outside the picture
// changes nothing and returns false.
bool PixelBuffer::writePixel(int x, int y, PixelColor color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const std::uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(uniquePixels().data() + (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4, rgba, 4);

    const std::size_t t = tileIndex(x, y);
    if (t < tiles_->size()) {
        PixelTile& tile = uniqueTiles()[t];
        std::uint8_t* bytes = writableTile(tile, tileRowsIn(height_, y / tileSize), tileColsIn(width_, x / tileSize));
        // With tiles of 64, x = 70 falls in tile column 1 at column 6 within it.
        std::memcpy(bytes + tile.offsetOf(x % tileSize, y % tileSize), rgba, 4);
    }
    // Looking first avoids copying a shared flag list for a flag that is already set.
    if (t < dirtyTileFlags_->size() && !(*dirtyTileFlags_)[t]) uniqueFlags()[t] = true;

    dirty_.include(x, y);
    // Kept apart from dirty_ because it covers just the current tracked edit and is what
    // endMutationTracking syncs.
    if (isTrackingMutationDirty_) mutationDirty_.include(x, y);
    return true;
}

std::size_t PixelBuffer::nonEmptyTileCount() const
{
    // Counts tiles that hold bytes, even where those bytes have all been written back to zero.
    return std::size_t(std::count_if(tiles_->begin(), tiles_->end(), [](const PixelTile& t) { return t.hasPixels(); }));
}

std::size_t PixelBuffer::paintedTileCount() const
{
    return std::size_t(
        std::count_if(tiles_->begin(), tiles_->end(), [](const PixelTile& t) { return !t.readsAsBlank(); }));
}

std::size_t PixelBuffer::heldBytes() const
{
    // isBuilt is asked first because flat() would build the array merely to measure it. A block
    // without an allocation counts as nothing.
    return (pixels_->isBuilt() && flat().isAllocated() ? flat().size() : 0) + tileBytes();
}

std::size_t PixelBuffer::tileBytes() const
{
    std::size_t bytes = 0;
    for (const PixelTile& tile : *tiles_) bytes += tile.byteSize();
    return bytes;
}

// The bounds are inclusive and only choose the tiles, which are then copied whole: with tiles of
// 64, x from 70 to 130 takes columns 1 and 2.
void PixelBuffer::syncTilesFromPixels(int minX, int minY, int maxX, int maxY)
{
    if (maxX < minX || maxY < minY) return;
    // Division truncates toward zero: -1 / 64 is tile 0, -100 / 64 is -1.
    const int firstCol = std::max(0, minX / tileSize);
    const int lastCol = std::min(maxX / tileSize, tilesAcross() - 1);
    const int firstRow = std::max(0, minY / tileSize);
    const int lastRow = std::min(maxY / tileSize, tilesDown() - 1);
    if (lastCol < firstCol || lastRow < firstRow) return;

    // Fetched before any tile is written, because an unbuilt array is made from those tiles.
    const std::uint8_t* flat = this->flat().data();
    auto& tiles = uniqueTiles();
    const std::size_t across = std::size_t(tilesAcross());
    for (int ty = firstRow; ty <= lastRow; ++ty) {
        const int rows = std::min(tileSize, height_ - ty * tileSize);
        for (int tx = firstCol; tx <= lastCol; ++tx) {
            const std::size_t index = std::size_t(ty) * across + std::size_t(tx);
            if (index >= tiles.size()) continue;
            const int cols = std::min(tileSize, width_ - tx * tileSize);
            // The tile gets memory even if the bytes to copy are all zero, so erased areas stay
            // non-empty until remakeTilesFromPixels makes the list anew.
            std::uint8_t* dst = writableTile(tiles[index], rows, cols);
            for (int r = 0; r < rows; ++r)
                std::memcpy(dst + tiles[index].offsetOf(0, r),
                    flat + (std::size_t(ty * tileSize + r) * std::size_t(width_) + std::size_t(tx) * tileSize) * 4,
                    std::size_t(cols) * 4);
            if (index < dirtyTileFlags_->size() && !(*dirtyTileFlags_)[index]) uniqueFlags()[index] = true;
        }
    }
    // Writers re-sync what they wrote directly; from here the mirror is whole again.
    flatMayLeadTiles_ = false;
}

void PixelBuffer::remakeTilesFromPixels()
{
    splitIdentityIfShared();
    // The new list is made completely before it replaces the old one, which matters when flat()
    // still has to be built from the old tiles. Areas that are all zero end up as empty tiles
    // again.
    tiles_ = CowBox<std::vector<PixelTile>>::make(makeTiles(flat().span(), width_, height_));
    flatMayLeadTiles_ = false;
    if (dirtyTileFlags_->size() == tiles_->size())
        markAllTilesDirty();
    else
        dirtyTileFlags_ = CowBox<std::vector<bool>>::make(tiles_->size(), true);
}

// Takes whole tiles from a picture of the same size, so pixels outside rect but in the same tiles
// come along. Dirty flags, dirty rectangles and the generation are left to the caller.
void PixelBuffer::adoptTiles(const PixelBuffer& source, const PixelRect& rect)
{
    // Negative far edges are refused here because the division below truncates: -1 / 64 is 0 and
    // would select the first tile.
    if (source.width_ != width_ || source.height_ != height_ || rect.isEmpty() || rect.maxY < rect.minY || rect.maxX < 0
        || rect.maxY < 0)
        return;
    const int firstCol = std::max(0, rect.minX / tileSize);
    const int lastCol = std::min(rect.maxX / tileSize, tilesAcross() - 1);
    const int firstRow = std::max(0, rect.minY / tileSize);
    const int lastRow = std::min(rect.maxY / tileSize, tilesDown() - 1);
    if (lastCol < firstCol || lastRow < firstRow || sharesTileListWith(source)) return;
    const auto& from = *source.tiles_;
    auto& tiles = uniqueTiles();
    const std::size_t across = std::size_t(tilesAcross());
    for (int ty = firstRow; ty <= lastRow; ++ty)
        for (int tx = firstCol; tx <= lastCol; ++tx) {
            const std::size_t index = std::size_t(ty) * across + std::size_t(tx);
            if (index < tiles.size() && index < from.size()) tiles[index] = from[index];
        }
    // The flat bytes no longer mirror the tiles. An unbuilt block of our own
    // is built from these tiles anyway; a built or shared one is replaced.
    if (pixels_->isBuilt() || pixels_.isShared())
        pixels_ = CowBox<LazyPixelBytes>::make(LazyPixelBytes::deferred(byteCount(width_, height_)));
    // The flat bytes will now come from the tiles. Raw writes that were never synced are gone with
    // the replaced block, so sync them before adopting.
    flatMayLeadTiles_ = false;
}

std::vector<std::pair<int, int>> PixelBuffer::dirtyTileCoordinates() const
{
    std::vector<std::pair<int, int>> out;
    const int across = tilesAcross();
    // A picture without columns has no tiles, and the modulo below must not divide by zero.
    if (across == 0) return out;
    const auto& flags = *dirtyTileFlags_;
    // Pairs are column first, row second, in row order: with 3 tiles across, flag 7 gives (1, 2).
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) out.emplace_back(int(i % std::size_t(across)), int(i / std::size_t(across)));
    return out;
}

void PixelBuffer::markAllTilesDirty()
{
    const auto& flags = *dirtyTileFlags_;
    // If every flag is set already, the list is not touched and stays shared with copies.
    if (std::find(flags.begin(), flags.end(), false) == flags.end()) return;
    auto& own = uniqueFlags();
    std::fill(own.begin(), own.end(), true);
}

void PixelBuffer::clearDirtyState()
{
    // The mutation tracking fields are left alone, so clearing here does not end a tracked edit or
    // forget its area.
    dirty_ = PixelRect::empty();
    tilesSynced_ = PixelRect::empty();
    const auto& flags = *dirtyTileFlags_;
    if (std::find(flags.begin(), flags.end(), true) == flags.end()) return;
    auto& own = uniqueFlags();
    std::fill(own.begin(), own.end(), false);
}

// Starts with an empty area so that the sync at the end covers only this edit. Until then
// duplicatedPixels does not rely on the tiles mirroring the flat bytes.
void PixelBuffer::beginMutationTracking()
{
    isTrackingMutationDirty_ = true;
    mutationTilesAlreadySynced_ = false;
    mutationDirty_ = PixelRect::empty();
}

void PixelBuffer::endMutationTracking()
{
    // The area is empty while its maximum lies below its minimum, so this asks whether anything
    // was written. A writer that has synced its own tiles sets the flag to save the second copy.
    if (mutationDirty_.maxX >= mutationDirty_.minX && mutationDirty_.maxY >= mutationDirty_.minY
        && !mutationTilesAlreadySynced_)
        syncTilesFromPixels(mutationDirty_);
    isTrackingMutationDirty_ = false;
    mutationTilesAlreadySynced_ = false;
    mutationDirty_ = PixelRect::empty();
    // Cleared even when nothing was synced above, so raw writes must have been added to the
    // mutation area or synced before this call.
    flatMayLeadTiles_ = false;
}

void PixelBuffer::clear()
{
    splitIdentityIfShared();
    // A fresh zeroed block rather than writing zeros: cheaper, and a copy
    // that shares the old block keeps it.
    pixels_ = builtBlock(PixelBytes(pixels_->size()));
    // Keeps the number of tiles, so the flag list still matches, but every tile is empty again.
    tiles_ = CowBox<std::vector<PixelTile>>::make(tiles_->size());
    flatMayLeadTiles_ = false;
    // The rectangle includes its last pixel, so a width of 64 ends at 63. The palette planes are
    // not touched here; a later syncPaletteIndices sets their entries to 0.
    dirty_ = PixelRect {0, 0, std::max(width_ - 1, 0), std::max(height_ - 1, 0)};
    markAllTilesDirty();
    ++generation_;
}

std::vector<std::uint8_t>* PixelBuffer::mutablePixelIndices()
{
    // Without a plane the result is null, so callers check for one first. With a plane, a shared
    // block is detached before the pointer is handed out.
    return pixelIndices_ ? &pixelIndices_.mutableValue() : nullptr;
}

std::vector<std::uint16_t>* PixelBuffer::mutablePixelIndicesWide()
{
    return pixelIndicesWide_ ? &pixelIndicesWide_.mutableValue() : nullptr;
}

// nullopt removes the plane, while an empty vector is kept as a plane with no entries. The length
// is not checked against the picture, and the 16-bit plane stays as it is, so a caller switching
// widths must remove that one itself.
void PixelBuffer::setPixelIndices(std::optional<std::vector<std::uint8_t>> plane)
{
    pixelIndices_
        = plane ? CowBox<std::vector<std::uint8_t>>::make(std::move(*plane)) : CowBox<std::vector<std::uint8_t>>();
}

void PixelBuffer::setPixelIndicesWide(std::optional<std::vector<std::uint16_t>> plane)
{
    pixelIndicesWide_
        = plane ? CowBox<std::vector<std::uint16_t>>::make(std::move(*plane)) : CowBox<std::vector<std::uint16_t>>();
}

} // namespace ferno
