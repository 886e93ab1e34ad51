#pragma once

#include "base/Scheduler.h"
#include "settings/CoalescedWriter.h"
#include "settings/DefaultsStore.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ferno {

// The program's defaults store: an INI file written through QSettings (whole
// file, temporary file then rename). The values live in memory; changes are
// written at most once per writeInterval through the scheduler (a dragged
// slider or the first start's many writes cost one write), and flush() writes
// what is left at quit. Without a scheduler every change is written at once.
//
// INI text carries no types, so a value is read back as the type of the
// key's registered default when its text is a valid value of that type
// ("true"/"false", a whole integer, a whole number), and as a string
// otherwise; so a boolean key holding "YES" reads as a string, as it should.
// Numbers are written and read locale-free.
class QSettingsDefaultsStore : public DefaultsStore {
public:
    static constexpr double writeInterval = 0.5; // seconds

    // The program's preferences: "Ferno.ini" in folders::config().
    explicit QSettingsDefaultsStore(Scheduler* scheduler = nullptr);
    explicit QSettingsDefaultsStore(const std::filesystem::path& iniFile, Scheduler* scheduler = nullptr);
    // Writes what is pending.
    ~QSettingsDefaultsStore() override;

    static std::filesystem::path defaultFile();
    std::filesystem::path file() const { return file_; }

    std::optional<DefaultsValue> persistedValue(std::string_view key) const override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;
    void flush() override;
    // Flushes, then schedules later writes through this scheduler (none: at once).
    void setScheduler(Scheduler* scheduler);

protected:
    void store(const std::string& key, const DefaultsValue& value) override;

private:
    void writeChanges();

    std::filesystem::path file_;
    // The file's values as text; absent keys are not in the file.
    std::map<std::string, std::string, std::less<>> values_;
    // Keys changed since the last write: a text to store, or none to remove.
    std::map<std::string, std::optional<std::string>> changed_;
    CoalescedWriter writer_;
};

} // namespace ferno
