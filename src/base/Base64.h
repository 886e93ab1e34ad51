#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno::base64 {

// Standard alphabet with '=' padding.
std::string encode(const std::uint8_t* data, std::size_t size);
inline std::string encode(const std::vector<std::uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }

// Strict: rejects characters outside the alphabet, wrong padding, and a
// length that is not a multiple of four. Returns nothing on bad input.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

} // namespace ferno::base64
