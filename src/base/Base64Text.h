#pragma once

// Base64 text written into memory the caller holds (a file being built),
// the same text as base64::encode gives.

#include <cstddef>
#include <cstdint>

namespace ferno::base64 {

// Characters of the padded text of `size` bytes.
constexpr std::size_t encodedSize(std::size_t size)
{
    return (size + 2) / 3 * 4;
}

// Writes the text of the bytes (encodedSize(size) characters) at `out`; returns its end.
char* encodeTo(const std::uint8_t* data, std::size_t size, char* out);

} // namespace ferno::base64
