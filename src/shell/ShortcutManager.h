#pragma once

#include "base/Json.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "shell/ShortcutPreset.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

class DefaultsStore;
class NotificationCenter;

// The current key bindings of the editor (one combination per command at
// most) and the key monitor that turns key presses into commands. One for
// the whole program; tests make their own over an in-memory store.
class ShortcutManager {
public:
    static constexpr const char* bindingsKey = "com.ferno.keyBindings.v2";
    static constexpr const char* textMigrationKey = "com.ferno.keyBindings.textMigration.v4";
    static constexpr const char* commandNotification = "FernoAppCommand";

    // Loads, migrates and merges the stored bindings.
    ShortcutManager(DefaultsStore& store, NotificationCenter& center);

    // The program's manager; install() must have made it first.
    static ShortcutManager& shared();
    static void installShared(ShortcutManager* manager);

    const KeyBindings& bindings() const { return bindings_; }
    // Observers hear of a change only when the map differs.
    void setBindings(KeyBindings bindings);
    // Removes the binding of one command; saved as an explicit removal so a
    // restart does not bring the default back.
    void removeBinding(AppCommand command);
    void setBinding(AppCommand command, KeyCombo combo);
    std::optional<KeyCombo> binding(AppCommand command) const;

    // True while the flag is set or the focused document's text tool types
    // (it is asked on every key).
    bool suppressToolShortcuts() const { return suppressToolShortcuts_ || (toolQuery_ && toolQuery_()); }
    void setSuppressToolShortcuts(bool suppress);
    // Whether the focused document's tool takes typed letters now.
    void setToolShortcutQuery(std::function<bool()> query) { toolQuery_ = std::move(query); }

    // Writes the bindings to the store.
    void save();

    // The display text of the command's binding, or "".
    std::string shortcutText(AppCommand command) const;

    // Pairs of commands that share one combination, by raw value order.
    static std::vector<std::pair<AppCommand, AppCommand>> conflicts(const KeyBindings& bindings);

    // The key monitor: one key-down. Returns true when the key is consumed
    // (a "FernoAppCommand" was posted), false to let it go on to the menus
    // and the focused view. textInputFocused: a text field has the focus.
    bool handleKeyDown(const KeyCombo& combo, bool textInputFocused);

    // Adds the focused document's id to every posted command, so only that
    // document acts on it.
    void setTargetDocument(std::function<std::optional<Uuid>()> provider) { targetDocument_ = std::move(provider); }

    // Commands bound to the combination, sorted by raw value.
    std::vector<AppCommand> commandsBoundTo(const KeyCombo& combo) const;

    Signal<> bindingsChanged;
    Signal<> suppressChanged;

private:
    void load();
    void write(const KeyBindings& bindings);
    void post(AppCommand command, bool cycle);

    DefaultsStore& store_;
    NotificationCenter& center_;
    KeyBindings bindings_;
    // Stored pairs this version cannot use (a command it does not know, a
    // combination it cannot read); written back unchanged so that a newer
    // version's bindings survive a save.
    std::vector<std::pair<Json, Json>> unknownEntries_;
    bool suppressToolShortcuts_ = false;
    std::function<bool()> toolQuery_;
    std::function<std::optional<Uuid>()> targetDocument_;
};

} // namespace ferno
