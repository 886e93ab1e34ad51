#pragma once

#include <cstddef>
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

// The byte count `text` decodes to, from its length and padding alone;
// nothing when its length is not a multiple of four.
std::optional<std::size_t> decodedSize(std::string_view text);
// Decodes straight into `out`, which holds decodedSize(text) bytes, with
// the checks of decode(); false on bad input (`out` is then partly written).
bool decodeInto(std::string_view text, std::uint8_t* out);

// How many characters `text` starts with that may stand in Base64 text
// (the alphabet and '='); where such a run ends, cheaply.
std::size_t alphabetRun(std::string_view text);

} // namespace ferno::base64
