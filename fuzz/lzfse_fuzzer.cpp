// LZFSE decoding of untrusted bytes; whatever decodes must also survive an
// encode and decode round trip unchanged.
#include "platform/compression/Lzfse.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> decoded;
    try {
        decoded = ferno::lzfse::decode(std::span<const std::uint8_t>(data, size), std::size_t(1) << 24);
    } catch (const ferno::LzfseError&) {
        return 0;
    }
    const std::vector<std::uint8_t> again = ferno::lzfse::decode(ferno::lzfse::encode(decoded), decoded.size());
    if (again != decoded) std::abort();
    return 0;
}
