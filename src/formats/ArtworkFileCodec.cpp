#include "formats/ArtworkFileCodec.h"

#include <stdexcept>

namespace ferno {

const ArtworkFileCodec& ArtworkFileCodec::standard()
{
    static const ArtworkFileCodec codec {
        [](const Artwork&) -> std::vector<std::uint8_t> {
            throw std::runtime_error("the artwork file writer is not available");
        },
        [](std::span<const std::uint8_t>) -> Artwork {
            throw std::runtime_error("the artwork file reader is not available");
        },
        [](std::span<const std::uint8_t>) -> Artwork {
            throw std::runtime_error("the older container reader is not available");
        },
    };
    return codec;
}

} // namespace ferno
