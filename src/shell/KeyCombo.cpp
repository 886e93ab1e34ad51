#include "shell/KeyCombo.h"

#include <cctype>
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
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return portable(asciiUpper(key.substr(0, std::min(length, key.size()))), modifiers);
}

KeyCombo JsonCodec<KeyCombo>::read(const Json& j, const std::string& path)
{
    if (!j.is_object()) throwJsonType(path, "an object", j);
    JsonObjectReader r(j, path);
    const auto mods = r.required<std::uint64_t>("modifiers");
    if ((mods & ~KeyModifiers::all) != 0) throw JsonError(r.pathFor("modifiers"), "unknown modifier bits");
    return KeyCombo(r.required<std::string>("key"), mods);
}

Json JsonCodec<KeyCombo>::write(const KeyCombo& combo)
{
    return JsonObjectWriter().set("key", combo.key).set("modifiers", combo.modifiers.rawValue).take();
}

} // namespace ferno
