/*
 * Finds a label in a small table of UTF-8 glyphs and returns the matching name, or a copy of the
 * label.
 */
#include "kit/KeyLabels.h"

namespace ferno {

namespace {

struct KeyName {
    std::string_view glyph;
    std::string_view name;
};

constexpr KeyName keyNames[] = {
    {"\xE2\x87\xA7", "Shift"}, // ⇧
    {"\xE2\x8C\xA5", "Alt"}, // ⌥
    {"\xE2\x8C\x98", "Ctrl"}, // ⌘
    {"\xE2\x8C\x83", "Meta"}, // ⌃
    {"\xE2\x86\xA9", "Enter"}, // ↩
};

} // namespace

std::string keyLabel(std::string_view label)
{
    // Whole labels are compared, so a glyph joined to a letter stays unchanged.
    for (const auto& key : keyNames)
        if (key.glyph == label) return std::string(key.name);
    return std::string(label);
}

} // namespace ferno
