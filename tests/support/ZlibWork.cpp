/*
 * Wraps two zlib functions to add up their bytes in process-wide counters, then reports how far
 * these moved during one call.
 */
#include "support/ZlibWork.h"

#include <dlfcn.h>
#include <zlib.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t> inflatedBytes {0};
std::atomic<std::uint64_t> crcBytes {0};

// RTLD_NEXT skips this object's own definition, so a wrapper doesn't find and call itself.
template <class Fn> Fn nextDefinition(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

// These stand before zlib's own definitions in the process's symbol lookup,
// count, and hand on to zlib.
extern "C" int inflate(z_streamp stream, int flush)
{
    static const auto real = nextDefinition<int (*)(z_streamp, int)>("inflate");
    // total_out runs over the whole stream: 1000 before and 1500 after adds 500.
    const uLong before = stream->total_out;
    const int result = real(stream, flush);
    inflatedBytes += stream->total_out - before;
    return result;
}

extern "C" uLong crc32(uLong crc, const Bytef* buffer, uInt length)
{
    static const auto real = nextDefinition<uLong (*)(uLong, const Bytef*, uInt)>("crc32");
    // A null buffer only asks for the initial CRC value.
    if (buffer) crcBytes += length;
    return real(crc, buffer, length);
}

namespace ferno::test {

ZlibWork zlibWorkOf(const std::function<void()>& work)
{
    // The counters are never reset, hence the differences.
    const std::uint64_t inflated = inflatedBytes.load();
    const std::uint64_t crc = crcBytes.load();
    work();
    return {inflatedBytes.load() - inflated, crcBytes.load() - crc};
}

} // namespace ferno::test
