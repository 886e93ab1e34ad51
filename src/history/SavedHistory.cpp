#include "history/SavedHistory.h"

#include "base/AtomicFile.h"
#include "history/ArtworkDiff.h"
#include "history/HistoryRestore.h"
#include "model/PixelBuffer.h"
#include "platform/Digest.h"
#include "platform/compression/Lzfse.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace ferno {

namespace fs = std::filesystem;

namespace {

// Bytes of one record around its payload: the fixed fields and three
// counted strings of the longest length.
constexpr std::uint64_t recordOverhead = HistoryFileFormat::minimumRecordSize + 3 * 65535;

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The most bytes one payload of this artwork can hold: both sides of a
// change of its largest picture or of its tilesets (which a tilemap stroke
// can grow by as much again), written as JSON text at up to four characters
// a byte, with room for structural edits and names.
std::uint64_t payloadBound(const Artwork& artwork)
{
    std::uint64_t area = std::uint64_t(std::max(artwork.width, 0)) * std::uint64_t(std::max(artwork.height, 0));
    for (const auto& layer : artwork.layers)
        area = std::max(area, std::uint64_t(std::max(layer.width, 0)) * std::uint64_t(std::max(layer.height, 0)));
    std::uint64_t pictureBytes = saturatingMultiply(area, 4);
    for (const auto& tileset : artwork.tilesets)
        pictureBytes = saturatingAdd(pictureBytes,
            saturatingMultiply(
                std::uint64_t(std::max(tileset.tileWidth, 0)) * std::uint64_t(std::max(tileset.tileHeight, 0)) * 4,
                tileset.tiles.size()));
    return saturatingAdd(std::uint64_t(1) << 20, saturatingMultiply(pictureBytes, 16));
}

// The most tile pixels one side of a tilemap step of this artwork can hold:
// its tilesets' tiles now, and what a stroke can add on each step that may
// lie beyond them (one tile a cell of a layer's grid, so at most the
// layer's own pixels).
std::uint64_t tilePixelBound(const Artwork& artwork, std::uint64_t steps)
{
    std::uint64_t pixels = 0;
    for (const auto& tileset : artwork.tilesets)
        pixels = saturatingAdd(pixels,
            saturatingMultiply(
                std::uint64_t(std::max(tileset.tileWidth, 0)) * std::uint64_t(std::max(tileset.tileHeight, 0)),
                tileset.tiles.size()));
    std::uint64_t area = std::uint64_t(std::max(artwork.width, 0)) * std::uint64_t(std::max(artwork.height, 0));
    for (const auto& layer : artwork.layers)
        area = std::max(area, std::uint64_t(std::max(layer.width, 0)) * std::uint64_t(std::max(layer.height, 0)));
    return saturatingAdd(pixels, saturatingMultiply(area, steps));
}

// What the note calls a saved step whose record is damaged.
constexpr const char* damagedStepName = "a saved step that was damaged";

// The steps the document holds: the header's position, or every step when
// it names none. A position outside the steps read is none a writer gives,
// and is read as none: the picture is taken to hold every step rather than
// none of them, which a redo would then paint a second time.
std::int64_t appliedCount(const HistoryFileFormat::DecodedHistoryFile& decoded)
{
    const auto all = static_cast<std::int64_t>(decoded.entries.size());
    const auto& index = decoded.header.currentIndex;
    return index && *index >= 0 && *index <= all ? *index : all;
}

// Rebuilds the part of a read history that replays onto the document, and
// keeps the note of what it leaves out; whether any step came back.
bool installReplayable(HistoryManager& manager, const HistoryFileFormat::DecodedHistoryFile& decoded,
    const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork)
{
    auto split = HistoryRestore::splitBaseSnapshots(decoded.entries, appliedCount(decoded), decoded.damaged);
    // A damaged step between states a snapshot and the document still give
    // is rebuilt from them, rather than cutting the history there.
    if (!split.damaged.empty() && !split.snapshots.empty())
        HistoryRestore::rebuildDamaged(split, getArtwork(),
            static_cast<std::size_t>(std::min<std::uint64_t>(decoded.maxTotalPayloadBytes, std::uint64_t(1) << 31)));
    // The history is cut at a checked record that stays damaged; what it
    // held is not known, its name neither, and the note says what happened.
    if (decoded.checked)
        for (const std::int64_t d : split.damaged) {
            split.steps[std::size_t(d)].actionName = damagedStepName;
            split.steps[std::size_t(d)].folded.reset();
        }
    auto kept = HistoryRestore::replayableSteps(std::move(split.steps), split.applied,
        decoded.header.notKept.value_or(std::vector<std::string> {}),
        static_cast<std::int64_t>(getArtwork().frames.size()));
    // More steps than the history holds now (its limit was lowered, or the
    // file is another history's): the newest of them that reach the
    // document's position, the older ones gone as pruning takes them.
    if (const std::int64_t limit = manager.stepLimit(); std::int64_t(kept.entries.size()) > limit) {
        const std::int64_t cut = std::min(std::int64_t(kept.entries.size()) - limit, kept.currentIndex);
        kept.entries.erase(kept.entries.begin(), kept.entries.begin() + cut);
        kept.entries.resize(std::size_t(limit));
        kept.currentIndex -= cut;
        kept.from += cut;
        kept.to = kept.from + limit;
    }
    HistoryRestore::restoreEntries(
        manager, kept.entries, kept.currentIndex, updateArtwork, getArtwork, decoded.outlines.get());
    std::vector<HistoryManager::BaseSnapshot> snapshots;
    for (auto& s : split.snapshots)
        if (!kept.entries.empty() && s.index >= kept.from && s.index <= kept.to)
            snapshots.push_back({s.index - kept.from, std::move(s.payload)});
    manager.restoreBaseSnapshots(std::move(snapshots));
    // Steps pruned before the saved ones, and the saved steps before those
    // that came back: gone for good, the start is marked.
    manager.markPrunedStart(std::max<std::int64_t>(decoded.header.prunedCount.value_or(0), 0) + kept.from);
    manager.setLeftOutSteps(HistoryFileFormat::boundedNotKept(std::move(kept.notKept)));
    return !kept.entries.empty();
}

// The steps before a saved run: those pruned, and the history's own steps
// before the run, which the reopened history does not hold either.
std::int64_t prunedStart(const HistoryManager& manager, const HistoryRestore::KeptSteps& kept)
{
    return manager.totalPrunedCount() + kept.from;
}

// Every row of a picture, each pixel's four bytes as pixel() packs them
// (R, G, B, A in memory order), taken from its bytes a row at a time: the
// flat array when it is built, else the tiles of a picture read from a
// file (bytes a tile does not hold read as 0), so the digest neither
// builds the flat array nor reads a pixel at a time.
void hashPixelRows(digest::Sha256& sha, const PixelBuffer& image, std::vector<std::uint8_t>& row)
{
    const int width = std::max(image.width(), 0);
    const int height = std::max(image.height(), 0);
    if (width == 0 || height == 0) return;
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (image.hasBuiltPixels()) {
        const auto bytes = image.pixels();
        if (bytes.size() == rowBytes * std::size_t(height)) {
            sha.update(bytes);
            return;
        }
        // Not the size it should be: as pixel() reads it, 0 past its end.
        row.resize(rowBytes);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t packed = image.pixel(x, y);
                std::memcpy(row.data() + std::size_t(x) * 4, &packed, 4);
            }
            sha.update(row);
        }
        return;
    }
    constexpr int side = PixelBuffer::tileSize;
    const auto& tiles = image.tiles();
    const std::size_t across = std::size_t(image.tilesAcross());
    row.resize(rowBytes);
    for (int y = 0; y < height; ++y) {
        const int ty = y % side;
        for (std::size_t tc = 0; tc < across; ++tc) {
            std::uint8_t* to = row.data() + tc * side * 4;
            const int cols = PixelBuffer::tileColsIn(width, int(tc));
            const std::size_t t = std::size_t(y / side) * across + tc;
            const PixelTile* tile = t < tiles.size() ? &tiles[t] : nullptr;
            const int held = tile && ty < tile->rows() ? std::min(tile->cols(), cols) : 0;
            if (held > 0) std::memcpy(to, tile->row(ty), std::size_t(held) * 4);
            std::memset(to + std::size_t(held) * 4, 0, std::size_t(cols - held) * 4);
        }
        sha.update(row);
    }
}

