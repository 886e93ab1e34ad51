/*
 * Serves reads, removals and writes from one sorted map, so keys() lists the names in ascending
 * order, and counts the calls to store().
 */
#include "settings/InMemoryDefaultsStore.h"

namespace ferno {

std::optional<DefaultsValue> InMemoryDefaultsStore::persistedValue(std::string_view key) const
{
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

void InMemoryDefaultsStore::remove(std::string_view key)
{
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

std::vector<std::string> InMemoryDefaultsStore::keys() const
{
    std::vector<std::string> result;
    result.reserve(values_.size());
    for (const auto& entry : values_) result.push_back(entry.first);
    return result;
}

void InMemoryDefaultsStore::store(const std::string& key, const DefaultsValue& value)
{
    values_.insert_or_assign(key, value);
    // Rewriting an equal value counts too, while remove() leaves the count alone.
    ++writeCount_;
}

} // namespace ferno
