/*
 * Matches preset names against a query lower-cased once at construction, and loads and saves a
 * browser's tab number in the defaults store.
 */
#include "libraries/browse/BrowserSearch.h"

#include "platform/text/SearchText.h"
#include "settings/DefaultsStore.h"

namespace ferno {

BrowserSearch::BrowserSearch(std::string_view query) : query_(searchLowercased(query)) {}

bool BrowserSearch::matches(std::string_view name) const
{
    if (isEmpty()) return true;
    return searchLowercased(name).find(query_) != std::string::npos;
}

BrowserTabState BrowserTabState::read(const DefaultsStore* defaults, std::string_view key)
{
    // Without a store or a stored value the tab is 0, which shows Browse.
    if (!defaults || !defaults->object(key)) return {};
    return {defaults->integer(key)};
}

void BrowserTabState::store(DefaultsStore* defaults, std::string_view key, std::int64_t tab)
{
    if (defaults) defaults->set(key, tab);
}

} // namespace ferno
