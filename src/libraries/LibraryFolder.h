#pragma once

// What the brush, dither and gradient libraries share about their folders:
// listing in byte order of file names, bounded reads, whole-file writes,
// the preset file names, the recents rule and the stored favourites.
// Every failure is swallowed here: the libraries show no message for a file
// they cannot read or write.

#include "base/Json.h"
#include "base/Uuid.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class DefaultsStore;

namespace library {

// Larger preset files than this are no preset anyone saved; they are skipped
// unread.
inline constexpr std::size_t maxPresetFileBytes = std::size_t(16) << 20;
// Image files (brush tips, dither patterns) above this are skipped unread.
inline constexpr std::size_t maxImageFileBytes = std::size_t(64) << 20;

// The regular files of the folder (hidden ones too), sorted by file name as
// plain bytes, so upper case sorts before lower case. None when the folder
// cannot be listed.
std::optional<std::vector<std::filesystem::path>> listFiles(const std::filesystem::path& folder);

// The extension without its dot, ASCII letters lower-cased ("PNG" -> "png").
std::string lowerExtension(const std::filesystem::path& file);

// The whole file, or nothing when it cannot be read or is larger than maxBytes.
std::optional<std::string> readFile(const std::filesystem::path& file, std::size_t maxBytes);

// Writes the file whole (temporary file, then rename); false on failure, and
// then the old file is left as it was.
bool writeFile(const std::filesystem::path& file, std::string_view bytes);

// Creates the folder and its missing parents when nothing is at its path.
void ensureFolder(const std::filesystem::path& folder);

// "<upper-case id>.json": the file of a user preset.
std::string presetFileName(const Uuid& id);

// One value of the JSON file, or nothing when it cannot be read or decoded.
template <class T>
std::optional<T> readPresetFile(const std::filesystem::path& file)
{
    const auto text = readFile(file, maxPresetFileBytes);
    if (!text) return std::nullopt;
    try {
        return readJson<T>(parseJson(*text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Writes the value's compact JSON whole; false when it cannot be encoded (a
// number that is not finite) or written, and then nothing is written.
template <class T>
bool writePresetFile(const std::filesystem::path& file, const T& value)
{
    std::string text;
    try {
        text = dumpJson(writeJson(value));
    } catch (const std::exception&) {
        return false;
    }
    return writeFile(file, text);
}

inline constexpr std::size_t maxRecents = 10;

// Moves or inserts the item at the front; one entry per id, at most ten.
template <class T>
std::vector<T> withRecent(std::vector<T> list, const T& item)
{
    std::erase_if(list, [&](const T& entry) { return entry.id == item.id; });
    list.insert(list.begin(), item);
    if (list.size() > maxRecents) list.resize(maxRecents);
    return list;
}

// The favourite ids of one library in the user-defaults store, as the text
// of a JSON array of upper-case id strings.
class FavoriteStore {
public:
    // Without a store the favourites live in memory only.
    FavoriteStore(DefaultsStore* store, std::string key);

    // The stored set; empty when unset or when it does not decode.
    std::set<Uuid> read() const;
    // Re-reads the stored set, adds or removes the one id, writes the set and
    // returns it. Re-reading keeps what another open document stored since.
    std::set<Uuid> apply(const Uuid& id, bool favourite, std::set<Uuid> current);

    const std::string& key() const { return key_; }

private:
    DefaultsStore* store_;
    std::string key_;
};

} // namespace library
} // namespace ferno
