/*
 * Manages the storage behind a pixel tile: one heap block, a header followed by pixel rows, shared
 * between copies through an atomic count. Copying raises the count, makeEmpty lowers it and frees
 * the block with the last holder, and mutableData secures an unshared block before handing out a
 * writable pointer. Comparison and stored-form copying treat pixels outside a smaller tile's shape
 * as zeros.
 */
#include "model/PixelTile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ferno {

namespace {

int clampedSide(int n)
{
    return std::clamp(n, 1, PixelTile::size);
}

bool allZero(const std::uint8_t* bytes, std::size_t n)
{
    return std::all_of(bytes, bytes + n, [](std::uint8_t v) { return v == 0; });
}

// The blend lanes load whole groups of up to 16 pixels. Where a run ends
// inside a tile narrower than a group, the group's load reaches past the
// pixels it uses (into the tile's next rows, and past the last one): a
// narrow tile keeps that many bytes more behind its rows, so every such
// load stays inside its block.
constexpr std::size_t laneReadSlack = 64;

} // namespace

// Returns a block whose count of 1 belongs to the tile that takes it. Sides must already be within
// 1 to 64. A tile of 5 rows and 3 columns takes 16 header bytes, 60 pixel bytes and 64 of slack.
// Pixel bytes are left unset unless `zero` is true.
PixelTile::Block* PixelTile::allocate(int rows, int cols, bool zero)
{
    const std::size_t bytes = std::size_t(rows) * std::size_t(cols) * 4;
    const std::size_t slack = cols < size ? laneReadSlack : 0;
    void* memory = ::operator new(headerBytes + bytes + slack);
    auto* block = new (memory) Block;
    block->rows = std::uint16_t(rows);
    block->cols = std::uint16_t(cols);
    if (zero) std::memset(bytesOf(block), 0, bytes);
    if (slack) std::memset(bytesOf(block) + bytes, 0, slack);
    return block;
}

