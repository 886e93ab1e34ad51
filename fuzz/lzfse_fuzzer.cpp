// LZFSE decoding of untrusted bytes, with the artwork file's own output
// limit; whatever decodes must also survive an encode and decode round trip
// unchanged. The decoder takes memory only as blocks really decode, so no
// input of a few kilobytes can ask for gigabytes.
#include "formats/FileLimits.h"
#include "platform/compression/Lzfse.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> decoded;
    try {
        decoded = ferno::lzfse::decode(
            std::span<const std::uint8_t>(data, size), ferno::fileLimits::maxArtworkStreamBytes);
    } catch (const ferno::LzfseError&) {
        return 0;
    }
    const std::vector<std::uint8_t> again = ferno::lzfse::decode(ferno::lzfse::encode(decoded), decoded.size());
    if (again != decoded) std::abort();
    return 0;
}
