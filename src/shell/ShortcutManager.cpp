/*
 * Holds the live key bindings, keeps them in the defaults store as JSON text, and turns key
 * presses into command notifications. The constructor loads a flat array of alternating names and
 * combinations, merges in defaults for commands the text does not settle, and writes the result
 * back. Later edits all pass through setBindings(), which changes memory only and signals when
 * something differs; save() must follow for them to last. Key presses are looked up in the same
 * map.
 */
#include "shell/ShortcutManager.h"

#include "shell/KeymapFile.h"

#include "base/NotificationCenter.h"
#include "settings/DefaultsStore.h"

#include <algorithm>
#include <any>
#include <cassert>

namespace ferno {

namespace {

// Not owned. installShared() must have been given a manager before the first shared(), and that
// manager must live as long as it is used.
ShortcutManager* sharedManager = nullptr;

// A command whose default binding the user removed is stored with an empty
// key: it matches no key, and loading it keeps the default from coming back.
const KeyCombo removedMarker{"", 0};

// Raw names give a fixed order, so the same bindings produce the same lists each time.
bool sortsBefore(AppCommand a, AppCommand b) { return rawValue(a) < rawValue(b); }

} // namespace

ShortcutManager::ShortcutManager(DefaultsStore& store, NotificationCenter& center) : store_(store), center_(center)
{
    load();
}

ShortcutManager& ShortcutManager::shared()
{
    assert(sharedManager && "the program installs its shortcut manager at start");
    return *sharedManager;
}

void ShortcutManager::installShared(ShortcutManager* manager) { sharedManager = manager; }

void ShortcutManager::load()
{
    const auto& defaults = ShortcutPreset::defaultPreset().bindings;
    const auto stored = store_.persistedValue(bindingsKey);
    // A missing value and one that is not a string both leave this null; array then stays null and
    // the defaults are used.
    const std::string* text = stored ? std::get_if<std::string>(&*stored) : nullptr;

    Json array;
    if (text) {
        try {
            array = parseJson(*text);
        } catch (const JsonError&) {
            array = Json();
        }
    }
    // Names and combinations alternate, so an odd length cannot be split into pairs. An empty
    // array is readable and goes on to the merge below.
    if (!array.is_array() || array.size() % 2 != 0) {
        // Nothing readable: the defaults for this run; the stored value stays
        // as it is until the user next saves.
        bindings_ = defaults;
        // This run starts from the defaults, so the flag is set to keep the next start from
        // migrating what the user saves now.
        store_.set(textMigrationKey, true);
        return;
    }

    KeyBindings map;
    std::vector<AppCommand> removed;
    for (std::size_t i = 0; i < array.size(); i += 2) {
        const Json& name = array[i];
        const Json& value = array[i + 1];
        std::optional<AppCommand> command;
        if (name.is_string()) command = appCommandFromRawValue(name.get_ref<const std::string&>());
        std::optional<KeyCombo> combo;
        if (command) {
            try {
                combo = readJson<KeyCombo>(value);
            } catch (const JsonError&) {
                combo.reset();
            }
        }
        // Both halves are kept as raw JSON, so write() can put back a name this program does not
        // know. A known command with an unreadable combination lands here too, and gets its
        // default below if nothing else has settled it.
        if (!command || !combo) {
            unknownEntries_.emplace_back(name, value);
            continue;
        }
        // A later pair for the same command wins.
        std::erase(removed, *command);
        map.erase(*command);
        // The command is in neither collection at this point, so it ends in exactly one: a key
        // followed by the marker counts as removed, the marker followed by a key as bound.
        if (*combo == removedMarker) removed.push_back(*command);
        else map[*command] = *combo;
    }

    // Runs once per store, guarded by the flag. T and Shift+T are taken from every other command
    // before T goes to text, whatever key text had. A command that loses its key this way is not
    // listed as removed, so the merge below gives it its default.
    if (!store_.boolean(textMigrationKey)) {
        const KeyCombo plainT{"t", 0}, shiftT{"t", KeyModifiers::shift};
        std::erase_if(map, [&](const auto& entry) {
            return entry.first != AppCommand::text && (entry.second == plainT || entry.second == shiftT);
        });
        map[AppCommand::text] = plainT;
        std::erase(removed, AppCommand::text);
        // True when transform was stored as removed, was not stored, or has just lost T or Shift+T
        // above. Any other key it has is kept.
        if (!map.contains(AppCommand::transform)) {
            map[AppCommand::transform] = KeyCombo("v", KeyModifiers::shift);
            std::erase(removed, AppCommand::transform);
        }
        store_.set(textMigrationKey, true);
    }

    // What is in neither collection was not settled by the stored text. It gets its default even
    // if another command already uses that key; conflicts() reports such pairs.
    for (const auto& [command, combo] : defaults)
        if (!map.contains(command) && std::find(removed.begin(), removed.end(), command) == removed.end())
            map[command] = combo;
    bindings_ = std::move(map);
    // Writing at once puts the merged defaults into the store as ordinary entries. From then on
    // the stored key wins, so a default changed later does not reach these commands.
    write(bindings_);
}

void ShortcutManager::write(const KeyBindings& bindings)
{
    // The key map file's form, with the store's own additions.
    Json array = keymapJson(bindings);
    // Removed defaults are written out, so the merge at the next start does
    // not restore them.
    for (const auto& [command, combo] : ShortcutPreset::defaultPreset().bindings) {
        if (bindings.contains(command)) continue;
        // Entries must be pushed in twos. A single element too many would make the length odd, and
        // the next load() would discard the whole text for the defaults.
        array.push_back(std::string(rawValue(command)));
        array.push_back(writeJson(removedMarker));
    }
    for (const auto& [name, value] : unknownEntries_) {
        array.push_back(name);
        array.push_back(value);
    }
    std::string text;
    try {
        text = dumpJson(array);
    } catch (const std::exception&) {
        return; // nothing written; the stored value stays as it was
    }
    store_.set(bindingsKey, std::move(text));
}

void ShortcutManager::save() { write(bindings_); }

void ShortcutManager::setBindings(KeyBindings bindings)
{
    // An empty key matches nothing: it is not a binding.
    std::erase_if(bindings, [](const auto& entry) { return entry.second.key.empty(); });
    // Listeners are not told when nothing changed. Below, the map is assigned before the signal,
    // so they read the new bindings.
    if (bindings == bindings_) return;
    bindings_ = std::move(bindings);
    bindingsChanged();
}

void ShortcutManager::setBinding(AppCommand command, KeyCombo combo)
{
    // The edit is made on a copy because setBindings() compares with the current map; changed in
    // place, the two would be equal and no signal would go out.
    KeyBindings copy = bindings_;
    // A combination with an empty key works as a removal, since setBindings() drops such entries.
    copy[command] = std::move(combo);
    setBindings(std::move(copy));
}

void ShortcutManager::removeBinding(AppCommand command)
{
    KeyBindings copy = bindings_;
    copy.erase(command);
    setBindings(std::move(copy));
}

std::optional<KeyCombo> ShortcutManager::binding(AppCommand command) const
{
    if (auto it = bindings_.find(command); it != bindings_.end()) return it->second;
    return std::nullopt;
}

void ShortcutManager::setSuppressToolShortcuts(bool suppress)
{
    if (suppress == suppressToolShortcuts_) return;
    suppressToolShortcuts_ = suppress;
    suppressChanged();
}

std::string ShortcutManager::shortcutText(AppCommand command) const
{
    if (auto combo = binding(command)) return combo->linuxText();
    return {};
}

std::vector<std::pair<AppCommand, AppCommand>> ShortcutManager::conflicts(const KeyBindings& bindings)
{
    std::vector<std::pair<AppCommand, KeyCombo>> entries(bindings.begin(), bindings.end());
    // The order decides which command of a shared key is seen first and so heads its pairs.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return sortsBefore(a.first, b.first); });
    std::vector<std::pair<AppCommand, AppCommand>> result;
    std::map<KeyCombo, AppCommand> firstSeen;
    for (const auto& [command, combo] : entries) {
        auto [it, inserted] = firstSeen.emplace(combo, command);
        // emplace leaves an existing entry alone, so A, B and C on one key give (A, B) and (A, C),
        // but not (B, C).
        if (!inserted) result.emplace_back(it->second, command);
    }
    return result;
}

std::vector<AppCommand> ShortcutManager::commandsBoundTo(const KeyCombo& combo) const
{
    std::vector<AppCommand> result;
    for (const auto& [command, bound] : bindings_)
        if (bound == combo) result.push_back(command);
    // handleKeyDown() looks at the first element only, so this order decides which command answers
    // a shared key.
    std::sort(result.begin(), result.end(), sortsBefore);
    return result;
}

bool ShortcutManager::handleKeyDown(const KeyCombo& combo, bool textInputFocused)
{
    // False tells the caller the key was not used here. The empty key is refused before any
    // lookup.
    if (textInputFocused || suppressToolShortcuts() || combo.key.empty()) return false;

    auto matches = commandsBoundTo(combo);
    // The Delete key does what Backspace does (clear the selection, delete
    // the layer...) wherever nothing is bound to Delete itself: a user
    // reaches for either.
    if (matches.empty() && combo.key == "forwarddelete")
        matches = commandsBoundTo(KeyCombo("delete", combo.modifiers.rawValue));
    // Only the first match is considered. If it is a menu command, nothing is posted for this
    // combination, even when other commands share it, and the Shift test below still follows.
    if (!matches.empty() && !isMenuCommand(matches.front())) {
        post(matches.front(), false);
        return true;
    }
    // Shift must be the only modifier. A tool bound to plain "b" is then posted with cycle set
    // when Shift comes with "B" or "b", provided the lookup above has not already answered the
    // combination.
    if (combo.modifiers.rawValue == KeyModifiers::shift) {
        std::string lower = combo.key;
        // Only A to Z are lowered; other keys are looked up as they are.
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const auto plain = commandsBoundTo(KeyCombo(lower, 0));
        if (!plain.empty() && category(plain.front()) == CommandCategory::tools) {
            post(plain.front(), true);
            return true;
        }
    }
    return false;
}

void ShortcutManager::post(AppCommand command, bool cycle)
{
    // Listeners must take the values out with their exact types: command is an AppCommand and
    // cycle a bool. cycle is present only when true, and documentStateID only when a target
    // callback is set and returns an id.
    std::map<std::string, std::any> info{{"command", command}};
    if (cycle) info["cycle"] = true;
    if (targetDocument_)
        if (auto id = targetDocument_()) info["documentStateID"] = *id;
    center_.post(commandNotification, nullptr, std::move(info));
}

} // namespace ferno
