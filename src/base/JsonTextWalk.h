#pragma once

// Walking JSON text without building values: a value nobody reads is passed
// over, and a long array of integers (the number forms of older pictures)
// is counted and checked, then read straight into its target. A text is
// accepted here exactly where the JSON parser accepts it, and its numbers
// read as the parser reads them (one too small for a double is zero, one
// too large refused).

#include "base/Json.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace ferno::jsonText {

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks past one value beginning at `at` (not at a space), nesting no more
// than `levels` arrays and objects. False when the parser would refuse it
// (`at` is then anywhere).
bool skipValue(std::string_view text, std::size_t& at, int levels);

// A whole text of one value built straight from it, as the parser builds
// it (the same value, numbers of the same kinds), when its strings hold no
// escapes and its objects no repeated key, the plain JSON our own writers
// make; nothing for any other text, which the parser is then to read.
std::optional<Json> readPlainValue(std::string_view text);

// An array of integers as walked: its count, and the first entry that the
// integer reading of JSON values (JsonCodec<T>) refuses, with a value of
// that entry's kind that makes the codec give the very same error.
struct NumberList {
    std::string_view items; // the text between the brackets
    std::size_t count = 0;
    std::optional<std::pair<std::size_t, Json>> firstRefused;
};

// Walks the array beginning at `at` (its '[') as integers of type T
// (std::uint8_t, std::uint32_t, std::int64_t), leaving `at` past its ']'.
// Nothing when the parser would refuse the text; `at` is then where an
// entry begins such that the parser, given a '[' and the text from there,
// meets the same fault (everything between the '[' and it being entries
// the parser takes), or at the '[' when no list opens there.
template <class T> std::optional<NumberList> walkNumberList(std::string_view text, std::size_t& at, int levels);

// The first `count` entries of a list walked with no refused entry, into `out`.
template <class T> void readNumberList(const NumberList& list, T* out, std::size_t count);

// Reads an entry of a list into a vector as JsonCodec<std::vector<T>>
// would, with the same errors (`path` is the list's).
template <class T> std::vector<T> readNumberVector(const NumberList& list, const std::string& path)
{
    if (list.firstRefused)
        (void)JsonCodec<T>::read(
            list.firstRefused->second, path + "[" + std::to_string(list.firstRefused->first) + "]");
    std::vector<T> out(list.count);
    readNumberList<T>(list, out.data(), out.size());
    return out;
}

} // namespace ferno::jsonText
