#include "model/PixelTile.h"

#include <cstring>

namespace ferno {

PixelTile PixelTile::withBytes(std::span<const std::uint8_t> bytes)
{
    PixelTile tile;
    if (bytes.size() != byteCount) return tile;
    tile.bytes_ = CowBox<Bytes>::makeForOverwrite();
    std::memcpy(tile.bytes_.mutableValue().data(), bytes.data(), byteCount);
    return tile;
}

PixelTile PixelTile::zeroed()
{
    PixelTile tile;
    tile.bytes_ = CowBox<Bytes>::make(); // value-initialised: zeros
    return tile;
}

PixelTile PixelTile::forOverwrite()
{
    PixelTile tile;
    tile.bytes_ = CowBox<Bytes>::makeForOverwrite();
    return tile;
}

std::uint8_t* PixelTile::mutableData()
{
    if (!bytes_) {
        bytes_ = CowBox<Bytes>::make();
        return bytes_.mutableValue().data();
    }
    return bytes_.mutableValue().data();
}

std::span<const std::uint8_t, PixelTile::byteCount> PixelTile::emptyPixels()
{
    static const Bytes zeros {}; // thread-safe one-time initialisation
    return std::span<const std::uint8_t, byteCount>(zeros);
}

bool operator==(const PixelTile& a, const PixelTile& b)
{
    if (!a.bytes_ || !b.bytes_) return !a.bytes_ && !b.bytes_;
    return a.bytes_.sharesWith(b.bytes_) || *a.bytes_ == *b.bytes_;
}

} // namespace ferno
