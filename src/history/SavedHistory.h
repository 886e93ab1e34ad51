#pragma once

// The undo history beside a document: written to the saved history folder
// when the document is saved (with persistSessionHistory on), read back and
// rebuilt when it is opened again from the same path, where it stays until
// the next save replaces it (discarded changes leave it as saved); and the
// export and import of a whole history file.
//
// A saved history goes back only into the document it was saved from: the
// canvas size, the layer ids in order and the frame count must match. It
// holds only the steps that replay onto that document (see
// HistoryRestore::keptSteps) and names those it left out; the reopened
// history keeps that note, shows it and saves it again.

#include "history/HistoryDiskStore.h"
#include "history/HistoryFileError.h"
#include "history/HistoryFileFormat.h"
#include "history/HistoryManager.h"
#include "model/Artwork.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ferno {

class AppSettings;

class SavedHistory {
public:
    struct RestoreResult {
        bool restored = false;
        // Set when a readable history was refused because it belongs to
        // another document (incompatibleDocument); its file stays.
        std::optional<HistoryFileError> refusal;
    };

    // Writes the storable steps of the history to the document's saved
    // history file; with none, deletes an older file so a later opening does
    // not bring back a stale history. Does nothing without a spill store,
    // nor when the file already holds this history: the same steps (the
    // base snapshots aside), the same position and pruned count, written for
    // the artwork file's bytes as they are (told by its header and record
    // heads), so a close or save that recorded no step leaves it as it is.
    // Errors are dropped: true only when the file was written. `taken`,
    // when given, are the artwork's digests, taken already (off the main
    // thread, as the document's file was written).
    // `at`, when given, is the position the artwork stands at, the history
    // having moved on since it was taken (steps recorded or undone while
    // its file was written): the file holds that position.
    static bool saveHistory(HistoryManager& manager, const Artwork& artwork, const HistoryContentDigests* taken = nullptr,
        std::optional<std::int64_t> at = std::nullopt);

    // What a saved history of this artwork may make its reader hold: as
    // many records as a history of any limit saves (its steps and their
    // base snapshots), no more bytes than maxHistoryActions steps can
    // need, no payload larger
    // than a change of the artwork's largest picture or its tilesets can
    // need, no tilemap step whose tiles hold more pixels than its tilesets
    // and a stroke on every step could, and all of it within memoryCeiling bytes.
    static HistoryFileFormat::ReadLimits readLimits(
        const Artwork& artwork, std::int64_t maxHistoryActions, std::uint64_t memoryCeiling = UINT64_MAX);

    // Reads the document's saved history within the limits, rebuilds it into
    // the manager; the file stays. Nothing changes when there is no
    // store or no file, or it belongs to another document (refused, it
    // stays). A file that does not read or decode, or is beyond the limits,
    // stays too, and brings back no step: the note says so (noteUnread).
    static RestoreResult restoreHistory(HistoryManager& manager, const HistoryManager::UpdateArtwork& updateArtwork,
        const HistoryManager::GetArtwork& getArtwork, const HistoryFileFormat::ReadLimits& limits = {});

    // The note of a saved history that could not be read: no step came
    // back. It tells this run only; the next save replaces the file.
    static void noteUnread(HistoryManager& manager);

    // The digests a saved history is checked against (contentDigest and
    // recordsDigest), of one state of the document.
    using ContentDigests = HistoryContentDigests;

    // Both digests of the artwork.
    static ContentDigests contentDigests(const Artwork& artwork);

    // A saved history file read, and the digests of the document it is to
    // be checked against (the pictures' costs as much as an opening of the
    // document), taken with the reading where that runs off the main
    // thread: `decoded` is empty when the file does not read or decode
    // within the limits, `digests` when they could not be taken.
    struct ReadHistory {
        std::shared_ptr<HistoryFileFormat::DecodedHistoryFile> decoded;
        std::optional<ContentDigests> digests;
    };
    static ReadHistory readHistoryFile(
        const std::filesystem::path& file, const HistoryFileFormat::ReadLimits& limits, const Artwork& artwork);

