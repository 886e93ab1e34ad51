#pragma once

// Small text helpers the font readers share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno::fonttext {

// Without leading and trailing spaces and tabs.
std::string_view trimmed(std::string_view line);

// Lines split at every line break character (LF, CR, VT, FF, NEL, LS, PS);
// a CR LF pair gives an empty line between them.
std::vector<std::string_view> lines(std::string_view text);

// Pieces between spaces, empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view line);

// A whole piece as a decimal integer with an optional sign; nothing when it
// is not one or does not fit 64 bits.
std::optional<std::int64_t> decimal(std::string_view piece);

} // namespace ferno::fonttext
