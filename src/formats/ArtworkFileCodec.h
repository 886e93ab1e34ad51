#pragma once

#include "model/Artwork.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ferno {

// The file readers and the writer that opening and saving a document go
// through: the artwork file, and the older flat container that earlier
// versions wrote (read only). Tests put their own functions in, to make a
// writer fail or to see which reader ran.
struct ArtworkFileCodec {
    // Artwork to the bytes of an artwork file; throws on failure.
    std::function<std::vector<std::uint8_t>(const Artwork&)> encode;
    // The same bytes handed over a piece at a time as they are made, so
    // that the file is never held whole; none: encode's bytes in one piece.
    std::function<void(const Artwork&, const std::function<void(std::span<const std::uint8_t>)>&)> encodeTo;
    // Bytes of an artwork file to an artwork; throws on any problem.
    std::function<Artwork(std::span<const std::uint8_t>)> decode;
    // Bytes of the older container to an artwork; throws on any problem.
    std::function<Artwork(std::span<const std::uint8_t>)> decodeOlderContainer;

    // The program's own readers and writer.
    static const ArtworkFileCodec& standard();

    // The file's bytes to `write` through encodeTo, or encode when a codec has none.
    void encodeInPieces(const Artwork& artwork, const std::function<void(std::span<const std::uint8_t>)>& write) const;
};

} // namespace ferno
