#pragma once

// User-perceived characters (extended grapheme clusters) of UTF-8 text, by
// ICU's character break iterator, and the Unicode scalars of UTF-8 text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// The clusters in order, each as the UTF-8 bytes it spans. Invalid UTF-8
// sequences count as one character each and are kept as they were.
std::vector<std::string> splitGraphemes(std::string_view utf8);
std::size_t graphemeCount(std::string_view utf8);
// The text's first `count` characters (all of it when it has fewer),
// found without looking further into the text than they reach.
std::string_view leadingGraphemes(std::string_view utf8, std::size_t count);

// The first Unicode scalar of the text; nothing for empty text or when the
// text does not start with a well-formed UTF-8 sequence.
std::optional<char32_t> firstScalar(std::string_view utf8);

// The scalar as UTF-8; nothing for a surrogate or a value above U+10FFFF.
std::optional<std::string> utf8FromScalar(char32_t scalar);

bool isUnicodeScalar(long long value);

bool isValidUtf8(std::string_view text);

// The scalars of valid UTF-8 text in order.
std::vector<char32_t> scalarsOf(std::string_view utf8);

} // namespace ferno
