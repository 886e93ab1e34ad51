/*
 * Steps through a PNG's chunks as views into the caller's bytes, copying nothing, so those bytes
 * must outlive the reader and its chunks. Damage is remembered, and next then keeps returning
 * nothing.
 */
#include "platform/image/PngChunks.h"

#include <zlib.h>

#include <algorithm>

namespace ferno {

namespace {

constexpr std::uint32_t maxChunkLength = 0x7fffffffu;

} // namespace

bool PngChunk::crcHolds() const
{
    // The stored CRC follows the data directly; it covers type and data but not the length, hence
    // the 4 bytes skipped below.
    const std::uint8_t* crcAt = data.data() + data.size();
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), whole.data() + 4, 4 + data.size());
    return std::uint32_t(crc) == pngBe32(crcAt);
}

PngChunkReader::PngChunkReader(std::span<const std::uint8_t> bytes)
    : bytes_(bytes)
{
    valid_ = bytes.size() >= pngSignature.size() && std::equal(pngSignature.begin(), pngSignature.end(), bytes.begin());
    at_ = pngSignature.size();
}

std::optional<PngChunk> PngChunkReader::next()
{
    if (!valid_ || damaged_ || at_ >= bytes_.size()) return std::nullopt;
    // Length, type and CRC take 4 bytes each, so 12 is the smallest chunk. This also keeps the
    // subtraction below from wrapping: with 20 bytes left, a length of 8 fits and 9 is damage.
    if (bytes_.size() - at_ < 12) {
        damaged_ = true;
        return std::nullopt;
    }
    const std::uint32_t length = pngBe32(bytes_.data() + at_);
    if (length > maxChunkLength || length > bytes_.size() - at_ - 12) {
        damaged_ = true;
        return std::nullopt;
    }
    PngChunk chunk {std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_ + 4), 4),
        bytes_.subspan(at_ + 8, length), bytes_.subspan(at_, std::size_t(length) + 12)};
    at_ += std::size_t(length) + 12;
    return chunk;
}

} // namespace ferno
