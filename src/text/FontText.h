#pragma once

// Small text helpers the font readers share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno::fonttext {

// Without leading and trailing spaces and tabs.
std::string_view trimmed(std::string_view line);

// The lines of a text one at a time, split at every line break character
// (LF, CR, VT, FF, NEL, LS, PS); a CR LF pair gives an empty line between
// them. A reader walks a large file without holding a list of its lines.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // The next line into `line`; false after the last one.
    bool next(std::string_view& line);
    // Whether the line last given is the empty one inside a CR LF pair,
    // which a reader that skips blank-free runs of lines passes over.
    bool inCrLf() const { return inCrLf_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool inCrLf_ = false;
};

// Pieces between spaces, empty pieces dropped; at most the first `most`.
std::vector<std::string_view> pieces(std::string_view line, std::size_t most = SIZE_MAX);

// A whole piece as a decimal integer with an optional sign; nothing when it
// is not one or does not fit 64 bits.
std::optional<std::int64_t> decimal(std::string_view piece);

} // namespace ferno::fonttext
