#include "model/PixelTile.h"

#include "model/CopyOnWrite.h"

#include <cstring>

namespace ferno {

PixelTile PixelTile::withBytes(std::span<const std::uint8_t> bytes)
{
    PixelTile tile;
    if (bytes.size() != byteCount) return tile;
    tile.bytes_ = std::make_shared<Bytes>();
    std::memcpy(tile.bytes_->data(), bytes.data(), byteCount);
    return tile;
}

PixelTile PixelTile::zeroed()
{
    PixelTile tile;
    tile.bytes_ = std::make_shared<Bytes>(); // value-initialised: zeros
    return tile;
}

std::uint8_t* PixelTile::mutableData()
{
    if (!bytes_) {
        bytes_ = std::make_shared<Bytes>();
        return bytes_->data();
    }
    return cow::unique(bytes_).data();
}

std::span<const std::uint8_t, PixelTile::byteCount> PixelTile::emptyPixels()
{
    static const Bytes zeros {}; // thread-safe one-time initialisation
    return std::span<const std::uint8_t, byteCount>(zeros);
}

bool operator==(const PixelTile& a, const PixelTile& b)
{
    if (!a.bytes_ || !b.bytes_) return !a.bytes_ && !b.bytes_;
    return a.bytes_ == b.bytes_ || *a.bytes_ == *b.bytes_;
}

} // namespace ferno