PixelTile::PixelTile(const PixelTile& other)
    : block_(other.block_)
{
    // Relaxed order is enough, since the tile being copied already holds the block and keeps it
    // alive.
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

PixelTile::PixelTile(PixelTile&& other) noexcept
    : block_(std::exchange(other.block_, nullptr))
{
}

PixelTile& PixelTile::operator=(PixelTile other) noexcept
{
    // The parameter is already a copy, so the swap hands it the old block, which is released when
    // it is destroyed. Self-assignment needs no test.
    std::swap(block_, other.block_);
    return *this;
}

bool PixelTile::readsAsBlank() const
{
    const std::span<const std::uint8_t> bytes = pixels();
    // Compares the bytes with themselves shifted by one: if the first is 0 and each equals its
    // neighbour, all are 0.
    return bytes.empty() || (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

void PixelTile::makeEmpty()
{
    // A count of 1 read here means no other holder exists; acq_rel orders
    // every holder's reads before the block is freed.
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block was built by placement new in raw memory, so it is destroyed and freed in two
        // separate steps.
        block_->~Block();
        ::operator delete(static_cast<void*>(block_));
    }
    block_ = nullptr;
}

PixelTile PixelTile::withBytes(std::span<const std::uint8_t> bytes)
{
    PixelTile tile;
    if (bytes.size() != byteCount) return tile;
    tile.block_ = allocate(size, size, false);
    std::memcpy(bytesOf(tile.block_), bytes.data(), byteCount);
    return tile;
}

PixelTile PixelTile::zeroed(int rows, int cols)
{
    PixelTile tile;
    tile.block_ = allocate(clampedSide(rows), clampedSide(cols), true);
    return tile;
}

PixelTile PixelTile::forOverwrite(int rows, int cols)
{
    PixelTile tile;
    tile.block_ = allocate(clampedSide(rows), clampedSide(cols), false);
    return tile;
}

// The pointer is good for writing only while this tile is the sole holder. Once the tile is
// copied, writes through it would show in the copy too, so ask again.
std::uint8_t* PixelTile::mutableData(int rows, int cols)
{
    if (!block_) {
        block_ = allocate(clampedSide(rows), clampedSide(cols), true);
        return bytesOf(block_);
    }
    // Acquire pairs with the release in makeEmpty: when the count reads 1, former holders have
    // finished reading.
    if (block_->refs.load(std::memory_order_acquire) != 1) {
        Block* own = allocate(int(block_->rows), int(block_->cols), false);
        std::memcpy(bytesOf(own), bytesOf(block_), byteSize());
        PixelTile old;
        // The temporary takes over the shared reference and drops it on leaving, freeing the block
        // if the other holders have gone meanwhile.
        old.block_ = std::exchange(block_, own);
    }
    return bytesOf(block_);
}

PixelTile PixelTile::withShape(int rows, int cols) const
{
    if (!block_) return {};
    rows = clampedSide(rows);
    cols = clampedSide(cols);
    if (int(block_->rows) == rows && int(block_->cols) == cols) return *this;
    PixelTile out;
    // Cleared first, because the copy below fills only the overlap. Going from 10 rows of 64 to 20
    // rows of 32 copies 10 rows of 128 bytes.
    out.block_ = allocate(rows, cols, true);
    const int keptRows = std::min(rows, int(block_->rows));
    const std::size_t keptBytes = std::size_t(std::min(cols, int(block_->cols))) * 4;
    for (int r = 0; r < keptRows; ++r)
        std::memcpy(bytesOf(out.block_) + std::size_t(r) * out.stride(), row(r), keptBytes);
    return out;
}

void PixelTile::copyStored(std::size_t begin, std::size_t end, std::uint8_t* out) const
{
    end = std::min(end, byteCount);
    if (begin >= end) return;
    if (block_ && block_->rows == size && block_->cols == size) {
        std::memcpy(out, bytesOf(block_) + begin, end - begin);
        return;
    }
    const std::size_t held = std::size_t(cols()) * 4;
    // Each pass stays within one stored row. With 10 columns held, the range 250 to 300 first
    // writes 6 zeros to finish row 0, then copies 40 bytes of row 1 and adds 4 zeros.
    while (begin < end) {
        const std::size_t y = begin / fullRowBytes, x = begin % fullRowBytes;
        const std::size_t n = std::min(end - begin, fullRowBytes - x);
        // The part of this stretch the tile holds; zeros after it.
        const std::size_t kept = y < std::size_t(rows()) && x < held ? std::min(n, held - x) : 0;
        if (kept) std::memcpy(out, row(int(y)) + x, kept);
        std::memset(out + kept, 0, n - kept);
        out += n;
        begin += n;
    }
}

std::span<const std::uint8_t, PixelTile::byteCount> PixelTile::emptyPixels()
{
    static const std::uint8_t zeros[byteCount] {}; // thread-safe one-time initialisation
    return std::span<const std::uint8_t, byteCount>(zeros);
}

bool operator==(const PixelTile& a, const PixelTile& b)
{
    if (!a.block_ || !b.block_) return !a.block_ && !b.block_;
    if (a.block_ == b.block_) return true;
    if (a.rows() == b.rows() && a.cols() == b.cols()) return std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
    const int rows = std::max(a.rows(), b.rows());
    const std::size_t common = std::size_t(std::min(a.cols(), b.cols())) * 4;
    for (int r = 0; r < rows; ++r) {
        // A row below a tile's last counts as zero bytes long, so only the other tile's row is
        // tested for zeros.
        const std::size_t na = r < a.rows() ? std::size_t(a.cols()) * 4 : 0;
        const std::size_t nb = r < b.rows() ? std::size_t(b.cols()) * 4 : 0;
        const std::uint8_t* ra = a.row(r);
        const std::uint8_t* rb = b.row(r);
        if (na && nb) {
            if (std::memcmp(ra, rb, common) != 0) return false;
            if (!allZero(ra + common, na - common) || !allZero(rb + common, nb - common)) return false;
        } else if (!allZero(ra, na) || !allZero(rb, nb)) {
            return false;
        }
    }
    return true;
}

} // namespace ferno
