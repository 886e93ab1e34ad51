#pragma once

#include "settings/DefaultsStore.h"

#include <filesystem>
#include <memory>

class QSettings;

namespace ferno {

// The program's defaults store: an INI file written through QSettings (whole
// file, temporary file then rename) after every change.
//
// INI text carries no types, so a value is read back as the type of the
// key's registered default when its text is a valid value of that type
// ("true"/"false", a whole integer, a whole number), and as a string
// otherwise; so a boolean key holding "YES" reads as a string, as it should.
// Numbers are written and read locale-free.
class QSettingsDefaultsStore : public DefaultsStore {
public:
    // The program's preferences: "Ferno.ini" in folders::config().
    QSettingsDefaultsStore();
    explicit QSettingsDefaultsStore(const std::filesystem::path& iniFile);
    ~QSettingsDefaultsStore() override;

    static std::filesystem::path defaultFile();
    std::filesystem::path file() const { return file_; }

    std::optional<DefaultsValue> persistedValue(std::string_view key) const override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

protected:
    void store(const std::string& key, const DefaultsValue& value) override;

private:
    std::filesystem::path file_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace ferno