    // The second half of a restore whose file was read elsewhere (off the
    // main thread): refuses a history of another document, else rebuilds
    // the steps of it that replay (the file stays). A refused history, or
    // one of an earlier version that names nothing it left out, brings back
    // no step; the history's note then says why. `taken`, when given, are
    // the digests of what getArtwork() gives now (the caller vouches that
    // nothing changed since they were taken); else they are taken here.
    static RestoreResult installHistory(HistoryManager& manager, const HistoryFileFormat::DecodedHistoryFile& decoded,
        const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork,
        const ContentDigests* taken = nullptr);

    // Writes the storable steps to a file of the user's choice, whole.
    // Throws the encoder's or the write's error.
    static void exportHistory(HistoryManager& manager, const Artwork& artwork, const std::filesystem::path& file);

    // Replaces the history by the steps of a history file. Throws the
    // reader's error, or HistoryFileError::incompatibleDocument when the file
    // does not fit the document or, written by an earlier version, cannot
    // show that its steps do; the history is unchanged then.
    static void importHistory(HistoryManager& manager, const std::filesystem::path& file,
        const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork);

    // SHA-256 (hex) of the artwork's pictures: its canvas, its layers' ids,
    // each frame's cels (where they lie and every pixel). What only shows it
    // (the active frame and layer, the document's own id) does not count.
    // Earlier versions wrote this alone, computed as now.
    static std::string contentDigest(const Artwork& artwork);

    // SHA-256 (hex) of everything else the steps replay onto: the layers'
    // settings, effects, masks and texts, the frames, the cels' settings
    // and tile cells, the tilesets, palettes, labels, slices and the rest of
    // the document's records, view state aside (artworkdiff::recordsDigest).
    static std::string recordsDigest(const Artwork& artwork);

    // Whether the header's digests, those it carries, are the artwork's:
    // the history was recorded on what the document holds.
    static bool recordedOn(const HistoryFileFormat::Header& header, const Artwork& artwork);
    static bool recordedOn(const HistoryFileFormat::Header& header, const ContentDigests& digests);

    // Throws HistoryFileError::incompatibleDocument unless the header
    // describes this document's canvas size, layer ids and frame count.
    static void checkCompatible(const HistoryFileFormat::Header& header, const Artwork& artwork);

    // What the document state calls once a document has been written to its
    // file: saves the history with persistSessionHistory on, else deletes
    // the saved history of that file. After a Save As the history's store is
    // first moved to the new file, so the history follows the file it was
    // saved with and the old file's saved history is left alone.
    // `fileDigest`, the SHA-256 of the bytes written, goes into the history;
    // `taken`, when given, are the artwork's digests; `savedAt`, when
    // given, the mark of the position the artwork was taken at: a history
    // that moved on since is saved at that position, and one that can no
    // longer reach it (its steps beyond cut by a new step) is not saved, as
    // no position of it gives the file's document.
    static void documentSaved(HistoryManager& manager, const Artwork& artwork,
        const std::filesystem::path& documentFile, const AppSettings& settings,
        std::optional<std::string> fileDigest = std::nullopt, const HistoryContentDigests* taken = nullptr,
        const HistoryManager::PositionMark* savedAt = nullptr);

    // What the document state calls when a document closes with nothing to
    // save: as documentSaved, except that a saved history this run did not
    // bring back stays as it is (HistoryDiskStore::keepsUnrestoredHistory).
    static void documentClosedUnchanged(HistoryManager& manager, const Artwork& artwork,
        const std::filesystem::path& documentFile, const AppSettings& settings);

    // Attaches a spill store named after the document's file.
    static void attachStore(HistoryManager& manager, const std::filesystem::path& documentFile, AppSettings& settings,
        HistoryDiskStore::Services services, std::optional<std::string> fileDigest = std::nullopt);

    // Attaches the store and, with persistSessionHistory on, restores the
    // saved history at once (within the limits of readLimits; the restore
    // takes the newest steps the history's limit holds).
    // A history that carries a file digest is restored only when it is
    // `fileDigest`, that of the bytes just read.
    static RestoreResult documentOpened(HistoryManager& manager, const std::filesystem::path& documentFile,
        AppSettings& settings, HistoryDiskStore::Services services, const HistoryManager::UpdateArtwork& updateArtwork,
        const HistoryManager::GetArtwork& getArtwork, std::optional<std::string> fileDigest = std::nullopt);
};

} // namespace ferno
