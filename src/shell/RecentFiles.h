#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ferno {

class DefaultsStore;

// Files of closed tabs, for "Reopen Closed File": the menu's view of the
// run's one list, which the tab managers fill as tabs close (at most ten, no
// duplicates, the most recently closed last).
class RecentlyClosedFiles {
public:
    void record(const std::string& path);
    // Removes and returns the most recently closed file ("" when none).
    std::string takeLast();
    bool empty() const;
    std::vector<std::string> paths() const;
};

// Files opened or saved, for "Open Recent", newest first, kept in the
// preferences under "ferno.recentDocuments".
class RecentDocuments {
public:
    static constexpr const char* key = "ferno.recentDocuments";
    static constexpr std::size_t capacity = 20;

    explicit RecentDocuments(DefaultsStore& store) : store_(store) {}

    void note(const std::string& path);
    void clear();
    // Unreadable stored values count as an empty list.
    std::vector<std::string> paths() const;

private:
    void write(const std::vector<std::string>& paths);
    DefaultsStore& store_;
};

} // namespace ferno
