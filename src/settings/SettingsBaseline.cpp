/*
 * Detects whether the stored settings have moved away from a remembered state, and puts that state
 * back on request. A settings change leads to recompute(), which compares the store with the
 * snapshot as canonical text, asks the added parts whether they differ, and hands the result to
 * setState(), the one place that raises changed. Saving commits first, so that edits pages still
 * hold are stored before the new snapshot is read.
 */
#include "settings/SettingsBaseline.h"

#include "base/NotificationCenter.h"
#include "settings/SettingsKeys.h"

#include <algorithm>

#include <charconv>
#include <cmath>

namespace ferno {

const std::vector<std::string_view> settingsSnapshotKeys = [] {
    // Every stored key but those the window never compares.
    constexpr std::string_view outside[] = {"hasShownTabletNotice", "tileModeShowCanvasBounds", "toolbarSide",
        "colorPickerAreaStyle", "colorWheelHarmony", "updateHost"};
    std::vector<std::string_view> keys;
    for (const char* key : storedSettingKeys())
        if (std::find(std::begin(outside), std::end(outside), key) == std::end(outside)) keys.emplace_back(key);
    return keys;
}();

std::string canonicalText(const DefaultsValue& value)
{
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "1" : "0";
    if (const auto* i = std::get_if<std::int64_t>(&value)) return defaults::numberText(*i);
    // Below 9.0e15 a whole double fits a 64-bit integer exactly, so 2.0 gives "2" like the integer
    // 2; infinity has to be refused before the cast.
    if (const double* d = std::get_if<double>(&value)) {
        // A whole double reads like the integer it equals.
        if (std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 9.0e15)
            return defaults::numberText(static_cast<std::int64_t>(*d));
        return defaults::numberText(*d);
    }
    return std::get<std::string>(value);
}

SettingsBaseline::SettingsBaseline(AppSettings& settings, NotificationCenter& center)
    : settings_(settings)
    , center_(center)
{
    // Every write through the settings that changes a value reaches the
    // store at once; the store itself tells nobody.
    watch_ = ScopedConnection(settings_.changed, settings_.changed.connect([this](AppSettings::Property) {
        if (!reverting_) recompute();
    }));
    takeSnapshot();
}

SettingsBaseline::~SettingsBaseline() = default;

SettingsBaseline::Snapshot SettingsBaseline::captureSnapshot() const
{
    Snapshot values;
    values.reserve(settingsSnapshotKeys.size());
    for (const std::string_view key : settingsSnapshotKeys)
        if (auto value = settings_.store().object(key)) values.emplace_back(std::string(key), std::move(*value));
    return values;
}

void SettingsBaseline::addPart(BaselinePart part)
{
    // Taken before the comparison below, which needs a baseline for the part.
    part.take();
    parts_.push_back(std::move(part));
    recompute();
}

void SettingsBaseline::takeSnapshot()
{
    snapshot_ = captureSnapshot();
    for (const BaselinePart& part : parts_) part.take();
    recompute();
}

void SettingsBaseline::recompute()
{
    const DefaultsStore& store = settings_.store();
    bool differs = false;
    for (const std::string_view key : settingsSnapshotKeys) {
        const auto current = store.object(key);
        // An absent key counts as empty text, so a key missing on both sides is equal.
        const std::string now = current ? canonicalText(*current) : std::string();
        std::string then;
        for (const auto& [k, v] : snapshot_)
            if (k == key) {
                then = canonicalText(v);
                break;
            }
        if (now != then) {
            differs = true;
            break;
        }
    }
    for (const BaselinePart& part : parts_) differs = differs || part.differs();
    setState(differs, stagedEdit_);
}

void SettingsBaseline::setStagedEdit(bool pending)
{
    if (stagedEdit_ == pending) return;
    stagedEdit_ = pending;
    recompute();
}

void SettingsBaseline::revert()
{
    // Keeps settings signals raised during the restore from running recompute() on a half-restored
    // state.
    reverting_ = true;
    for (const auto& [key, value] : snapshot_) settings_.store().setObject(key, value);
    settings_.loadFromDefaults();
    for (const BaselinePart& part : parts_)
        if (part.differs()) part.restore();
    reverting_ = false;
    // Raised with the flag down, so a page that answers with setStagedEdit(false) gets a full
    // comparison against the restored store.
    reverted();
    recompute();
}

void SettingsBaseline::commit()
{
    center_.post(std::string(settingsCommitNotification));
}

void SettingsBaseline::save()
{
    commit();
    takeSnapshot();
}

void SettingsBaseline::setState(bool differs, bool staged)
{
    // Compares with the last reported staged flag, because setStagedEdit() has already changed
    // stagedEdit_ by the time this runs; a comparison with that field would miss the change.
    if (differs == differs_ && staged == reportedStaged_) return;
    differs_ = differs;
    reportedStaged_ = staged;
    changed();
}

} // namespace ferno