std::shared_ptr<HistoryDiskStore> diskStoreOf(const HistoryManager& manager)
{
    return std::dynamic_pointer_cast<HistoryDiskStore>(manager.diskStore());
}

// Whether the saved history file already holds these steps (their ids, the
// base snapshots aside, which are made again from them), at this position,
// for these bytes of the artwork file. Told by its header and the heads of
// its records: no payload is read. False for a file that does not read so far.
bool fileHolds(const fs::path& file, const HistoryRestore::KeptSteps& kept, std::int64_t prunedCount,
    const std::optional<std::string>& fileDigest, const Artwork& artwork, std::size_t maxHeaderBytes)
{
    try {
        const std::uint64_t size = fs::file_size(file);
        std::ifstream in(file, std::ios::binary);
        const auto read = [&](void* to, std::size_t n) {
            return n == 0 || bool(in.read(static_cast<char*>(to), static_cast<std::streamsize>(n)));
        };
        const auto big = [](const std::uint8_t* b, int n) {
            std::uint64_t v = 0;
            for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
            return v;
        };
        std::uint8_t start[10];
        if (!in || !read(start, sizeof start) || std::memcmp(start, "IXHS", 4) != 0) return false;
        const std::uint64_t headerLength = big(start + 6, 4);
        if (headerLength > maxHeaderBytes) return false;
        HistoryFileFormat::Bytes compressed(static_cast<std::size_t>(headerLength));
        if (!read(compressed.data(), compressed.size())) return false;
        const auto text = lzfse::decode(compressed, maxHeaderBytes);
        const HistoryFileFormat::Header header = HistoryFileFormat::decodeHeader(
            parseJson(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
        if (header.prunedCount.value_or(0) != prunedCount) return false;
        // A file of no steps tells only what it left out and what was
        // pruned: held where its header tells the same, as it is written.
        if (kept.entries.empty()
            && header.notKept.value_or(std::vector<std::string> {}) != HistoryFileFormat::boundedNotKept(kept.notKept))
            return false;
        // Made for these bytes of the artwork file, or, where the file does
        // not say, for this content.
        if (header.documentDigest ? header.documentDigest != fileDigest
                                  : header.contentDigest != SavedHistory::contentDigest(artwork))
            return false;
        // The position among the steps, the snapshots aside: those made
        // again after reopening need not stand where the file's stood.
        std::vector<Uuid> want;
        std::size_t wantApplied = 0;
        for (std::size_t i = 0; i < kept.entries.size(); ++i) {
            if (kept.entries[i].payload.is<HistoryPayload::BaseSnapshot>()) continue;
            want.push_back(kept.entries[i].id);
            if (std::int64_t(i) < kept.currentIndex) ++wantApplied;
        }
        const std::int64_t fileCurrent = header.currentIndex.value_or(header.entryCount);
        std::size_t at = 0, applied = 0;
        for (std::int64_t record = 0;; ++record) {
            std::uint8_t type = 0;
            if (!in.read(reinterpret_cast<char*>(&type), 1))
                return in.eof() && at == want.size() && applied == wantApplied;
            Uuid::Bytes id {};
            if (!read(id.data(), id.size())) return false;
            // The names, category and priority, key, timestamp, payload length.
            std::uint8_t length[2];
            for (int field = 0; field < 3; ++field) {
                if (!read(length, 2)) return false;
                in.seekg(static_cast<std::streamoff>(big(length, 2)) + (field == 1 ? 2 : 0), std::ios::cur);
            }
            std::uint8_t tail[12];
            if (!read(tail, sizeof tail)) return false;
            in.seekg(static_cast<std::streamoff>(big(tail + 8, 4)), std::ios::cur);
            // A payload cut short is no history the file holds.
            if (!in || static_cast<std::uint64_t>(in.tellg()) > size) return false;
            if (type == HistoryPayload::baseSnapshotType) continue;
            if (at >= want.size() || Uuid(id) != want[at]) return false;
            ++at;
            if (record < fileCurrent) ++applied;
        }
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

HistoryFileFormat::ReadLimits SavedHistory::readLimits(
    const Artwork& artwork, std::int64_t maxHistoryActions, std::uint64_t memoryCeiling)
{
    HistoryFileFormat::ReadLimits limits;
    const std::uint64_t payload = std::min(payloadBound(artwork), memoryCeiling);
    // As many records as any limit saves (its steps, and a base snapshot at
    // most at each position among them): the restore keeps the newest steps
    // the history holds. What they may hold is what this many steps can.
    const auto steps = static_cast<std::uint64_t>(std::max<std::int64_t>(maxHistoryActions, 1));
    limits.maxEntries = 2 * static_cast<std::uint64_t>(settingRanges::undoLimit.upper) + 1;
    limits.maxPayloadBytes = static_cast<std::size_t>(std::min<std::uint64_t>(payload, SIZE_MAX));
    limits.maxTotalPayloadBytes = std::min(saturatingMultiply(steps, payload), memoryCeiling);
    // A step may hold larger tiles than the tilesets hold now (the canvas
    // scaled down since): as many pixels as one payload's bytes could hold.
    limits.maxTilePixels = std::min(limits.maxTilePixels, std::max(tilePixelBound(artwork, steps), payload / 4));
    // The steps of a history may hold larger pictures than the document
    // they end on has (a canvas scaled down, a layer deleted): the file may
    // say so, within memory and what any one payload may hold.
    limits.maxStatedPayloadBytes
        = std::min<std::uint64_t>(memoryCeiling, HistoryFileFormat::ReadLimits {}.maxPayloadBytes);
    // The header names every layer once, what the history left out, and
    // holds the check of every record.
    limits.maxHeaderBytes = 4096 + 64 * artwork.layers.size() + HistoryFileFormat::maxNotKeptHeaderBytes
        + static_cast<std::size_t>(std::min<std::uint64_t>(
            saturatingMultiply(limits.maxEntries, HistoryFileFormat::recordCheckHeaderBytes), SIZE_MAX / 2));
    // LZFSE stores what does not shrink in raw blocks, a few bytes more.
    const std::uint64_t record = saturatingAdd(recordOverhead, saturatingAdd(payload, payload / 64 + 64));
    limits.maxFileBytes = std::min(
        saturatingAdd(saturatingMultiply(steps, record), 10 + limits.maxHeaderBytes * 2), memoryCeiling);
    return limits;
}

void SavedHistory::checkCompatible(const HistoryFileFormat::Header& header, const Artwork& artwork)
{
    bool fits = header.canvasWidth == artwork.width && header.canvasHeight == artwork.height
        && header.frameCount == static_cast<std::int64_t>(artwork.frames.size())
        && header.layerCount == static_cast<std::int64_t>(artwork.layers.size())
        && header.layerIDs.size() == artwork.layers.size();
    for (std::size_t i = 0; fits && i < artwork.layers.size(); ++i) fits = header.layerIDs[i] == artwork.layers[i].id;
    if (!fits) throw HistoryFileError::incompatibleDocument();
}

bool SavedHistory::saveHistory(
    HistoryManager& manager, const Artwork& artwork, const HistoryContentDigests* taken, std::optional<std::int64_t> at)
{
    const auto store = diskStoreOf(manager);
    if (!store) return false;
    manager.flushPendingStrokes();
    auto kept = HistoryRestore::withBaseSnapshots(HistoryRestore::keptSteps(manager, at), manager);
    // Nothing recorded, pruned or moved since the file was written, and the
    // artwork file's bytes the same (a clean close, a save of an unchanged
    // document): the file is left byte for byte. Written again, a history of
    // an earlier version would hold its steps in this version's forms, which
    // that version cannot read.
    if (fileHolds(store->historyFilePath(), kept, prunedStart(manager, kept), store->fileDigest(), artwork,
            readLimits(artwork, settingRanges::undoLimit.upper).maxHeaderBytes))
        return false;
    // With nothing to bring back and nothing to tell, no file. Steps pruned
    // are told: the reopened history stands after them, not at the
    // original document.
    if (kept.entries.empty() && kept.notKept.empty() && prunedStart(manager, kept) == 0) {
        HistoryDiskStore::deleteHistoryFile(store->documentID());
        return false;
    }
    try {
        store->saveHistoryFile(
            kept.entries, kept.currentIndex, artwork, std::move(kept.notKept), prunedStart(manager, kept), taken);
        return true;
    } catch (const std::exception&) {
        // The document itself was saved; its history simply does not outlive it.
        return false;
    }
}

SavedHistory::RestoreResult SavedHistory::restoreHistory(HistoryManager& manager,
    const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork,
    const HistoryFileFormat::ReadLimits& limits)
{
    const auto store = diskStoreOf(manager);
    if (!store) return {};
    const fs::path file = store->historyFilePath();
    std::error_code error;
    if (!fs::exists(file, error)) return {};

    HistoryFileFormat::DecodedHistoryFile decoded;
    try {
        decoded = HistoryFileFormat::decodeFile(file, limits);
    } catch (const std::exception&) {
        // Kept, so nothing is lost to a reader fault.
        noteUnread(manager);
        return {};
    }
    return installHistory(manager, decoded, updateArtwork, getArtwork);
}

SavedHistory::ContentDigests SavedHistory::contentDigests(const Artwork& artwork)
{
    return {contentDigest(artwork), recordsDigest(artwork)};
}

SavedHistory::ReadHistory SavedHistory::readHistoryFile(
    const fs::path& file, const HistoryFileFormat::ReadLimits& limits, const Artwork& artwork)
{
    ReadHistory read;
    try {
        read.decoded
            = std::make_shared<HistoryFileFormat::DecodedHistoryFile>(HistoryFileFormat::decodeFile(file, limits));
    } catch (const std::exception&) {
        return read;
    }
    // Only where they are to be compared: a file of another document, or
    // one that carries no digest, is told without them.
    const auto& header = read.decoded->header;
    try {
        checkCompatible(header, artwork);
        if (header.contentDigest || header.recordsDigest) read.digests = contentDigests(artwork);
    } catch (const std::exception&) {
        // Taken again where the history is checked, if it comes to that.
    }
    return read;
}

void SavedHistory::noteUnread(HistoryManager& manager)
{
    manager.setLeftOutSteps({"the saved steps, which could not be read"}, false);
}

SavedHistory::RestoreResult SavedHistory::installHistory(HistoryManager& manager,
    const HistoryFileFormat::DecodedHistoryFile& decoded, const HistoryManager::UpdateArtwork& updateArtwork,
    const HistoryManager::GetArtwork& getArtwork, const ContentDigests* taken)
{
    const auto store = diskStoreOf(manager);
    if (!store) return {};
    bool otherContent = false;
    try {
        checkCompatible(decoded.header, getArtwork());
        // Recorded against other bytes (another program saved the file since):
        // its steps would rebuild a picture the file never held.
        if (decoded.header.documentDigest && decoded.header.documentDigest != store->fileDigest())
            throw HistoryFileError::incompatibleDocument();
        // The same canvas, layers and frames holding other pixels or other
        // settings: its undo would write another document's into this one.
        otherContent = taken ? !recordedOn(decoded.header, *taken) : !recordedOn(decoded.header, getArtwork());
        if (otherContent) throw HistoryFileError::recordedOnOtherContent();
    } catch (const HistoryFileError& refusal) {
        if (!decoded.entries.empty())
            manager.setLeftOutSteps({otherContent ? "the saved steps, recorded on another document"
                                                  : "the saved steps, made on another version of the file"},
                false);
        // Made on bytes the file no longer holds, it can never come back:
        // closed clean, this run's history takes its place.
        store->setKeepsUnrestoredHistory(false);
        return {false, refusal};
    }
    if (!decoded.header.notKept) {
        // An earlier version's history names nothing it left out, so its
        // steps cannot be shown to meet what they were recorded on: none
        // comes back, and the panel says so.
        if (!decoded.entries.empty()) manager.setLeftOutSteps({"the steps an earlier version saved"}, false);
        return {};
    }

    // The file stays: it is the history of the file as saved, and this run's
    // changes may yet be discarded. The next save replaces it.
    store->setKeepsUnrestoredHistory(false);
    return {installReplayable(manager, decoded, updateArtwork, getArtwork), std::nullopt};
}

void SavedHistory::exportHistory(HistoryManager& manager, const Artwork& artwork, const fs::path& file)
{
    manager.flushPendingStrokes();
    auto kept = HistoryRestore::withBaseSnapshots(HistoryRestore::keptSteps(manager), manager);
    const auto& entries = kept.entries;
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
    header.currentIndex = kept.currentIndex;
    header.notKept = std::move(kept.notKept);
    header.contentDigest = contentDigest(artwork);
    header.recordsDigest = recordsDigest(artwork);
    if (const std::int64_t pruned = prunedStart(manager, kept); pruned > 0) header.prunedCount = pruned;
    writeFileAtomically(file, HistoryFileFormat::encode(header, entries));
}

std::string SavedHistory::contentDigest(const Artwork& artwork)
{
    digest::Sha256 sha;
    const auto number = [&](double v) {
        // Every number as the eight bytes of a double, so 1 and 1.0 agree.
        std::uint8_t bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        sha.update(bytes);
    };
    number(artwork.width);
    number(artwork.height);
    number(double(artwork.layers.size()));
    for (const ArtworkLayer& layer : artwork.layers) sha.update(layer.id.bytes());
    number(double(artwork.frames.size()));
    std::vector<std::uint8_t> row;
    for (const Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            const Trace* cel = frame.trace(layer.id);
            number(cel ? 1 : 0);
            if (!cel) continue;
            number(cel->position.x);
            number(cel->position.y);
            const PixelBuffer& image = cel->image;
            number(image.width());
            number(image.height());
            hashPixelRows(sha, image, row);
        }
    return sha.hex();
}

std::string SavedHistory::recordsDigest(const Artwork& artwork)
{
    return artworkdiff::recordsDigest(artwork);
}

bool SavedHistory::recordedOn(const HistoryFileFormat::Header& header, const Artwork& artwork)
{
    // An earlier version's file carries the pictures' digest alone: held to
    // it, as that version held it.
    return (!header.contentDigest || *header.contentDigest == contentDigest(artwork))
        && (!header.recordsDigest || *header.recordsDigest == recordsDigest(artwork));
}

bool SavedHistory::recordedOn(const HistoryFileFormat::Header& header, const ContentDigests& digests)
{
    return (!header.contentDigest || *header.contentDigest == digests.content)
        && (!header.recordsDigest || *header.recordsDigest == digests.records);
}

void SavedHistory::importHistory(HistoryManager& manager, const fs::path& file,
    const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork)
{
    // A file of the user's choice may come from a history kept longer than
    // this one: as many records as any history can keep.
    const auto decoded = HistoryFileFormat::decodeFile(file, readLimits(getArtwork(), settingRanges::undoLimit.upper));
    checkCompatible(decoded.header, getArtwork());
    // An earlier version's file cannot show that its steps meet this
    // document; refused, the history stays as it is.
    if (!decoded.header.notKept && !decoded.entries.empty()) throw HistoryFileError::writtenByEarlierVersion();
    // The same canvas, layers and frames may hold other pixels or other
    // settings: the steps are taken only onto the content they were
    // recorded on.
    if (!recordedOn(decoded.header, getArtwork())) throw HistoryFileError::recordedOnOtherContent();
    installReplayable(manager, decoded, updateArtwork, getArtwork);
}

void SavedHistory::documentSaved(HistoryManager& manager, const Artwork& artwork, const fs::path& documentFile,
    const AppSettings& settings, std::optional<std::string> fileDigest, const HistoryContentDigests* taken,
    const HistoryManager::PositionMark* savedAt)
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
    if (settings.persistSessionHistory() && !(savedAt && !savedAt->index()))
        saveHistory(manager, artwork, taken, savedAt ? savedAt->index() : std::nullopt);
    else
        HistoryDiskStore::deleteHistoryFile(fileID);
    // Whatever lay there before is replaced now.
    if (const auto store = diskStoreOf(manager)) store->setKeepsUnrestoredHistory(false);
}

void SavedHistory::documentClosedUnchanged(
    HistoryManager& manager, const Artwork& artwork, const fs::path& documentFile, const AppSettings& settings)
{
    // A saved history this run could not bring back is not its to replace:
    // an earlier version may still read it, and the next opening says why
    // it did not come back.
    if (const auto store = diskStoreOf(manager); store && store->keepsUnrestoredHistory()
        && store->documentID() == HistoryDiskStore::documentIDForFile(documentFile) && settings.persistSessionHistory())
        return;
    documentSaved(manager, artwork, documentFile, settings);
}

void SavedHistory::attachStore(HistoryManager& manager, const fs::path& documentFile, AppSettings& settings,
    HistoryDiskStore::Services services, std::optional<std::string> fileDigest)
{
    auto store
        = std::make_shared<HistoryDiskStore>(HistoryDiskStore::documentIDForFile(documentFile), settings, services);
    store->setFileDigest(std::move(fileDigest));
    // Until it is brought back, a saved history found here is another run's.
    std::error_code error;
    store->setKeepsUnrestoredHistory(
        settings.persistSessionHistory() && fs::exists(fs::symlink_status(store->historyFilePath(), error)));
    HistoryDiskStore::attach(manager, store);
}

SavedHistory::RestoreResult SavedHistory::documentOpened(HistoryManager& manager, const fs::path& documentFile,
    AppSettings& settings, HistoryDiskStore::Services services, const HistoryManager::UpdateArtwork& updateArtwork,
    const HistoryManager::GetArtwork& getArtwork, std::optional<std::string> fileDigest)
{
    attachStore(manager, documentFile, settings, services, std::move(fileDigest));
    if (!settings.persistSessionHistory()) return {};
    return restoreHistory(manager, updateArtwork, getArtwork, readLimits(getArtwork(), settings.maxHistoryActions()));
}

} // namespace ferno
