#pragma once

#include "base/Signal.h"
#include "settings/AppSettings.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

class NotificationCenter;

// Posted by the settings window's Save (before it takes its new baseline)
// and Done: pages with a staged edit write it when they hear it.
inline constexpr std::string_view settingsCommitNotification = "fernoSettingsCommit";

// The stored keys the settings window compares and reverts, in load order.
// Keys of the settings outside it (the toolbar side, the colour picker's own
// choices, one-time notices, the update host) are never compared or reverted.
extern const std::vector<std::string_view> settingsSnapshotKeys;

// A stored value as text, the same for equal values whatever their type:
// booleans as "1"/"0", numbers in their shortest C-locale form, strings as
// they are.
std::string canonicalText(const DefaultsValue& value);

// Stored state kept outside the settings (the key bindings) that the
// window takes, compares and reverts along with them.
struct BaselinePart {
    // Remembers the current state as the baseline's.
    std::function<void()> take;
    // Whether the current state differs from the one taken.
    std::function<bool()> differs;
    // Writes the state taken back.
    std::function<void()> restore;
};

// The settings window's baseline: the stored values of the snapshot keys
// when the window opened (or at the last Save), and whether the store now
// differs from them. Every edit is stored as it is made; a page may hold an
// edit it writes only when asked (the swatch size, the shortcuts draft).
// Main thread only.
class SettingsBaseline {
public:
    using Snapshot = std::vector<std::pair<std::string, DefaultsValue>>;

    SettingsBaseline(AppSettings& settings, NotificationCenter& center);
    ~SettingsBaseline();
    SettingsBaseline(const SettingsBaseline&) = delete;
    SettingsBaseline& operator=(const SettingsBaseline&) = delete;

    // What the store answers for each snapshot key (a stored value or the
    // registered default); keys without an answer are left out.
    Snapshot captureSnapshot() const;
    const Snapshot& snapshot() const { return snapshot_; }

    // Taken at once and with every later snapshot.
    void addPart(BaselinePart part);

    // Takes the baseline anew (each time the window is shown).
    void takeSnapshot();
    // Something differs from the baseline or waits on a page: Revert and
    // Save have work.
    bool hasChanges() const { return differs_ || stagedEdit_; }
    // A page holds an edit not written yet.
    bool hasStagedEdit() const { return stagedEdit_; }
    // Compares the store with the baseline again.
    void recompute();
    // A page holds an edit it writes only when the window commits: it
    // counts until it is written or dropped.
    void setStagedEdit(bool pending);

    // Writes the baseline back as explicit values, reloads the settings and
    // lets pages drop what they staged.
    void revert();
    // Lets pages write what they staged (synchronously).
    void commit();
    // commit(), then takes the new baseline.
    void save();

    // hasChanges() or hasStagedEdit() changed.
    Signal<> changed;
    // A revert wrote the baseline back (pages drop what they staged).
    Signal<> reverted;

private:
    void setState(bool differs, bool staged);

    AppSettings& settings_;
    NotificationCenter& center_;
    Snapshot snapshot_;
    std::vector<BaselinePart> parts_;
    bool differs_ = false;
    bool reportedStaged_ = false;
    bool reverting_ = false;
    bool stagedEdit_ = false;
    ScopedConnection watch_;
};

} // namespace ferno
