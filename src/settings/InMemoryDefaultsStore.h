#pragma once

#include "settings/DefaultsStore.h"

namespace ferno {

// A defaults store that keeps its application domain in memory (tests, and
// the shared settings until the program installs its persistent store).
class InMemoryDefaultsStore : public DefaultsStore {
public:
    std::optional<DefaultsValue> persistedValue(std::string_view key) const override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    // Number of writes so far, for tests that check what was persisted.
    std::size_t writeCount() const { return writeCount_; }

protected:
    void store(const std::string& key, const DefaultsValue& value) override;

private:
    std::map<std::string, DefaultsValue, std::less<>> values_;
    std::size_t writeCount_ = 0;
};

} // namespace ferno
