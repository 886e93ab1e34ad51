#pragma once

#include <string>
#include <string_view>

namespace ferno {

// The label shown for a key named in help texts and instruction tables:
// the desktop names of the modifier glyphs (Command is Ctrl, Option is Alt,
// Control is Meta) and of Return; any other label as it is.
std::string keyLabel(std::string_view label);

} // namespace ferno
