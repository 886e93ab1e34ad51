/*
 * Binds the codec's function slots to the artwork format and the older container's deserializer,
 * and hands a file's bytes to a sink in pieces or whole.
 */
#include "formats/ArtworkFileCodec.h"

#include "formats/ArtworkFileFormat.h"
#include "formats/DocumentSerializer.h"

namespace ferno {

const ArtworkFileCodec& ArtworkFileCodec::standard()
{
    // Built on the first call, which the language makes thread-safe, then shared by every caller;
    // const, so none can swap a function for the others.
    static const ArtworkFileCodec codec {
        [](const Artwork& artwork) { return artworkFileFormat::encode(artwork); },
        [](const Artwork& artwork, const artworkFileFormat::ByteSink& write) {
            artworkFileFormat::encodeTo(artwork, write);
        },
        [](std::span<const std::uint8_t> bytes) { return artworkFileFormat::decode(bytes); },
        [](std::span<const std::uint8_t> bytes) {
            return artworkFromDocumentData(documentSerializer::deserialize(bytes));
        },
    };
    return codec;
}

void ArtworkFileCodec::encodeInPieces(
    const Artwork& artwork, const std::function<void(std::span<const std::uint8_t>)>& write) const
{
    // An empty std::function tests false. The fallback then needs encode set, or the call throws
    // std::bad_function_call; its span views a temporary vector, so write must copy whatever it
    // keeps.
    if (encodeTo)
        encodeTo(artwork, write);
    else
        write(encode(artwork));
}

} // namespace ferno
