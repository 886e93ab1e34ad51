#pragma once

// What the preset browsers share: the search rule, the library sections
// (favourites, custom saved) and the stored tab.

#include "base/Uuid.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class DefaultsStore;

// An empty query keeps everything; otherwise a name passes when its
// lower-cased form holds the lower-cased query anywhere. Nothing is trimmed.
class BrowserSearch {
public:
    explicit BrowserSearch(std::string_view query);

    bool isEmpty() const { return query_.empty(); }
    bool matches(std::string_view name) const;

    // The entries whose name passes, in their order.
    template <class T> std::vector<T> filter(const std::vector<T>& list) const
    {
        if (isEmpty()) return list;
        std::vector<T> out;
        for (const T& entry : list)
            if (matches(entry.name)) out.push_back(entry);
        return out;
    }

private:
    std::string query_;
};

// The entries whose id is a favourite, in library order.
template <class T> std::vector<T> favoriteEntries(const std::vector<T>& list, const std::set<Uuid>& favorites)
{
    std::vector<T> out;
    for (const T& entry : list)
        if (favorites.contains(entry.id)) out.push_back(entry);
    return out;
}

// The unlocked entries that are neither favourites nor recent (by id), in
// library order.
template <class T>
std::vector<T> customSavedEntries(const std::vector<T>& list, const std::set<Uuid>& favorites, const std::vector<T>& recents)
{
    std::vector<T> out;
    for (const T& entry : list) {
        if (entry.isLocked || favorites.contains(entry.id)) continue;
        const bool recent = std::any_of(recents.begin(), recents.end(), [&](const T& r) { return r.id == entry.id; });
        if (!recent) out.push_back(entry);
    }
    return out;
}

// The tab of a browser, one integer in the defaults: 0 is "Browse" (and the
// default), 1 is "Library", any other value shows the library with no tab
// marked.
struct BrowserTabState {
    static constexpr const char* paletteKey = "paletteBrowserTab";
    static constexpr const char* tipKey = "tipBrowserTab";
    static constexpr const char* gradientKey = "gradientBrowserTab";
    static constexpr const char* ditherKey = "ditherBrowserTab";

    std::int64_t stored = 0;

    bool showsBrowse() const { return stored == 0; }
    bool browseMarked() const { return stored == 0; }
    bool libraryMarked() const { return stored == 1; }

    static BrowserTabState read(const DefaultsStore* defaults, std::string_view key);
    static void store(DefaultsStore* defaults, std::string_view key, std::int64_t tab);
};

} // namespace ferno
