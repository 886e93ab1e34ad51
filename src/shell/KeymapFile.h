#pragma once

#include "base/Json.h"
#include "shell/ShortcutPreset.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ferno {

// A key map file that cannot be read or written; the message says why.
class KeymapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key map files: the bindings as one JSON array of alternating command raw
// values and {"key", "modifiers"} objects, the form the stored bindings
// take too. A real file is a few kilobytes.
inline constexpr std::string_view keymapFileName = "keymap.json";
inline constexpr std::size_t maxKeymapFileBytes = std::size_t(1) << 20;
inline constexpr std::size_t maxKeymapPairs = 4096;

// The array of the bindings, in command order.
Json keymapJson(const KeyBindings& bindings);
std::string encodeKeymap(const KeyBindings& bindings);

// Reads the array form strictly: an array of even length, every command
// known, every combination a string key and known modifier bits; a later
// pair for a command wins, and an empty key leaves it unbound. Any fault
// refuses the whole text.
KeyBindings decodeKeymap(std::string_view text);

// The file at `path`, at most maxKeymapFileBytes.
KeyBindings readKeymapFile(const std::filesystem::path& path);
// Written whole (a temporary file, then a rename).
void writeKeymapFile(const std::filesystem::path& path, const KeyBindings& bindings);

} // namespace ferno
