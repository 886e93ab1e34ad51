// A cel's keyed form read the artwork file's way (the picture's Base64 texts
// set aside and decoded straight into tiles, its number lists walked and
// read straight into their targets, members nobody reads walked past) must
// give exactly what the plain JSON parse and reader give: the same cel, or
// the same error.
#include "formats/ArtworkCelReader.h"
#include "model/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string readPlain(std::string_view text, ferno::Trace& out)
{
    try {
        out = ferno::readJson<ferno::Trace>(ferno::parseJson(text));
    } catch (const ferno::JsonError& e) {
        return e.what();
    }
    return {};
}

std::string readSetAside(std::string_view text, ferno::Trace& out)
{
    try {
        const auto cel = ferno::artworkFileFormat::parseCelJson(text);
        out = ferno::artworkFileFormat::readCel(cel);
    } catch (const ferno::JsonError& e) {
        return e.what();
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ferno;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Trace plain, fast;
    const std::string plainError = readPlain(text, plain);
    const std::string fastError = readSetAside(text, fast);
    if (plainError != fastError) std::abort();
    if (!plainError.empty()) return 0;
    const PixelBuffer& a = plain.image;
    const PixelBuffer& b = fast.image;
    if (a.width() != b.width() || a.height() != b.height() || a.tiles() != b.tiles()) std::abort();
    if (plain.tilemapGrid != fast.tilemapGrid || plain.position != fast.position) std::abort();
    const auto* planeA = a.pixelIndices();
    const auto* planeB = b.pixelIndices();
    if ((planeA == nullptr) != (planeB == nullptr) || (planeA && *planeA != *planeB)) std::abort();
    if (std::int64_t(a.width()) * a.height() <= (1 << 20)
        && !std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin(), b.pixels().end()))
        std::abort();
    return 0;
}
