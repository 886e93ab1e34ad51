#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ferno {

// One 64 x 64 tile of a pixel buffer's mirror: either empty (no bytes, reads
// as transparent black) or a block of rows of r, g, b, a pixels. A full tile
// holds 64 rows of 64 pixels (16384 bytes); a tile at the bottom or right
// edge of a picture holds only the rows and columns inside the picture, so a
// picture a few pixels high or wide costs about its own bytes rather than
// whole tiles. The rows lie one after another, `stride()` bytes apart (4
// bytes a column held): every reader finds a pixel through `offsetOf`.
// Copies share the bytes until one of them writes.
class PixelTile {
public:
    static constexpr int size = 64;
    // The bytes of a full tile's row, and of a full tile (as stored in files).
    static constexpr std::size_t fullRowBytes = 256;
    static constexpr std::size_t byteCount = 16384;

    PixelTile() = default; // empty
    PixelTile(const PixelTile& other);
    PixelTile(PixelTile&& other) noexcept;
    PixelTile& operator=(PixelTile other) noexcept;
    ~PixelTile() { makeEmpty(); }

    // A full tile holding a copy of exactly 16384 bytes; an empty tile for any other length.
    static PixelTile withBytes(std::span<const std::uint8_t> bytes);
    // A tile holding `rows` rows of `cols` columns of zero bytes (not the
    // same as an empty tile); both are clamped to 1..64.
    static PixelTile zeroed(int rows = size, int cols = size);
    // A tile of that shape of no particular value, for a caller that writes
    // every byte of it before the tile is read or shared; saves clearing a
    // block that is overwritten at once.
    static PixelTile forOverwrite(int rows = size, int cols = size);

    bool isEmpty() const { return !block_; }
    bool hasPixels() const { return block_ != nullptr; }
    // Whether the tile reads as transparent black throughout: empty, or
    // holding only zero bytes (what the writer stores as no tile).
    bool readsAsBlank() const;
    // Rows and columns held: 0 for an empty tile.
    int rows() const { return block_ ? int(block_->rows) : 0; }
    int cols() const { return block_ ? int(block_->cols) : 0; }
    // Bytes from one row to the next. An empty tile answers for the bytes
    // of emptyPixels(), the full tile of zeros a reader may take in its place.
    std::size_t stride() const { return block_ ? std::size_t(block_->cols) * 4 : fullRowBytes; }
    // Byte offset of the pixel at column x, row y of this tile (inside it).
    std::size_t offsetOf(int x, int y) const { return std::size_t(y) * stride() + std::size_t(x) * 4; }
    // Whether the tile holds bytes for column x, row y.
    bool holds(int x, int y) const { return block_ && x >= 0 && y >= 0 && x < cols() && y < rows(); }
    // The tile's bytes (rows() * stride()), or an empty span for an empty tile.
    std::span<const std::uint8_t> pixels() const
    {
        return block_ ? std::span<const std::uint8_t>(bytesOf(block_), byteSize()) : std::span<const std::uint8_t>();
    }
    const std::uint8_t* data() const { return block_ ? bytesOf(block_) : nullptr; }
    // Row y's bytes (cols() * 4 of them), nullptr for an empty tile.
    const std::uint8_t* row(int y) const { return block_ ? bytesOf(block_) + std::size_t(y) * stride() : nullptr; }
    std::size_t byteSize() const { return std::size_t(rows()) * std::size_t(cols()) * 4; }

    // Writable bytes of this tile alone: an empty tile first gets `rows`
    // rows of `cols` columns of zero bytes, shared bytes are copied first.
    // A tile holding bytes keeps its shape.
    std::uint8_t* mutableData(int rows = size, int cols = size);
    void makeEmpty();

    // This tile cut (or zero-padded) to `rows` rows of `cols` columns;
    // shares the bytes when it already has that shape. An empty tile stays empty.
    PixelTile withShape(int rows, int cols) const;

    // Bytes [begin, end) of this tile as stored whole (64 rows of 256
    // bytes): zeros below its rows and right of its columns, and everywhere
    // for an empty tile. end is at most 16384.
    void copyStored(std::size_t begin, std::size_t end, std::uint8_t* out) const;

    // Whether both tiles hold the very same storage (copy-on-write sharing).
    bool sharesStorageWith(const PixelTile& other) const { return block_ && block_ == other.block_; }

    // The bytes of an empty tile for consumers that need bytes: one shared
    // array of 16384 zeros, never written.
    static std::span<const std::uint8_t, byteCount> emptyPixels();

    // Empty equals empty; an empty tile never equals one holding zero bytes.
    // Tiles of different shapes are equal when the pixels they both hold
    // are and every further pixel either holds is zero.
    friend bool operator==(const PixelTile& a, const PixelTile& b);

private:
    // One allocation: the header, then the rows.
    struct Block {
        std::atomic<std::uint32_t> refs {1};
        std::uint16_t rows = 0;
        std::uint16_t cols = 0;
    };
    static constexpr std::size_t headerBytes = 16;
    static_assert(sizeof(Block) <= headerBytes);

    static Block* allocate(int rows, int cols, bool zero);
    static std::uint8_t* bytesOf(Block* block) { return reinterpret_cast<std::uint8_t*>(block) + headerBytes; }
    static const std::uint8_t* bytesOf(const Block* block)
    {
        return reinterpret_cast<const std::uint8_t*>(block) + headerBytes;
    }

    Block* block_ = nullptr;
};

} // namespace ferno
