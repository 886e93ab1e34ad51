/*
 * Keeps a running byte count of undo payloads by step index and lowers it by writing single steps
 * to compressed files. A spill starts in spillEntry, is written by writeSpillFile, possibly on a
 * worker, and ends in finishSpill, which gives the file its final name and takes the bytes off the
 * count. In between, pendingSpills_ ties the file to its step by id, so removeEntry,
 * reindexEntries and clearAll can still change where it lands or disown it. Saving a history is a
 * separate path that writes the steps into one file and lets errors reach the caller. The static
 * functions derive folders and file names from a document id and do the upkeep across documents.
 */
#include "history/HistoryDiskStore.h"

#include "base/AtomicFile.h"
#include "history/HistoryFileFormat.h"
#include "history/HistoryManager.h"
#include "history/SavedHistory.h"
#include "platform/Folders.h"
#include "platform/compression/Lzfse.h"
#include "settings/AppSettings.h"

#include <charconv>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ferno {

namespace fs = std::filesystem;

namespace {

// A file name made by this store from an id or a number; the check keeps a
// name from ever leaving its folder, whatever builds it later.
fs::path childPath(const fs::path& folder, const std::string& name)
{
    // An empty name would yield the folder itself, a name starting with a slash would replace the
    // folder when joined, and a zero byte would cut the path short in the system call.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        throw std::invalid_argument("file name leaves its folder: " + name);
    return folder / name;
}

std::string decimal(std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and its error code needs no check. to_chars writes no terminator, hence the
    // string built from the two ends.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

void removeQuietly(const fs::path& path)
{
    // The error_code overload keeps a failed delete from throwing, so this can be used in clean-up
    // paths where a leftover file matters less than going on.
    std::error_code ignored;
    fs::remove(path, ignored);
}

void removeTreeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::uint64_t fnv1a(std::uint64_t hash, std::uint8_t byte)
{
    // Order matters: the byte is mixed in before the multiplication, and the unsigned product
    // wraps modulo 2^64 by design. Changing either would change every document id and orphan the
    // files stored under it.
    return (hash ^ byte) * 0x100000001b3ULL;
}

std::optional<Date> modificationDate(const fs::directory_entry& item)
{
    std::error_code error;
    const auto stamp = item.last_write_time(error);
    if (error) return std::nullopt;
    // The file clock may count from another epoch than the system clock, so the stamp is converted
    // before it is read as Unix seconds.
    const auto system = std::chrono::file_clock::to_sys(stamp);
    const double unix = std::chrono::duration<double>(system.time_since_epoch()).count();
    return Date::fromUnix(unix);
}

} // namespace

HistoryDiskStore::HistoryDiskStore(Uuid documentID, AppSettings& settings)
    : HistoryDiskStore(documentID, settings, Services {})
{
}

HistoryDiskStore::HistoryDiskStore(Uuid documentID, AppSettings& settings, Services services)
    : documentID_(documentID)
    , cacheDir_(spillDirectory(documentID))
    , settings_(settings)
    , services_(services)
{
}

HistoryDiskStore::~HistoryDiskStore() = default;

// The id and cacheDir_ are set once at construction, so a new id needs a new store. Only the file
// digest is carried over; the counts, spilled files and pending spills start empty.
std::shared_ptr<HistoryDiskStore> HistoryDiskStore::forDocument(Uuid documentID) const
{
    auto store = std::make_shared<HistoryDiskStore>(documentID, settings_, services_);
    store->fileDigest_ = fileDigest_;
    return store;
}

void HistoryDiskStore::attach(HistoryManager& manager, const std::shared_ptr<HistoryDiskStore>& store)
{
    if (!store) {
        manager.setDiskStore(nullptr);
        return;
    }
    // Files of an earlier opening sit under names this store will use.
    store->clearAll();
    const auto& twins = manager.serializablePayloads();
    for (std::size_t i = 0; i < twins.size(); ++i)
        if (twins[i]) store->recordEntrySize(static_cast<std::int64_t>(i), twins[i]->payload.estimatedByteSize());
    manager.setDiskStore(store);
    manager.enforceMemoryBudget();
}

// ---- Accounting ------------------------------------------------------------

void HistoryDiskStore::recordEntrySize(std::int64_t index, std::int64_t byteCount)
{
    // Recording an index again replaces its charge: with 200 bytes held at step 3, a new size of
    // 500 moves the total by 300.
    if (const auto it = entryByteSizes_.find(index); it != entryByteSizes_.end()) currentMemoryUsage_ -= it->second;
    entryByteSizes_[index] = byteCount;
    currentMemoryUsage_ += byteCount;
}

void HistoryDiskStore::removeEntry(std::int64_t index)
{
    if (const auto it = entryByteSizes_.find(index); it != entryByteSizes_.end()) {
        currentMemoryUsage_ -= it->second;
        entryByteSizes_.erase(it);
    }
    // A spilled step has both a size record, brought down to 0 by finishSpill, and a file, so both
    // maps are checked independently.
    if (const auto it = spilledEntries_.find(index); it != spilledEntries_.end()) {
        removeQuietly(it->second);
        spilledEntries_.erase(it);
    }
    // A spill of this step still being written no longer belongs to any step.
    for (auto& [id, pending] : pendingSpills_)
        if (pending.index == index) pending.index.reset();
}

std::vector<std::int64_t> HistoryDiskStore::pendingSpillIndices() const
{
    std::vector<std::int64_t> indices;
    for (const auto& [id, pending] : pendingSpills_)
        if (pending.index) indices.push_back(*pending.index);
    return indices;
}

// ---- Spilling --------------------------------------------------------------

void HistoryDiskStore::spillEntry(const SerializableHistoryEntry& entry, std::int64_t index)
{
    // A budget below 1 MB turns spilling off altogether.
    if (settings_.historyMemoryBudgetMB() < 1) return;
    if (spilledEntries_.contains(index)) return;
    // The temporary file is named by the step's id, so a second job for the same id would write to
    // the same path. This holds even when clearAll has already cut the pending spill from its
    // index.
    if (pendingSpills_.contains(entry.id)) return;
    for (const auto& [id, pending] : pendingSpills_)
        if (pending.index == index) return;
    // Registered before the job runs, because without a scheduler finishSpill is called before
    // this function returns and looks the record up.
    pendingSpills_[entry.id] = PendingSpill {index};

    std::weak_ptr<HistoryDiskStore> weakStore = weak_from_this();
    const fs::path cacheDir = cacheDir_;
    const Uuid documentID = documentID_;
    const Uuid entryID = entry.id;
    Scheduler* scheduler = services_.scheduler;
    // The job may outlive both the store and the caller's entry, so it captures copies and a weak
    // pointer, never this. The scheduler is held as a raw pointer and has to outlive the job.
    auto job = [weakStore, cacheDir, documentID, entryID, scheduler, copy = entry] {
        auto written = writeSpillFile(cacheDir, documentID, copy);
        auto finish = [weakStore, entryID, written = std::move(written)] {
            if (const auto store = weakStore.lock()) {
                store->finishSpill(entryID, written);
                return;
            }
            // The history went away meanwhile: nothing will ever name this file.
            if (written) removeQuietly(*written);
        };
        // finishSpill changes the maps without a lock, so its call is posted to the scheduler and
        // not made on the worker.
        if (scheduler)
            scheduler->post(std::move(finish));
        else
            finish();
    };
    // Without a scheduler nothing could bring the result back to the main
    // thread, so the file is then written at once.
    if (services_.worker && scheduler)
        services_.worker->submit(std::move(job));
    else
        job();
}

// Static and free of member access, so it can run on the worker while the main thread changes the
// store. A standard exception becomes an empty result, which finishSpill reads as a failed spill.
std::optional<fs::path> HistoryDiskStore::writeSpillFile(
    const fs::path& cacheDir, const Uuid& documentID, const SerializableHistoryEntry& entry)
{
    try {
        // The folder is made here because the constructor creates none and clearAll deletes it,
        // perhaps while this job was waiting.
        fs::create_directories(cacheDir);
        HistoryFileFormat::Header header;
        header.documentID = documentID;
        header.createdAt = entry.timestamp;
        header.entryCount = 1;
        const auto stream = HistoryFileFormat::encode(header, {entry});
        const auto compressed = lzfse::encode(stream);
        // Written under the step's id: its index may change before the spill
        // finishes, and the finishing step gives the file its index name.
        const fs::path path = childPath(cacheDir, "pending_" + entry.id.toString() + ".lzfse");
        writeFileAtomically(path, compressed);
        return path;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Settles one spill on the main thread. Say step 5 with 4000 bytes was handed over and reindexed
// to 2 meanwhile: the pending file becomes entry_2.lzfse, the charge of step 2 goes to 0 and the
// total drops by 4000.
void HistoryDiskStore::finishSpill(const Uuid& entryID, std::optional<fs::path> written)
{
    const auto it = pendingSpills_.find(entryID);
    // The index is copied out first, since erasing the record invalidates the iterator.
    const std::optional<std::int64_t> index = it != pendingSpills_.end() ? it->second.index : std::nullopt;
    if (it != pendingSpills_.end()) pendingSpills_.erase(it);
    const auto charge = index ? entryByteSizes_.find(*index) : entryByteSizes_.end();
    if (charge == entryByteSizes_.end()) {
        // The step went, or the store was cleared, while the file was written:
        // the job may have made the folder again only for this file.
        if (written) removeQuietly(*written);
        // Another pending job may already have made sure of the folder and be about to write into
        // it, so the folder goes only once no spill is left.
        if (spilledEntries_.empty() && pendingSpills_.empty()) {
            std::error_code ignored;
            fs::remove(cacheDir_, ignored); // only when nothing else is in it
        }
        return;
    }
    if (!written) return; // stays charged; a later budget check hands it over again

    const fs::path target = spillFilePath(cacheDir_, *index);
    std::error_code error;
    fs::rename(*written, target, error);
    if (error) {
        // The step is not marked as spilled and keeps its charge, so a later spillEntry for it is
        // accepted again.
        removeQuietly(*written);
        return;
    }
    spilledEntries_[*index] = target;
    if (charge->second >= 1) {
        currentMemoryUsage_ -= charge->second;
        // The size record stays at zero and is not erased, so a later removeEntry or
        // recordEntrySize subtracts nothing a second time.
        charge->second = 0;
    }
}

// An index missing from the map means its step is gone. With {2 to 0, 3 to 1}, files 0 and 1 are
// deleted first, then entry_2 becomes entry_0 and entry_3 becomes entry_1. This relies on steps
// keeping their order and never moving up.
void HistoryDiskStore::reindexEntries(const std::map<std::int64_t, std::int64_t>& oldToNew)
{
    // Low to high, so a file moving down never lands on a name still held by
    // a file that has not moved yet.
    std::map<std::int64_t, fs::path> newFiles;
    for (const auto& [index, file] : spilledEntries_) {
        const auto to = oldToNew.find(index);
        if (to == oldToNew.end()) {
            removeQuietly(file);
            continue;
        }
        const fs::path target = spillFilePath(cacheDir_, to->second);
        if (target != file) {
            std::error_code ignored;
            fs::rename(file, target, ignored);
        }
        newFiles[to->second] = target;
    }
    std::map<std::int64_t, std::int64_t> newSizes;
    for (const auto& [index, bytes] : entryByteSizes_) {
        const auto to = oldToNew.find(index);
        if (to != oldToNew.end()) newSizes[to->second] = bytes;
    }
    // A file being written has no index name yet, so only the record changes: finishSpill then
    // uses the new index, or deletes the file when the index was reset.
    for (auto& [id, pending] : pendingSpills_) {
        if (!pending.index) continue;
        const auto to = oldToNew.find(*pending.index);
        if (to == oldToNew.end())
            pending.index.reset();
        else
            pending.index = to->second;
    }
    // The new maps are built aside because old and new indices overlap, and re-keying in place
    // would disturb the walk.
    spilledEntries_ = std::move(newFiles);
    entryByteSizes_ = std::move(newSizes);
}

void HistoryDiskStore::clearAll()
{
    spilledEntries_.clear();
    entryByteSizes_.clear();
    currentMemoryUsage_ = 0;
    // The records are kept, only without an index, so that finishSpill recognises the late files
    // as ownerless and deletes them.
    for (auto& [id, pending] : pendingSpills_) pending.index.reset();
    removeTreeQuietly(cacheDir_);
}

// ---- Saved history ---------------------------------------------------------

void HistoryDiskStore::saveHistoryFile(const std::vector<SerializableHistoryEntry>& entries, std::int64_t currentIndex,
    const Artwork& artwork, std::vector<std::string> notKept, std::int64_t prunedCount,
    const HistoryContentDigests* digests) const
{
    // The throwing overload is used on purpose here: unlike a spill, a failed save has to reach
    // the caller.
    fs::create_directories(persistedHistoryDirectory());
    HistoryFileFormat::Header header;
    header.documentID = documentID_;
    header.canvasWidth = artwork.width;
    header.canvasHeight = artwork.height;
    header.layerCount = static_cast<std::int64_t>(artwork.layers.size());
    for (const auto& layer : artwork.layers) header.layerIDs.push_back(layer.id);
    header.frameCount = static_cast<std::int64_t>(artwork.frames.size());
    header.createdAt = Date::now();
    header.entryCount = static_cast<std::int64_t>(entries.size());
    // The emptiness test guards front(), and only the first entry is looked at, so a base snapshot
    // further back does not count.
    header.baseSnapshotIncluded = !entries.empty() && entries.front().payload.is<HistoryPayload::BaseSnapshot>();
    header.currentIndex = currentIndex;
    header.documentDigest = fileDigest_;
    // The content the steps stand on, as the export carries it: a copy of
    // the document with other pixels or other records is no document of
    // this history.
    header.contentDigest = digests ? digests->content : SavedHistory::contentDigest(artwork);
    header.recordsDigest = digests ? digests->records : SavedHistory::recordsDigest(artwork);
    header.notKept = std::move(notKept);
    // Left unset when nothing was pruned.
    if (prunedCount > 0) header.prunedCount = prunedCount;
    const auto bytes = HistoryFileFormat::encode(header, entries);
    writeFileAtomically(historyFilePath(), bytes);
}

// ---- Folders ---------------------------------------------------------------

Uuid HistoryDiskStore::documentIDForFile(const fs::path& file)
{
    // Normalising is purely textual: "/a/./b" and "/a/c/../b" both become "/a/b", but symbolic
    // links are not resolved, so a file reached through a link gets another id.
    std::string path = fs::absolute(file).lexically_normal().string();
    // A folder-like spelling ("/a/b/." or "/a/b/") names the same path.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::uint64_t even = 0xcbf29ce484222325ULL;
    std::uint64_t odd = 0xcbf29ce484222325ULL;
    // For "/ab" the bytes '/' and 'b' go into the even hash and 'a' into the odd one.
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(path[i]);
        if (i % 2 == 0)
            even = fnv1a(even, byte);
        else
            odd = fnv1a(odd, byte);
    }
    Uuid::Bytes bytes {};
    // Most significant byte first, independent of the machine's byte order: i = 0 shifts by 56, i
    // = 7 by 0. The even hash fills bytes 0 to 7, the odd one 8 to 15.
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(even >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(odd >> (56 - 8 * i));
    }
    return Uuid(bytes);
}

fs::path HistoryDiskStore::spillRoot()
{
    return folders::caches() / "history";
}

fs::path HistoryDiskStore::spillDirectory(const Uuid& documentID)
{
    return childPath(spillRoot(), documentID.toString());
}

fs::path HistoryDiskStore::spillFilePath(const fs::path& cacheDir, std::int64_t index)
{
    return childPath(cacheDir, "entry_" + decimal(index) + ".lzfse");
}

fs::path HistoryDiskStore::persistedHistoryDirectory()
{
    return folders::applicationSupport() / "history";
}

fs::path HistoryDiskStore::historyFilePath(const Uuid& documentID)
{
    return childPath(persistedHistoryDirectory(), documentID.toString() + ".fernohist");
}

void HistoryDiskStore::deleteHistoryFile(const Uuid& documentID)
{
    removeQuietly(historyFilePath(documentID));
}

void HistoryDiskStore::cleanupOldCaches(const AppSettings& settings)
{
    cleanupOldCaches(settings.historyCleanupDays(), Date::now());
}

void HistoryDiskStore::cleanupOldCaches(std::int64_t days, Date now)
{
    // Zero or a negative number of days turns the clean-up off.
    if (days <= 0) return;
    std::error_code error;
    fs::directory_iterator items(spillRoot(), error);
    if (error) return;
    // Very large settings reach back before any file existed.
    const double span = static_cast<double>(days) * 86400.0;
    const Date cutoff {now.secondsSinceReferenceDate - span};
    // Collected first and deleted after the walk, because it is unspecified whether an iterator
    // sees changes made to its folder meanwhile.
    std::vector<fs::path> doomed;
    for (const auto& item : items) {
        const std::string name = item.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        const auto changed = modificationDate(item);
        // An item whose date cannot be read is kept.
        if (changed && *changed < cutoff) doomed.push_back(item.path());
    }
    for (const auto& path : doomed) removeTreeQuietly(path);
}

namespace {

// The bytes of the files under the spill root, those in `skip` left out.
std::int64_t spillBytes(const fs::path& skip)
{
    std::error_code error;
    fs::recursive_directory_iterator walk(HistoryDiskStore::spillRoot(), error);
    if (error) return 0;
    std::int64_t total = 0;
    for (auto it = walk; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code itemError;
        // Paths are compared by spelling, which works for cacheDir_ because it is built from the
        // same spillRoot(). Without disabling the recursion the walk would still enter the folder
        // and count its files.
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        // is_regular_file follows links, so the separate symlink test is what keeps a link's
        // target out of the sum.
        if (!it->is_regular_file(itemError) || it->is_symlink(itemError)) continue;
        const auto size = it->file_size(itemError);
        if (!itemError) total += static_cast<std::int64_t>(size);
    }
    return total;
}

} // namespace

std::int64_t HistoryDiskStore::cacheDiskUsage()
{
    return spillBytes({});
}

std::int64_t HistoryDiskStore::otherDocumentsDiskBytes() const
{
    // Measured once: the walk is not for every step, and what the other
    // documents spill meanwhile counts at the next opening.
    if (!otherDocumentsBytes_) otherDocumentsBytes_ = spillBytes(cacheDir_);
    return *otherDocumentsBytes_;
}

// Takes no list of folders to spare, so those of open documents go too; clearSavedHistory is the
// variant that leaves them.
void HistoryDiskStore::clearAllCaches()
{
    removeTreeQuietly(spillRoot());
    removeTreeQuietly(persistedHistoryDirectory());
}

std::vector<fs::path> HistoryDiskStore::clearSavedHistory(const std::vector<fs::path>& keep)
{
    std::vector<fs::path> failed;
    auto removeAll = [&failed](const fs::path& item) {
        std::error_code error;
        fs::remove_all(item, error);
        if (error) failed.push_back(item);
    };
    auto kept = [&keep](const fs::path& item) {
        std::error_code error;
        for (const auto& k : keep)
            if (k == item || fs::equivalent(k, item, error)) return true;
        return false;
    };
    // The keep list applies to both folders, so a saved history stays only if its own path is
    // listed.
    for (const fs::path& root : {spillRoot(), persistedHistoryDirectory()}) {
        std::error_code error;
        fs::directory_iterator list(root, error);
        if (error) continue; // nothing there
        std::vector<fs::path> items;
        for (auto it = list; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            items.push_back(it->path());
        }
        // One item that cannot be deleted is noted in the result and does not stop the rest. If
        // the listing broke off early, the items found so far are still handled.
        for (const auto& item : items)
            if (!kept(item)) removeAll(item);
    }
    return failed;
}

} // namespace ferno
