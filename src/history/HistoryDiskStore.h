#pragma once

// The per-document spill store of the undo history: it keeps the memory count
// of the payloads the history holds, writes the oldest of them to compressed
// cache files in the background when the history asks, and carries the file
// operations of saved histories and the upkeep of the spill folders.
//
// Spill files are never read back: spilling only moves a payload's bytes out
// of the count and marks its step. Instance operations run on the main
// thread; the store must be owned by a shared_ptr, since a spill still being
// written holds it weakly.

#include "base/Date.h"
#include "base/Scheduler.h"
#include "base/Uuid.h"
#include "history/BackgroundWorker.h"
#include "history/HistorySpillStore.h"
#include "history/SerializableHistoryEntry.h"
#include "model/Artwork.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

// The digests a saved history is checked against, of one state of its
// document (SavedHistory::contentDigest and recordsDigest).
struct HistoryContentDigests {
    std::string content;
    std::string records;
};

class AppSettings;
class HistoryManager;

class HistoryDiskStore final : public HistorySpillStore, public std::enable_shared_from_this<HistoryDiskStore> {
public:
    // Where spill files are written and how the result comes back to the
    // main thread. Without either the spill is written and finished at once.
    struct Services {
        Scheduler* scheduler = nullptr;
        BackgroundWorker* worker = nullptr;
    };

    // Nothing is created on disk.
    HistoryDiskStore(Uuid documentID, AppSettings& settings);
    HistoryDiskStore(Uuid documentID, AppSettings& settings, Services services);
    ~HistoryDiskStore() override;
    HistoryDiskStore(const HistoryDiskStore&) = delete;
    HistoryDiskStore& operator=(const HistoryDiskStore&) = delete;

    // Attaches a store to a history: empties what an earlier opening of the
    // same document left in the spill folder, charges the payloads the
    // history already holds and applies the budget.
    static void attach(HistoryManager& manager, const std::shared_ptr<HistoryDiskStore>& store);

    // ---- Accounting and spilling (main thread) -----------------------------
    void recordEntrySize(std::int64_t index, std::int64_t byteCount) override;
    void removeEntry(std::int64_t index) override;
    void spillEntry(const SerializableHistoryEntry& entry, std::int64_t index) override;
    void reindexEntries(const std::map<std::int64_t, std::int64_t>& oldToNew) override;
    void clearAll() override;
    bool isSpilled(std::int64_t index) const override { return spilledEntries_.contains(index); }
    std::int64_t currentMemoryUsage() const override { return currentMemoryUsage_; }
    std::int64_t otherDocumentsDiskBytes() const override;

    // Writes this document's saved history whole, with the names of the
    // steps it does not keep. Throws the error of the folder creation, the
    // encoding or the write; the store does not change. `digests`, when
    // given, are the artwork's, taken already.
    void saveHistoryFile(const std::vector<SerializableHistoryEntry>& entries, std::int64_t currentIndex,
        const Artwork& artwork, std::vector<std::string> notKept = {}, std::int64_t prunedCount = 0,
        const HistoryContentDigests* digests = nullptr) const;
    std::filesystem::path historyFilePath() const { return historyFilePath(documentID_); }

    // The SHA-256 of the artwork file as this editor last read or wrote it.
    // A saved history carries it, and goes back only onto a file that still
    // has it, so two programs writing one file never mix their histories.
    const std::optional<std::string>& fileDigest() const { return fileDigest_; }
    void setFileDigest(std::optional<std::string> digest) { fileDigest_ = std::move(digest); }

    // Whether the saved history at this store's path is one this run did not
    // bring back (written by an earlier version, for other bytes of the
    // file, or not readable): it is not this run's to replace or drop, so it
    // stays as it is until a save writes a new one.
    bool keepsUnrestoredHistory() const { return keepsUnrestoredHistory_; }
    void setKeepsUnrestoredHistory(bool keeps) { keepsUnrestoredHistory_ = keeps; }

    // A new store for another document id (the document was saved under
    // another name) with the same settings and services; nothing on disk.
    std::shared_ptr<HistoryDiskStore> forDocument(Uuid documentID) const;

    const Uuid& documentID() const { return documentID_; }
    const std::filesystem::path& cacheDir() const { return cacheDir_; }
    const std::map<std::int64_t, std::filesystem::path>& spilledEntries() const { return spilledEntries_; }
    const std::map<std::int64_t, std::int64_t>& entryByteSizes() const { return entryByteSizes_; }
    // Indices of the spills being written whose steps are still held.
    std::vector<std::int64_t> pendingSpillIndices() const;
    std::size_t pendingSpillCount() const { return pendingSpills_.size(); }

    // ---- Without a store (any thread) --------------------------------------
    // The id of a document's file: two FNV-1a hashes over the even and the odd
    // bytes of the normalised absolute path, so the same path always finds its
    // spill folder and saved history again.
    static Uuid documentIDForFile(const std::filesystem::path& file);
    // The folder of spill folders, one per document id, in the caches folder.
    static std::filesystem::path spillRoot();
    static std::filesystem::path spillDirectory(const Uuid& documentID);
    static std::filesystem::path spillFilePath(const std::filesystem::path& cacheDir, std::int64_t index);
    // The folder of saved histories in the application-support folder.
    static std::filesystem::path persistedHistoryDirectory();
    static std::filesystem::path historyFilePath(const Uuid& documentID);
    // A missing file is no error.
    static void deleteHistoryFile(const Uuid& documentID);
    // Deletes the spill folders whose last change is older than the
    // historyCleanupDays setting; hidden items are never touched.
    static void cleanupOldCaches(const AppSettings& settings);
    static void cleanupOldCaches(std::int64_t days, Date now);
    // Bytes of every file under the spill root, hidden ones included.
    static std::int64_t cacheDiskUsage();
    // Deletes every spill folder and every saved history.
    static void clearAllCaches();
    // Deletes every saved history and every spill folder but those given
    // (the folders of open documents, whose undo steps live there). Returns
    // the items that could not be deleted (none: everything went).
    static std::vector<std::filesystem::path> clearSavedHistory(const std::vector<std::filesystem::path>& keep);

private:
    // A spill being written, keyed by its step's id: the index follows the
    // step through pruning and is cleared when the step goes.
    struct PendingSpill {
        std::optional<std::int64_t> index;
    };

    void finishSpill(const Uuid& entryID, std::optional<std::filesystem::path> written);
    static std::optional<std::filesystem::path> writeSpillFile(
        const std::filesystem::path& cacheDir, const Uuid& documentID, const SerializableHistoryEntry& entry);

    Uuid documentID_;
    std::filesystem::path cacheDir_;
    AppSettings& settings_;
    Services services_;
    std::map<std::int64_t, std::filesystem::path> spilledEntries_;
    std::int64_t currentMemoryUsage_ = 0;
    std::map<std::int64_t, std::int64_t> entryByteSizes_;
    std::map<Uuid, PendingSpill> pendingSpills_;
    std::optional<std::string> fileDigest_;
    bool keepsUnrestoredHistory_ = false;
    mutable std::optional<std::int64_t> otherDocumentsBytes_;
};

} // namespace ferno
