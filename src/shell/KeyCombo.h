#pragma once

#include "base/Json.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ferno {

// Modifier bits of a key combination: 1 Command, 2 Shift, 4 Option,
// 8 Control. On Linux, Command is Ctrl, Option is Alt and Control is Meta.
struct KeyModifiers {
    static constexpr std::uint64_t command = 1;
    static constexpr std::uint64_t shift = 2;
    static constexpr std::uint64_t option = 4;
    static constexpr std::uint64_t control = 8;
    static constexpr std::uint64_t all = command | shift | option | control;

    std::uint64_t rawValue = 0;

    constexpr bool contains(std::uint64_t bit) const { return (rawValue & bit) == bit; }
    friend constexpr bool operator==(KeyModifiers, KeyModifiers) = default;
    friend constexpr auto operator<=>(KeyModifiers, KeyModifiers) = default;
};

// One key-down as the toolkit adapter reports it, in the vocabulary of the
// key combinations: the hardware key code of the named keys (30 "]",
// 33 "[", 36 return, 48 tab, 49 space, 51 delete, 53 escape, 117 forward
// delete, 123-126 arrows; -1 for other keys), the characters with modifiers
// other than Shift ignored, and the modifier bits.
struct KeyEvent {
    static constexpr int noKeyCode = -1;
    int keyCode = noKeyCode;
    std::string charactersIgnoringModifiers;
    KeyModifiers modifiers;
    // What the key types with its modifiers (empty for keys that type nothing).
    std::string characters;
};

// A key and its modifiers. The key is a named key ("return", "tab",
// "space", "delete", "escape", "forwarddelete", "left", "right", "up",
// "down") or one lower-case character; empty only for events without
// characters.
struct KeyCombo {
    std::string key;
    KeyModifiers modifiers;

    KeyCombo() = default;
    KeyCombo(std::string k, std::uint64_t mods)
        : key(std::move(k))
        , modifiers {mods & KeyModifiers::all}
    {
    }

    static KeyCombo fromEvent(const KeyEvent& event);

    // The one form of a key combination people see (menus, tool tips, the
    // key recorder), with the toolkit's portable key names:
    // "Ctrl+Shift+Backspace". Empty for an empty key.
    std::string linuxText() const;
    // The menu key equivalent in that portable form: both delete keys give
    // Backspace, an empty key gives Space.
    std::string keyEquivalentText() const;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
    friend auto operator<=>(const KeyCombo&, const KeyCombo&) = default;
};

// Whether a stored key is one a key press can give: a named key, or one
// character a key types, in lower case (letters, digits, punctuation and
// the letters of other scripts; not a space, a control character such as
// NUL, a capital, an emoji or a name such as "Ctrl+Q"). The empty key, the
// stored form's mark of a removed binding, is allowed too.
bool isKeyName(std::string_view key);
// Why a key is refused, with the key quoted and cut to a readable length:
// "\"NOTAKEY\" is not a key"; empty for a key that is one.
std::string keyNameProblem(std::string_view key);

// Reading refuses a key that isKeyName refuses (a JsonError naming "key").
template <> struct JsonCodec<KeyCombo> {
    static KeyCombo read(const Json& j, const std::string& path);
    static Json write(const KeyCombo& combo);
};

} // namespace ferno

template <> struct std::hash<ferno::KeyCombo> {
    std::size_t operator()(const ferno::KeyCombo& c) const noexcept
    {
        return std::hash<std::string>()(c.key) * 31u + std::hash<std::uint64_t>()(c.modifiers.rawValue);
    }
};
