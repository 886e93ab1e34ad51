#pragma once

// How much work zlib did for a piece of code: the bytes it inflated and the
// bytes it ran a CRC over, counted by every caller in the test process
// (libpng's calls too, as they reach zlib through the same symbols). A
// hostile-input test bounds a decoder's work with these, never with time.

#include <cstdint>
#include <functional>

namespace ferno::test {

struct ZlibWork {
    std::uint64_t inflatedBytes = 0;
    std::uint64_t crcBytes = 0;
};

// What zlib did while `work` ran on this thread (other threads' work in
// that time is counted too; tests run one at a time).
ZlibWork zlibWorkOf(const std::function<void()>& work);

} // namespace ferno::test
