#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ferno {

// One 64 x 64 tile of a pixel buffer's mirror: either empty (no bytes, reads
// as transparent black) or a block of whole rows of 64 r, g, b, a pixels
// (256 bytes a row). A full tile holds 64 rows (16384 bytes); a tile at the
// bottom edge of a picture holds only the rows inside the picture, so a
// picture a few rows high costs about its own bytes rather than whole tiles.
// Row r of a tile always starts at byte r * 256. Copies share the bytes
// until one of them writes.
class PixelTile {
public:
    static constexpr int size = 64;
    static constexpr std::size_t rowBytes = 256;
    // The bytes of a full tile (and of a tile as stored in files).
    static constexpr std::size_t byteCount = 16384;

    PixelTile() = default; // empty
    PixelTile(const PixelTile& other);
    PixelTile(PixelTile&& other) noexcept;
    PixelTile& operator=(PixelTile other) noexcept;
    ~PixelTile() { makeEmpty(); }

    // A full tile holding a copy of exactly 16384 bytes; an empty tile for any other length.
    static PixelTile withBytes(std::span<const std::uint8_t> bytes);
    // A tile holding `rows` rows of zero bytes (not the same as an empty
    // tile); rows are clamped to 1..64.
    static PixelTile zeroed(int rows = size);
    // A tile of `rows` rows of no particular value, for a caller that
    // writes every one of them before the tile is read or shared; saves
    // clearing a block that is overwritten at once.
    static PixelTile forOverwrite(int rows = size);

    bool isEmpty() const { return !block_; }
    bool hasPixels() const { return block_ != nullptr; }
    // Rows held: 0 for an empty tile.
    int rows() const { return block_ ? int(block_->rows) : 0; }
    // The tile's bytes (rows() * 256), or an empty span for an empty tile.
    std::span<const std::uint8_t> pixels() const
    {
        return block_ ? std::span<const std::uint8_t>(bytesOf(block_), byteSize()) : std::span<const std::uint8_t>();
    }
    const std::uint8_t* data() const { return block_ ? bytesOf(block_) : nullptr; }
    std::size_t byteSize() const { return std::size_t(rows()) * rowBytes; }

    // Writable bytes of this tile alone: an empty tile first gets `rows`
    // rows of zero bytes, shared bytes are copied first. A tile holding
    // bytes keeps its rows.
    std::uint8_t* mutableData(int rows = size);
    void makeEmpty();

    // This tile cut (or zero-padded) to `rows` rows; shares the bytes when
    // it already holds that many. An empty tile stays empty.
    PixelTile withRows(int rows) const;

    // Whether both tiles hold the very same storage (copy-on-write sharing).
    bool sharesStorageWith(const PixelTile& other) const { return block_ && block_ == other.block_; }

    // The bytes of an empty tile for consumers that need bytes: one shared
    // array of 16384 zeros, never written.
    static std::span<const std::uint8_t, byteCount> emptyPixels();

    // Empty equals empty; an empty tile never equals one holding zero bytes.
    // Tiles of different heights are equal when their common rows are and
    // the taller one's further rows are zero.
    friend bool operator==(const PixelTile& a, const PixelTile& b);

private:
    // One allocation: the header, then the rows.
    struct Block {
        std::atomic<std::uint32_t> refs {1};
        std::uint32_t rows = 0;
    };
    static constexpr std::size_t headerBytes = 16;
    static_assert(sizeof(Block) <= headerBytes);

    static Block* allocate(int rows, bool zero);
    static std::uint8_t* bytesOf(Block* block) { return reinterpret_cast<std::uint8_t*>(block) + headerBytes; }
    static const std::uint8_t* bytesOf(const Block* block)
    {
        return reinterpret_cast<const std::uint8_t*>(block) + headerBytes;
    }

    Block* block_ = nullptr;
};

} // namespace ferno
