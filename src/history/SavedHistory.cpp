#include "history/SavedHistory.h"

#include "base/AtomicFile.h"
#include "history/HistoryRestore.h"
#include "settings/AppSettings.h"

#include <span>
#include <system_error>

namespace ferno {

namespace fs = std::filesystem;

namespace {

HistoryFileFormat::DecodedHistoryFile decodeFile(const fs::path& file)
{
    const std::string bytes = readFile(file);
    return HistoryFileFormat::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::int64_t appliedCount(const HistoryFileFormat::DecodedHistoryFile& decoded)
{
    return decoded.header.currentIndex.value_or(static_cast<std::int64_t>(decoded.entries.size()));
}

std::shared_ptr<HistoryDiskStore> diskStoreOf(const HistoryManager& manager)
{
    return std::dynamic_pointer_cast<HistoryDiskStore>(manager.diskStore());
}

} // namespace

void SavedHistory::checkCompatible(const HistoryFileFormat::Header& header, const Artwork& artwork)
{
    bool fits = header.canvasWidth == artwork.width && header.canvasHeight == artwork.height
        && header.frameCount == static_cast<std::int64_t>(artwork.frames.size())
        && header.layerCount == static_cast<std::int64_t>(artwork.layers.size())
        && header.layerIDs.size() == artwork.layers.size();
    for (std::size_t i = 0; fits && i < artwork.layers.size(); ++i) fits = header.layerIDs[i] == artwork.layers[i].id;
    if (!fits) throw HistoryFileError::incompatibleDocument();
}

bool SavedHistory::saveHistory(HistoryManager& manager, const Artwork& artwork)
{
    const auto store = diskStoreOf(manager);
    if (!store) return false;
    manager.flushPendingStrokes();
    const auto entries = HistoryRestore::serializableEntries(manager);
    if (entries.empty()) {
        HistoryDiskStore::deleteHistoryFile(store->documentID());
        return false;
    }
    try {
        store->saveHistoryFile(entries, HistoryRestore::serializableCurrentIndex(manager), artwork);
        return true;
    } catch (const std::exception&) {
        // The document itself was saved; its history simply does not outlive it.
        return false;
    }
}

SavedHistory::RestoreResult SavedHistory::restoreHistory(HistoryManager& manager,
    const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork)
{
    const auto store = diskStoreOf(manager);
    if (!store) return {};
    const fs::path file = store->historyFilePath();
    std::error_code error;
    if (!fs::exists(file, error)) return {};

    HistoryFileFormat::DecodedHistoryFile decoded;
    try {
        decoded = decodeFile(file);
    } catch (const std::exception&) {
        return {}; // kept, so nothing is lost to a reader fault
    }
    try {
        checkCompatible(decoded.header, getArtwork());
        // Recorded against other bytes (another program saved the file since):
        // its steps would rebuild a picture the file never held.
        if (decoded.header.documentDigest && decoded.header.documentDigest != store->fileDigest())
            throw HistoryFileError::incompatibleDocument();
    } catch (const HistoryFileError& refusal) {
        return {false, refusal};
    }

    HistoryRestore::restoreEntries(manager, decoded.entries, appliedCount(decoded), updateArtwork, getArtwork);
    HistoryDiskStore::deleteHistoryFile(store->documentID());
    return {true, std::nullopt};
}

void SavedHistory::exportHistory(HistoryManager& manager, const Artwork& artwork, const fs::path& file)
{
    manager.flushPendingStrokes();
    const auto entries = HistoryRestore::serializableEntries(manager);
    HistoryFileFormat::Header header;
    const auto store = diskStoreOf(manager);
    header.documentID = store ? store->documentID() : artwork.id;
    header.canvasWidth = artwork.width;
    header.canvasHeight = artwork.height;
    header.layerCount = static_cast<std::int64_t>(artwork.layers.size());
    for (const auto& layer : artwork.layers) header.layerIDs.push_back(layer.id);
    header.frameCount = static_cast<std::int64_t>(artwork.frames.size());
    header.createdAt = Date::now();
    header.entryCount = static_cast<std::int64_t>(entries.size());
    header.baseSnapshotIncluded = !entries.empty() && entries.front().payload.is<HistoryPayload::BaseSnapshot>();
    header.currentIndex = HistoryRestore::serializableCurrentIndex(manager);
    writeFileAtomically(file, HistoryFileFormat::encode(header, entries));
}

void SavedHistory::importHistory(HistoryManager& manager, const fs::path& file,
    const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork)
{
    const auto decoded = decodeFile(file);
    checkCompatible(decoded.header, getArtwork());
    HistoryRestore::restoreEntries(manager, decoded.entries, appliedCount(decoded), updateArtwork, getArtwork);
}

void SavedHistory::documentSaved(HistoryManager& manager, const Artwork& artwork, const fs::path& documentFile,
    const AppSettings& settings, std::optional<std::string> fileDigest)
{
    // Saved under another name: the history now belongs to that file, so its
    // store (spill folder and saved history) moves to the new file's id, and
    // the old file's folder is emptied.
    const Uuid fileID = HistoryDiskStore::documentIDForFile(documentFile);
    if (const auto store = diskStoreOf(manager); store && store->documentID() != fileID) {
        const auto moved = store->forDocument(fileID);
        store->clearAll();
        HistoryDiskStore::attach(manager, moved);
    }
    if (const auto store = diskStoreOf(manager); store && fileDigest) store->setFileDigest(std::move(fileDigest));
    if (settings.persistSessionHistory())
        saveHistory(manager, artwork);
    else
        HistoryDiskStore::deleteHistoryFile(fileID);
}

SavedHistory::RestoreResult SavedHistory::documentOpened(HistoryManager& manager, const fs::path& documentFile,
    AppSettings& settings, HistoryDiskStore::Services services, const HistoryManager::UpdateArtwork& updateArtwork,
    const HistoryManager::GetArtwork& getArtwork, std::optional<std::string> fileDigest)
{
    auto store
        = std::make_shared<HistoryDiskStore>(HistoryDiskStore::documentIDForFile(documentFile), settings, services);
    store->setFileDigest(std::move(fileDigest));
    HistoryDiskStore::attach(manager, store);
    if (!settings.persistSessionHistory()) return {};
    return restoreHistory(manager, updateArtwork, getArtwork);
}

} // namespace ferno
