// Opening a document from untrusted bytes, as the editor does: the reader is
// chosen by content (pictures, artwork file, older container). A file either
// opens or fails with the one corrupt-file error; an opened artwork's first
// frame must flatten to exactly its canvas size.
//
// Seed corpus (fuzz/corpus/document_open_fuzzer/): a PNG, a JPEG, a still
// WebP and a three-frame GIF copied from the image decoder's corpus (made
// with the test fixtures of tests/platform/ImageFixtures.cpp), and a short
// text file that no reader accepts, and two-pixels.frn: a 2 x 1 still
// artwork (alphas 128 and 255) written by artworkFileFormat::encode.
#include "formats/FernoFileDocument.h"
#include "formats/FlattenFrame.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ostringstream log;
    ferno::DocumentServices services;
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
