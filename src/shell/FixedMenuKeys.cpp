/*
 * Pairs menu titles with the key combos that no key map changes, in one constant table handed out
 * by reference.
 */
#include "shell/FixedMenuKeys.h"

namespace ferno {

const std::vector<FixedMenuKey>& fixedMenuKeys()
{
    constexpr std::uint64_t cmd = KeyModifiers::command;
    constexpr std::uint64_t shift = KeyModifiers::shift;
    constexpr std::uint64_t opt = KeyModifiers::option;
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Keys take the form KeyCombo stores, lower case or a name: "c" with all three modifiers reads
    // Ctrl+Alt+Shift+C, and "delete" reads Backspace.
    static const std::vector<FixedMenuKey> keys = {
        {"Close", {"w", cmd}},
        {"New", {"n", cmd}},
        {"New Sprite from Selection", {"n", cmd | opt}},
        {"Open...", {"o", cmd}},
        {"Save", {"s", cmd}},
        {"Save As...", {"s", cmd | shift}},
        {"Copy Frame to Clipboard", {"c", cmd | shift | opt}},
        {"Quit", {"q", cmd}},
        {"Undo", {"z", cmd}},
        {"Redo", {"z", cmd | shift}},
        {"Cut", {"x", cmd}},
        {"Copy", {"c", cmd}},
        {"Paste", {"v", cmd}},
        {"Paste in Place", {"v", cmd | shift}},
        {"Clear", {"delete", 0}},
        {"Transform", {"t", cmd}},
        {"Zoom In", {"=", cmd}},
        {"Zoom Out", {"-", cmd}},
        {"Merge Visible", {"e", cmd | shift}},
        {"New Frame", {"f", cmd | shift}},
        {"Play / Stop", {"return", cmd}},
    };
    return keys;
}

} // namespace ferno
