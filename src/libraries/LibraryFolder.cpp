/*
 * Gives the libraries their file access and stored favourites, turning failures into empty results
 * or false instead of exceptions. Folder listings and reads are complete or nothing, never
 * partial. FavoriteStore keeps no copy of the set itself: each change is a read, a one-id edit and
 * a write of the store.
 */
#include "libraries/LibraryFolder.h"

#include "base/AtomicFile.h"
#include "settings/DefaultsStore.h"

#include <algorithm>
#include <fstream>

namespace ferno::library {

namespace fs = std::filesystem;

std::optional<std::vector<fs::path>> listFiles(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    std::vector<fs::path> files;
    // A failed step also ends the loop, so the error is tested again afterwards and a half-read
    // listing is dropped.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // Its own error code: an entry whose type cannot be found out is skipped without ending
        // the listing.
        std::error_code kind;
        if (it->is_regular_file(kind)) files.push_back(it->path());
    }
    if (error) return std::nullopt;
    std::sort(files.begin(), files.end(),
        [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    return files;
}

std::string lowerExtension(const fs::path& file)
{
    std::string ext = file.extension().string();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::optional<std::string> readFile(const fs::path& file, std::size_t maxBytes)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // The size is checked before memory is set aside. A file that shrinks after this gives fewer
    // bytes than asked for and counts as unreadable.
    if (error || size > maxBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data;
    data.resize(static_cast<std::size_t>(size));
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (static_cast<std::size_t>(in.gcount()) != data.size()) return std::nullopt;
    // A file that grew since its size was taken is read up to that size; its
    // tail belongs to a write still going on.
    return data;
}

bool writeFile(const fs::path& file, std::string_view bytes)
{
    try {
        writeFileAtomically(file, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ensureFolder(const fs::path& folder)
{
    std::error_code error;
    // Anything at the path counts, even a plain file or a dangling link, and is left alone.
    if (fs::exists(fs::symlink_status(folder, error))) return;
    fs::create_directories(folder, error);
}

std::string presetFileName(const Uuid& id)
{
    return id.toString() + ".json";
}

FavoriteStore::FavoriteStore(DefaultsStore* store, std::string key)
    : store_(store)
    , key_(std::move(key))
{
}

std::set<Uuid> FavoriteStore::read() const
{
    if (!store_) return {};
    const auto text = store_->string(key_);
    if (!text) return {};
    try {
        return readJson<std::set<Uuid>>(parseJson(*text));
    } catch (const std::exception&) {
        return {};
    }
}

std::set<Uuid> FavoriteStore::apply(const Uuid& id, bool favourite, std::set<Uuid> current)
{
    // The caller's set matters only without a store; otherwise the stored one is the starting
    // point.
    std::set<Uuid> ids = store_ ? read() : std::move(current);
    if (favourite)
        ids.insert(id);
    else
        ids.erase(id);
    if (store_) store_->set(key_, dumpJson(writeJson(ids)));
    return ids;
}

} // namespace ferno::library
