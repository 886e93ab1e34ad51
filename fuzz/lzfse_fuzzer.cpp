// LZFSE decoding of untrusted bytes, with the artwork file's own output
// limit; whatever decodes must also survive an encode and decode round trip
// unchanged. Both output forms (a growing vector, memory taken once) must
// agree: the same bytes, or the same kind of error. The decoder takes memory
// only as blocks really decode, so no input of a few kilobytes can ask for
// gigabytes.
#include "formats/FileLimits.h"
#include "platform/compression/Lzfse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t limit = ferno::fileLimits::maxArtworkStreamBytes();
    std::vector<std::uint8_t> decoded;
    try {
        decoded = ferno::lzfse::decode(input, limit);
    } catch (const ferno::LzfseError& e) {
        try {
            (void)ferno::lzfse::decodeBytes(input, limit);
        } catch (const ferno::LzfseError& again) {
            if (again.kind() != e.kind()) std::abort();
            return 0;
        }
        std::abort();
    }
    const auto bytes = ferno::lzfse::decodeBytes(input, limit);
    if (!std::equal(decoded.begin(), decoded.end(), bytes.data(), bytes.data() + bytes.size())) std::abort();
    const std::vector<std::uint8_t> again = ferno::lzfse::decode(ferno::lzfse::encode(decoded), decoded.size());
    if (again != decoded) std::abort();
    return 0;
}
