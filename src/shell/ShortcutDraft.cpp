/*
 * Edits a private copy of the key bindings and hands it to the shortcut manager when saved. Each
 * edit changes the map and sets the preset id along with it: to the preset's own id when a whole
 * preset is taken, otherwise to "custom". At most one command records at a time, and recording a
 * key ends that state. The warning about shared keys is built from a map alone, so it can be asked
 * for before or after saving.
 */
#include "shell/ShortcutDraft.h"

#include "shell/FixedMenuKeys.h"
#include "shell/ShortcutManager.h"

#include <algorithm>

namespace ferno {

ShortcutDraft::ShortcutDraft(KeyBindings saved)
    : bindings_(std::move(saved))
{
}

std::optional<KeyCombo> ShortcutDraft::binding(AppCommand command) const
{
    if (auto it = bindings_.find(command); it != bindings_.end()) return it->second;
    return std::nullopt;
}

void ShortcutDraft::applyPreset(const ShortcutPreset& preset)
{
    bindings_ = preset.bindings;
    presetId_ = preset.id;
    recording_.reset();
}

void ShortcutDraft::resetToDefault(AppCommand command)
{
    const KeyBindings& defaults = ShortcutPreset::defaultPreset().bindings;
    if (auto it = defaults.find(command); it != defaults.end())
        bindings_[command] = it->second;
    else
        bindings_.erase(command);
    // The id is not worked out from the bindings: the draft counts as custom even when this reset
    // makes it equal to a preset again.
    presetId_ = customPresetId;
}

void ShortcutDraft::resetAll()
{
    bindings_ = ShortcutPreset::defaultPreset().bindings;
    presetId_ = ShortcutPreset::defaultPreset().id;
}

void ShortcutDraft::toggleRecording(AppCommand command)
{
    // An empty recording_ equals no command, so the first call starts. Calling with another
    // command moves the recording straight to that one.
    if (recording_ == command)
        recording_.reset();
    else
        recording_ = command;
}

void ShortcutDraft::record(AppCommand command, KeyCombo combo)
{
    bindings_[command] = std::move(combo);
    presetId_ = customPresetId;
    recording_.reset();
}

void ShortcutDraft::remove(AppCommand command)
{
    bindings_.erase(command);
    presetId_ = customPresetId;
    // Only this command's own recording ends; one for another command goes on.
    if (recording_ == command) recording_.reset();
}

void ShortcutDraft::replace(KeyBindings bindings)
{
    bindings_ = std::move(bindings);
    presetId_ = customPresetId;
}

std::string ShortcutDraft::sharedKeysMessage(const KeyBindings& bindings)
{
    std::string message;
    // Each further command on a key is paired with the first one, so three on one key read "A & B,
    // A & C".
    const auto pairs = ShortcutManager::conflicts(bindings);
    if (!pairs.empty()) {
        message = "Shared keys: ";
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i > 0) message += ", ";
            message += title(pairs[i].first);
            message += " & ";
            message += title(pairs[i].second);
        }
        message += ". Same-key actions will cycle.";
    }
    // A command on a menu item's own key: only one of the two answers it.
    // The defaults that share a key with their own menu item (Zoom In,
    // Delete Contents on Clear's key) are meant to.
    const KeyBindings& defaults = ShortcutPreset::defaultPreset().bindings;
    std::vector<std::pair<AppCommand, KeyCombo>> bound;
    // Keeps the commands whose key differs from their default, and those that have no default at
    // all.
    for (const auto& [command, combo] : bindings)
        if (const auto it = defaults.find(command); it == defaults.end() || it->second != combo)
            bound.emplace_back(command, combo);
    // Sorting by raw name makes the order of the message independent of the order in the map.
    std::sort(
        bound.begin(), bound.end(), [](const auto& a, const auto& b) { return rawValue(a.first) < rawValue(b.first); });
    std::string menuClashes;
    for (const auto& [command, combo] : bound)
        for (const FixedMenuKey& fixed : fixedMenuKeys()) {
            if (fixed.combo != combo) continue;
            if (!menuClashes.empty()) menuClashes += ", ";
            menuClashes += std::string(title(command)) + " & " + fixed.title + " (" + combo.linuxText() + ")";
        }
    if (!menuClashes.empty()) {
        if (!message.empty()) message += " ";
        message += "Menu keys taken: " + menuClashes + ". Only one of each pair answers its key.";
    }
    return message;
}

std::string ShortcutDraft::save(ShortcutManager& manager) const
{
    std::string message = sharedKeysMessage(bindings_);
    // save() writes what the manager holds, so the draft has to be handed over first. Shared keys
    // do not stop the save; they are only reported.
    manager.setBindings(bindings_);
    manager.save();
    return message;
}

const std::vector<ShortcutSection>& ShortcutDraft::sections()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<ShortcutSection> list = [] {
        std::vector<ShortcutSection> out;
        // This list fixes the order of the sections. A command whose category is not named here
        // appears in none of them, so a new category must be added.
        for (const auto cat : {CommandCategory::tools, CommandCategory::toolSettings, CommandCategory::canvas,
                 CommandCategory::selection, CommandCategory::view, CommandCategory::layer, CommandCategory::file}) {
            ShortcutSection section {cat, {}};
            for (const AppCommand command : allAppCommands())
                if (category(command) == cat && rawValue(command) != "toggleIndexPainting")
                    section.commands.push_back(command);
            // A category left without commands gets no section, so the page shows no empty
            // heading.
            if (!section.commands.empty()) out.push_back(std::move(section));
        }
        return out;
    }();
    return list;
}

} // namespace ferno
