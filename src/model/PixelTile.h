#pragma once

#include "model/CopyOnWrite.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ferno {

// One 64 x 64 tile of a pixel buffer's mirror: either empty (no bytes, reads
// as transparent black) or exactly 16384 bytes, 64 rows of 64 r, g, b, a
// pixels. Copies share the bytes until one of them writes.
class PixelTile {
public:
    static constexpr int size = 64;
    static constexpr std::size_t rowBytes = 256;
    static constexpr std::size_t byteCount = 16384;
    using Bytes = std::array<std::uint8_t, byteCount>;

    PixelTile() = default; // empty

    // A tile holding a copy of exactly 16384 bytes; an empty tile for any other length.
    static PixelTile withBytes(std::span<const std::uint8_t> bytes);
    // A tile holding 16384 zero bytes (not the same as an empty tile).
    static PixelTile zeroed();
    // A tile holding 16384 bytes of no particular value, for a caller that
    // writes every one of them before the tile is read or shared; saves
    // clearing a block that is overwritten at once.
    static PixelTile forOverwrite();

    bool isEmpty() const { return !bytes_; }
    bool hasPixels() const { return bool(bytes_); }
    // The tile's bytes, or an empty span for an empty tile.
    std::span<const std::uint8_t> pixels() const
    {
        return bytes_ ? std::span<const std::uint8_t>(*bytes_) : std::span<const std::uint8_t>();
    }
    const std::uint8_t* data() const { return bytes_ ? bytes_->data() : nullptr; }

    // Writable bytes of this tile alone: an empty tile first gets 16384 zero
    // bytes, shared bytes are copied first.
    std::uint8_t* mutableData();
    void makeEmpty() { bytes_.reset(); }

    // Whether both tiles hold the very same storage (copy-on-write sharing).
    bool sharesStorageWith(const PixelTile& other) const { return bytes_.sharesWith(other.bytes_); }

    // The bytes of an empty tile for consumers that need bytes: one shared
    // array of 16384 zeros, never written.
    static std::span<const std::uint8_t, byteCount> emptyPixels();

    // Empty equals empty; an empty tile never equals one holding zero bytes.
    friend bool operator==(const PixelTile& a, const PixelTile& b);

private:
    CowBox<Bytes> bytes_;
};

} // namespace ferno
