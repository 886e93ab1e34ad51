#include "model/PixelTile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ferno {

namespace {

int clampedRows(int rows)
{
    return std::clamp(rows, 1, PixelTile::size);
}

bool allZero(const std::uint8_t* bytes, std::size_t n)
{
    return std::all_of(bytes, bytes + n, [](std::uint8_t v) { return v == 0; });
}

} // namespace

PixelTile::Block* PixelTile::allocate(int rows, bool zero)
{
    const std::size_t bytes = std::size_t(rows) * rowBytes;
    void* memory = ::operator new(headerBytes + bytes);
    auto* block = new (memory) Block;
    block->rows = std::uint32_t(rows);
    if (zero) std::memset(bytesOf(block), 0, bytes);
    return block;
}

PixelTile::PixelTile(const PixelTile& other)
    : block_(other.block_)
{
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

PixelTile::PixelTile(PixelTile&& other) noexcept
    : block_(std::exchange(other.block_, nullptr))
{
}

PixelTile& PixelTile::operator=(PixelTile other) noexcept
{
    std::swap(block_, other.block_);
    return *this;
}

void PixelTile::makeEmpty()
{
    // A count of 1 read here means no other holder exists; acq_rel orders
    // every holder's reads before the block is freed.
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block_->~Block();
        ::operator delete(static_cast<void*>(block_));
    }
    block_ = nullptr;
}

PixelTile PixelTile::withBytes(std::span<const std::uint8_t> bytes)
{
    PixelTile tile;
    if (bytes.size() != byteCount) return tile;
    tile.block_ = allocate(size, false);
    std::memcpy(bytesOf(tile.block_), bytes.data(), byteCount);
    return tile;
}

PixelTile PixelTile::zeroed(int rows)
{
    PixelTile tile;
    tile.block_ = allocate(clampedRows(rows), true);
    return tile;
}

PixelTile PixelTile::forOverwrite(int rows)
{
    PixelTile tile;
    tile.block_ = allocate(clampedRows(rows), false);
    return tile;
}

std::uint8_t* PixelTile::mutableData(int rows)
{
    if (!block_) {
        block_ = allocate(clampedRows(rows), true);
        return bytesOf(block_);
    }
    if (block_->refs.load(std::memory_order_acquire) != 1) {
        Block* own = allocate(int(block_->rows), false);
        std::memcpy(bytesOf(own), bytesOf(block_), byteSize());
        PixelTile old;
        old.block_ = std::exchange(block_, own);
    }
    return bytesOf(block_);
}

PixelTile PixelTile::withRows(int rows) const
{
    if (!block_) return {};
    rows = clampedRows(rows);
    if (int(block_->rows) == rows) return *this;
    PixelTile out;
    out.block_ = allocate(rows, false);
    const std::size_t kept = std::min(std::size_t(rows), std::size_t(block_->rows)) * rowBytes;
    std::memcpy(bytesOf(out.block_), bytesOf(block_), kept);
    std::memset(bytesOf(out.block_) + kept, 0, std::size_t(rows) * rowBytes - kept);
    return out;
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
    const std::size_t na = a.byteSize();
    const std::size_t nb = b.byteSize();
    const std::size_t common = std::min(na, nb);
    if (std::memcmp(a.data(), b.data(), common) != 0) return false;
    return na > nb ? allZero(a.data() + common, na - common) : allZero(b.data() + common, nb - common);
}

} // namespace ferno
