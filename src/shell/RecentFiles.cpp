/*
 * Serves two lists of recent files that live in different places. The closed-file methods hold
 * nothing themselves: they forward to static functions of TabManager and turn its filesystem paths
 * into strings. The list of opened files exists only as JSON text in the defaults store, so it is
 * parsed afresh on each read, and each change replaces the whole text.
 */
#include "shell/RecentFiles.h"

#include "base/Json.h"
#include "documents/TabManager.h"
#include "settings/DefaultsStore.h"

#include <algorithm>

namespace ferno {

void RecentlyClosedFiles::record(const std::string& path)
{
    if (!path.empty()) TabManager::rememberClosedFile(path);
}

std::string RecentlyClosedFiles::takeLast()
{
    const std::optional<std::filesystem::path> last = TabManager::takeLastClosedFile();
    return last ? last->string() : std::string();
}

bool RecentlyClosedFiles::empty() const
{
    return TabManager::recentlyClosedFileURLs().empty();
}

std::vector<std::string> RecentlyClosedFiles::paths() const
{
    std::vector<std::string> out;
    for (const std::filesystem::path& p : TabManager::recentlyClosedFileURLs()) out.push_back(p.string());
    return out;
}

void RecentDocuments::note(const std::string& path)
{
    if (path.empty()) return;
    auto list = paths();
    // Erasing before inserting moves a path noted again to the front instead of listing it twice:
    // noting B on A, B, C gives B, A, C.
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > capacity) list.resize(capacity);
    write(list);
}

void RecentDocuments::clear() { write({}); }

std::vector<std::string> RecentDocuments::paths() const
{
    std::vector<std::string> out;
    const auto text = store_.string(key);
    if (!text) return out;
    try {
        const Json list = parseJson(*text);
        if (!list.is_array()) return out;
        for (const auto& entry : list) {
            // Skipped entries take up none of the capacity, and the next note() rewrites the list
            // without them.
            if (!entry.is_string()) continue;
            out.push_back(entry.get<std::string>());
            if (out.size() == capacity) break;
        }
    } catch (const JsonError&) {
        out.clear();
    }
    return out;
}

void RecentDocuments::write(const std::vector<std::string>& paths)
{
    Json list = Json::array();
    for (const auto& p : paths) list.push_back(p);
    try {
        store_.set(key, dumpJson(list));
    } catch (const JsonError&) {
        // A name that is not UTF-8 cannot be kept; the list stays as it was.
    }
}

} // namespace ferno
