#pragma once

#include "base/Signal.h"
#include "settings/AppSettings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

class NotificationCenter;
class Scheduler;

// Posted by the settings window's Save before it takes its new baseline:
// pages with a staged edit write it into the settings when they hear it.
inline constexpr std::string_view settingsCommitNotification = "fernoSettingsCommit";

// The stored keys the settings window compares and reverts, in load order.
// Keys of the settings outside it (the toolbar side, the colour picker's own
// choices, one-time notices, the update host) are never compared or reverted.
extern const std::vector<std::string_view> settingsSnapshotKeys;

// A stored value as text, the same for equal values whatever their type:
// booleans as "1"/"0", numbers in their shortest C-locale form, strings as
// they are.
std::string canonicalText(const DefaultsValue& value);

// The settings window's baseline: the stored values of the snapshot keys
// when the window opened (or at the last Save), and whether the store now
// differs from them. Main thread only.
class SettingsBaseline {
public:
    static constexpr double flashSeconds = 0.9;

    using Snapshot = std::vector<std::pair<std::string, DefaultsValue>>;

    SettingsBaseline(AppSettings& settings, NotificationCenter& center, Scheduler& scheduler);
    ~SettingsBaseline();
    SettingsBaseline(const SettingsBaseline&) = delete;
    SettingsBaseline& operator=(const SettingsBaseline&) = delete;

    // What the store answers for each snapshot key (a stored value or the
    // registered default); keys without an answer are left out.
    Snapshot captureSnapshot() const;
    const Snapshot& snapshot() const { return snapshot_; }

    // Takes the baseline anew (each time the window is shown).
    void takeSnapshot();
    bool hasUnsavedChanges() const { return unsaved_; }
    // Compares the store with the baseline again.
    void recompute();
    // A page holds an edit it writes only at Save (the swatch size): it
    // counts as unsaved until it is written or dropped.
    void setStagedEdit(bool pending);

    // Writes the baseline back as explicit values and reloads the settings.
    void revert();
    // Lets staged edits commit (synchronously), then takes the new baseline.
    void save();
    // True when nothing is unsaved (the window may close); otherwise the
    // unsaved indicator is emphasised for flashSeconds and false returned.
    bool closeIfSaved();
    void flashUnsavedIndicator();
    bool isFlashing() const { return flashing_; }

    // hasUnsavedChanges() or isFlashing() changed.
    Signal<> changed;
    // A revert wrote the baseline back (pages drop what they staged).
    Signal<> reverted;

private:
    void setState(bool unsaved, bool flashing);

    AppSettings& settings_;
    NotificationCenter& center_;
    Scheduler& scheduler_;
    Snapshot snapshot_;
    bool unsaved_ = false;
    bool flashing_ = false;
    bool reverting_ = false;
    bool stagedEdit_ = false;
    std::vector<std::uint64_t> flashTasks_;
    ScopedConnection watch_;
};

} // namespace ferno
