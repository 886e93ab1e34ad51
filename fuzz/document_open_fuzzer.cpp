// Opening a document from untrusted bytes, as the editor does: the reader is
// chosen by content (pictures, artwork file, older container). A file either
// opens or fails with the one corrupt-file error; an opened artwork's first
// frame must flatten to exactly its canvas size.
//
// Seed corpus (fuzz/corpus/document_open_fuzzer/): a PNG, a JPEG, a still
// WebP and a three-frame GIF copied from the image decoder's corpus (made
// with the test fixtures of tests/platform/ImageFixtures.cpp), and a short
// text file that no reader accepts, and two-pixels.frn: a 2 x 1 still
// artwork (alphas 128 and 255) written by artworkFileFormat::encode; an
// animated PNG and an animated WebP of Pillow's encoders, copied from
// tests/data/animations; ImageMagick's deflate RGBA TIFF from tests/data/tiff.
#include "FuzzLimits.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/DocumentSerializer.h"
#include "formats/FernoFileDocument.h"
#include "render/FlattenFrame.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ostringstream log;
    // The program's readers, with the pixel memory budget of the fuzzers' machine.
    static const ferno::ArtworkFileCodec codec = [] {
        ferno::ArtworkFileCodec c = ferno::ArtworkFileCodec::standard();
        c.decode = [](std::span<const std::uint8_t> bytes) {
            ferno::artworkFileFormat::Limits limits;
            limits.maxPixelMemoryBytes = ferno::fuzz::pixelMemoryBudget;
            return ferno::artworkFileFormat::decode(bytes, limits);
        };
        c.decodeOlderContainer = [](std::span<const std::uint8_t> bytes) {
            return ferno::artworkFromDocumentData(
                ferno::documentSerializer::deserialize(bytes, ferno::fuzz::pixelMemoryBudget));
        };
        return c;
    }();
    ferno::DocumentServices services;
    services.codec = &codec;
    services.log = &log;
    try {
        const auto document = ferno::FernoFileDocument::read(std::span<const std::uint8_t>(data, size), services);
        const auto& artwork = document.artwork;
        const auto flat = ferno::flattenFrame(0, artwork);
        if (flat.size() != std::size_t(artwork.width) * std::size_t(artwork.height) * 4) std::abort();
    } catch (const ferno::FileReadCorruptFileError&) {
    }
    return 0;
}
