#pragma once

// The chunk layout of a PNG file, walked without decoding anything: for the
// readers that look past libpng (animation chunks, what lies after the image
// data).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ferno {

inline constexpr std::array<std::uint8_t, 8> pngSignature {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

inline std::uint32_t pngBe32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

struct PngChunk {
    std::string_view type;
    std::span<const std::uint8_t> data;
    // Length, type, data and CRC, as they stand in the file.
    std::span<const std::uint8_t> whole;

    bool crcHolds() const;
};

// Walks the chunks of a PNG file; a chunk that claims more bytes than the
// file holds ends the walk as damaged.
class PngChunkReader {
public:
    explicit PngChunkReader(std::span<const std::uint8_t> bytes);

    bool signatureHolds() const { return valid_; }
    bool damaged() const { return damaged_; }
    std::optional<PngChunk> next();

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool valid_ = false;
    bool damaged_ = false;
};

} // namespace ferno
