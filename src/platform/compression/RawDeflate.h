#pragma once

// One-shot decoding of raw DEFLATE streams (RFC 1951: no zlib header, no
// Adler-32 trailer) into a buffer the caller sizes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ferno::deflate {

// Inflates input into output and returns the number of bytes written. A
// stream that inflates to more than output holds is cut at output.size()
// without a failure; one that inflates to less returns the shorter count.
// Returns 0 for an empty, corrupt or truncated stream. Never reads past the
// end of input nor writes past the end of output.
std::size_t inflateRaw(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

} // namespace ferno::deflate
