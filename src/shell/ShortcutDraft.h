#pragma once

#include "shell/ShortcutPreset.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

class ShortcutManager;

// A category of the shortcuts page with its commands, in declaration order.
struct ShortcutSection {
    CommandCategory category;
    std::vector<AppCommand> commands;
};

// The key bindings being edited on the shortcuts page: a copy of the live
// bindings taken once, changed by presets, resets, recordings and imports,
// and handed to the manager only by save().
class ShortcutDraft {
public:
    static constexpr std::string_view customPresetId = "custom";

    explicit ShortcutDraft(KeyBindings saved);

    const KeyBindings& bindings() const { return bindings_; }
    std::optional<KeyCombo> binding(AppCommand command) const;
    // The highlighted preset's id, or "custom".
    const std::string& selectedPresetId() const { return presetId_; }
    std::optional<AppCommand> recording() const { return recording_; }

    // Ends a recording.
    void applyPreset(const ShortcutPreset& preset);
    // The Default preset's binding of the command (none: unbound).
    void resetToDefault(AppCommand command);
    // Every command as the Default preset has it; "default" highlighted.
    void resetAll();
    // Starts recording the command, or stops when it records already.
    void toggleRecording(AppCommand command);
    void cancelRecording() { recording_.reset(); }
    // Leaves the command without a key (shown "—"); a recording of it ends.
    void remove(AppCommand command);
    // Any combination is taken, also one other commands use.
    void record(AppCommand command, KeyCombo combo);
    // An imported map replaces the whole draft.
    void replace(KeyBindings bindings);

    bool hasChanges(const KeyBindings& saved) const { return bindings_ != saved; }

    // "Shared keys: A & B, C & D. Same-key actions will cycle." for the
    // commands that share a combination; empty when none do.
    static std::string sharedKeysMessage(const KeyBindings& bindings);
    // Hands the draft to the manager and stores it; returns the shared-keys
    // message of what was saved.
    std::string save(ShortcutManager& manager) const;

    // The page's sections: every category in order, without the index
    // painting command (which the draft and files still carry).
    static const std::vector<ShortcutSection>& sections();

private:
    KeyBindings bindings_;
    std::string presetId_ {customPresetId};
    std::optional<AppCommand> recording_;
};

} // namespace ferno
