#pragma once

// Case-insensitive matching of names against a typed search: both sides are
// lower-cased with the full Unicode mapping of the root locale (the same on
// every machine, whatever the user's language), then compared as bytes.

#include <string>
#include <string_view>

namespace ferno {

// The text lower-cased (full mapping, so one character may become several).
// Ill-formed UTF-8 sequences become U+FFFD.
std::string searchLowercased(std::string_view utf8);

// The text in canonical composed form, so canonically equal names compare
// equal byte for byte (and UTF-8 bytes order as code points do). Ill-formed
// UTF-8 sequences become U+FFFD.
std::string canonicalComposed(std::string_view utf8);

} // namespace ferno
