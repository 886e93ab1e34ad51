#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ferno {

// One character of UTF-8 text: its code point and how many bytes it takes.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// The character that starts at byte `at`; none where the bytes there are
// not well-formed UTF-8 (a stray continuation byte, a sequence cut short,
// an overlong form, a surrogate, or beyond U+10FFFF).
std::optional<Utf8Char> utf8CharAt(std::string_view text, std::size_t at);

} // namespace ferno
