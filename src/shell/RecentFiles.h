#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ferno {

class DefaultsStore;

// Files of closed tabs, for "Reopen Closed File": at most ten, no
// duplicates, the most recently closed last. Kept in memory for the run.
class RecentlyClosedFiles {
public:
    static constexpr std::size_t capacity = 10;

    void record(const std::string& path);
    // Removes and returns the most recently closed file ("" when none).
    std::string takeLast();
    bool empty() const { return paths_.empty(); }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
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
