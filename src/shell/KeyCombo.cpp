#include "shell/KeyCombo.h"

#include "base/Utf8.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace ferno {

namespace {

struct NamedKey {
    int keyCode;
    std::string_view key;
    std::string_view linux; // the toolkit's portable name
};

constexpr NamedKey namedKeys[] = {
    {30, "]", "]"},
    {33, "[", "["},
    {36, "return", "Return"},
    {48, "tab", "Tab"},
    {49, "space", "Space"},
    {51, "delete", "Backspace"},
    {53, "escape", "Esc"},
    {117, "forwarddelete", "Del"},
    {123, "left", "Left"},
    {124, "right", "Right"},
    {125, "down", "Down"},
    {126, "up", "Up"},
};

const NamedKey* namedByCode(int code)
{
    for (const auto& k : namedKeys)
        if (k.keyCode == code) return &k;
    return nullptr;
}

const NamedKey* namedByKey(std::string_view key)
{
    for (const auto& k : namedKeys)
        if (k.key == key) return &k;
    return nullptr;
}

// Lower-cases ASCII letters only: the characters of other scripts are kept
// as the event gave them.
std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string asciiUpper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string portable(std::string_view keyText, KeyModifiers mods)
{
    // The toolkit's own order, so the menus read as everywhere on the desktop.
    std::string out;
    if (mods.contains(KeyModifiers::control)) out += "Meta+";
    if (mods.contains(KeyModifiers::command)) out += "Ctrl+";
    if (mods.contains(KeyModifiers::option)) out += "Alt+";
    if (mods.contains(KeyModifiers::shift)) out += "Shift+";
    out += keyText;
    return out;
}

} // namespace

KeyCombo KeyCombo::fromEvent(const KeyEvent& event)
{
    const std::uint64_t mods = event.modifiers.rawValue & KeyModifiers::all;
    if (const NamedKey* named = namedByCode(event.keyCode)) return KeyCombo(std::string(named->key), mods);
    return KeyCombo(asciiLower(event.charactersIgnoringModifiers), mods);
}

std::string KeyCombo::linuxText() const
{
    if (key.empty()) return {};
    if (const NamedKey* named = namedByKey(key)) return portable(named->linux, modifiers);
    return portable(asciiUpper(key), modifiers);
}

std::string KeyCombo::keyEquivalentText() const
{
    if (key.empty()) return portable("Space", modifiers);
    if (key == "forwarddelete") return portable("Backspace", modifiers);
    if (namedByKey(key)) return linuxText();
    // Any other key gives its first character (one UTF-8 sequence).
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(key[0]);
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return portable(asciiUpper(key.substr(0, std::min(length, key.size()))), modifiers);
}

namespace {

// The one code point of a UTF-8 text that holds exactly one; none for
// anything else (several characters, invalid or overlong bytes).
std::optional<char32_t> soleCodePoint(std::string_view text)
{
    const auto c = utf8CharAt(text, 0);
    if (!c || c->length != text.size()) return std::nullopt;
    return c->codePoint;
}

// Capitals of the scripts whose keyboards type them: a stored key is in
// lower case, as a key press gives it.
bool isCapital(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9)
        || (c >= 0x400 && c <= 0x42F);
}

// Code points no key types: controls, spaces and separators, combining
// marks alone, joiners and format marks, private use and noncharacters,
// and the pictographs and symbol blocks emoji live in.
bool typedByNoKey(char32_t c)
{
    return c < 0x21 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x300 && c <= 0x36F) || c == 0x1680
        || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F)
        || (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2460 && c <= 0x27BF)
        || (c >= 0x2900 && c <= 0x2BFF) || c == 0x3000 || (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFDD0 && c <= 0xFDEF)
        || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c >= 0xFFF0;
}

// The key as a message quotes it: control characters escaped, at most 24
// characters (a megabyte of name is not repeated back).
std::string quotedKey(std::string_view key)
{
    constexpr std::size_t shown = 24;
    std::string out = "\"";
    std::size_t characters = 0, i = 0;
    for (; i < key.size() && characters < shown; ++characters) {
        const auto byte = static_cast<unsigned char>(key[i]);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
            ++i;
            continue;
        }
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        length = std::min(length, key.size() - i);
        out.append(key.substr(i, length));
        i += length;
    }
    if (i < key.size()) out += "\u2026";
    out += "\"";
    return out;
}

} // namespace

bool isKeyName(std::string_view key)
{
    if (key.empty() || namedByKey(key)) return true;
    const auto c = soleCodePoint(key);
    return c && *c <= 0xFFFF && !typedByNoKey(*c) && !isCapital(*c);
}

std::string keyNameProblem(std::string_view key)
{
    if (isKeyName(key)) return {};
    const auto c = soleCodePoint(key);
    if (c && isCapital(*c)) return quotedKey(key) + " is not a key: keys are written in lower case";
    if (key.find('+') != std::string_view::npos && key.size() > 1)
        return quotedKey(key) + " is not a key: the modifiers go in \"modifiers\"";
    return quotedKey(key) + " is not a key";
}

KeyCombo JsonCodec<KeyCombo>::read(const Json& j, const std::string& path)
{
    if (!j.is_object()) throwJsonType(path, "an object", j);
    JsonObjectReader r(j, path);
    const auto mods = r.required<std::uint64_t>("modifiers");
    if ((mods & ~KeyModifiers::all) != 0) throw JsonError(r.pathFor("modifiers"), "unknown modifier bits");
    std::string key = r.required<std::string>("key");
    if (const std::string problem = keyNameProblem(key); !problem.empty()) throw JsonError(r.pathFor("key"), problem);
    return KeyCombo(std::move(key), mods);
}

Json JsonCodec<KeyCombo>::write(const KeyCombo& combo)
{
    return JsonObjectWriter().set("key", combo.key).set("modifiers", combo.modifiers.rawValue).take();
}

} // namespace ferno
