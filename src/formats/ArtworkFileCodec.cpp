#include "formats/ArtworkFileCodec.h"

#include "formats/ArtworkFileFormat.h"
#include "formats/DocumentSerializer.h"

namespace ferno {

const ArtworkFileCodec& ArtworkFileCodec::standard()
{
    static const ArtworkFileCodec codec {
        [](const Artwork& artwork) { return artworkFileFormat::encode(artwork); },
        [](std::span<const std::uint8_t> bytes) { return artworkFileFormat::decode(bytes); },
        [](std::span<const std::uint8_t> bytes) {
            return artworkFromDocumentData(documentSerializer::deserialize(bytes));
        },
    };
    return codec;
}

} // namespace ferno
