// The older flat container on untrusted bytes: the reader either fails with
// JsonError or returns layers whose pixels hold exactly their size, and the
// conversion to an artwork never fails.
#include "FuzzLimits.h"
#include "formats/DocumentSerializer.h"
#include "formats/FileFormatError.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ferno;
    DocumentData document;
    try {
        document = documentSerializer::deserialize(std::span<const std::uint8_t>(data, size), fuzz::pixelMemoryBudget);
    } catch (const JsonError&) {
        return 0;
    } catch (const FileFormatError& e) {
        check(e.kind() == FileFormatError::Kind::tooLargeForMemory);
        return 0;
    }
    for (const auto& layer : document.layers)
        check(layer.pixels.size() == std::size_t(layer.layerWidth) * std::size_t(layer.layerHeight) * 4);
    const std::size_t layerCount = document.layers.size();
    const Artwork artwork = artworkFromDocumentData(std::move(document));
    check(artwork.frames.size() == 1 && !artwork.layers.empty());
    check(layerCount == 0 || artwork.layers.size() == layerCount);
    check(artwork.nextLayerNumber == std::int64_t(artwork.layers.size()) + 1);
    (void)dumpJson(writeJson(artwork));
    return 0;
}
